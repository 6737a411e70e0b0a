#include "editors/editor_entries.h"

#include "editors/antenna_editor.h"
#include "editors/memory_editor.h"

namespace {

class MemoryEditorEntry : public ListEditor {
public:
    void open(int16_t&) override { EdShowMemoryEditor(); }
};

class AntennaEditorEntry : public ListEditor {
public:
    void open(int16_t&) override { EdShowAntennaEditor(); }
};

}  // namespace

ListEditor& edAntennaEditor() {
    static AntennaEditorEntry entry;
    return entry;
}

ListEditor& edMemoryEditor() {
    static MemoryEditorEntry entry;
    return entry;
}
