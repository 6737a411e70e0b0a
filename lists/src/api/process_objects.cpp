// Builds the process-wide objects when the library is loaded, in their fixed order. Each
// accessor holds a function-local static, so they are destroyed in the reverse order.
#include "api/process_objects.h"
#include "correction/correction_objects.h"

namespace dorvane {
namespace {

struct BuildAtLoad {
    BuildAtLoad() {
        correctionSet();
        antennaList();
        kFactorTable();
        memoryList();
        suppressList();
    }
};

const BuildAtLoad buildAtLoad;

}  // namespace
}  // namespace dorvane
