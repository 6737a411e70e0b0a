// The process-wide correction data; each object is a function-local static, so the load-time
// builder fixes the construction order and unloading destroys them in reverse.
#include "correction/correction_objects.h"
#include "correction/corrset_item.h"
#include "correction/kfactor_table.h"

namespace dorvane {

Yol::NK::LumivoCorrectionSetItem& correctionSet() {
    static Yol::NK::LumivoCorrectionSetItem set;
    return set;
}

Yol::NK::KFactorTable& kFactorTable() {
    static Yol::NK::KFactorTable table;
    return table;
}

std::u16string& correctionSetPath() {
    static std::u16string path;
    return path;
}

uint16_t& dumpSwitch() {
    static uint16_t value = 0;
    return value;
}

}  // namespace dorvane
