#include "editors/editor_entries.h"

#include "editors/antenna_editor.h"
#include "editors/correction_set_editor.h"
#include "editors/kfactor_editor.h"
#include "editors/memory_editor.h"
#include "editors/suppress_editor.h"

namespace {

// An editor window as the kind table's editor column holds it.
class EditorEntry : public ListEditor {
public:
    explicit EditorEntry(void (*show)(const QString& path)) : show_(show) {}
    void open(FileKind, const QString& path) override { show_(path); }

private:
    void (*show_)(const QString& path);
};

}  // namespace

ListEditor& edAntennaEditor() {
    static EditorEntry entry(EdShowAntennaEditor);
    return entry;
}

ListEditor& edMemoryEditor() {
    static EditorEntry entry(EdShowMemoryEditor);
    return entry;
}

ListEditor& edSuppressEditor() {
    static EditorEntry entry(EdShowSuppressEditor);
    return entry;
}

ListEditor& edKfactorEditor() {
    static EditorEntry entry(EdShowKfactorEditor);
    return entry;
}

ListEditor& edCorrectionSetEditor() {
    static EditorEntry entry(EdShowCorrectionSetEditor);
    return entry;
}
