/*
 * Each list editor is an EditorEntry that opens its window type for its fixed kind; kEditors pairs
 * each kind with a function handing out that entry, edListEditor looks one up and
 * EdRegisterListEditors hands each to RegisterEditor.
 */
#include "editors/editor_entries.h"

#include "editors/antenna_editor.h"
#include "editors/correction_set_editor.h"
#include "editors/kfactor_editor.h"
#include "editors/memory_editor.h"
#include "editors/suppress_editor.h"

#include <utility>

namespace {

// An editor window as the kind table's editor column holds it.
template <FileKind Kind, class Window>
class EditorEntry final : public ListEditor {
public:
    // The FileKind argument is ignored: the kind comes from the template, so each entry opens only
    // its own kind.
    void open(FileKind, const QString& path) override { EdOpenListEditor<Window>(Kind, path); }
};

using Registration = std::pair<FileKind, ListEditor* (*)()>;

template <FileKind Kind, class Window>
constexpr Registration editorOf() {
    return {Kind, []() -> ListEditor* {
                // A function-local static: one entry per kind, built on first call, and every call
                // returns the same pointer.
                static EditorEntry<Kind, Window> entry;
                return &entry;
            }};
}

// A new editor is one row here.
constexpr Registration kEditors[] = {
    editorOf<filekind::Antenna, FmEditorAntenna>(),
    editorOf<filekind::Memory, FmEditorMemory>(),
    editorOf<filekind::Suppress, FmEditorSuppress>(),
    editorOf<filekind::Kfactor, FmEditorKfactor>(),
    editorOf<filekind::CorrectionSet, FmEditorCorrectionSet>(),
};

}  // namespace

ListEditor* edListEditor(FileKind kind) {
    // The first row with the kind wins.
    for (const auto& [k, entry] : kEditors)
        if (k == kind) return entry();
    return nullptr;
}

void EdRegisterListEditors() {
    for (const auto& [kind, entry] : kEditors) RegisterEditor(kind, entry());
}
