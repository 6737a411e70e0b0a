#include "editors/editor_entries.h"

#include "editors/memory_editor.h"

namespace {

class MemoryEditorEntry : public ListEditor {
public:
    void open(int16_t&) override { EdShowMemoryEditor(); }
};

}  // namespace

ListEditor& edMemoryEditor() {
    static MemoryEditorEntry entry;
    return entry;
}
