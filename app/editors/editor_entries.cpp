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
    explicit EditorEntry(void (*show)()) : show_(show) {}
    void open(int16_t&) override { show_(); }

private:
    void (*show_)();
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
