// Builds the process-wide objects when the library is loaded, in their fixed order. Each
// accessor holds a function-local static, so they are destroyed in the reverse order.
#include "api/process_objects.h"

namespace dorvane {
namespace {

struct BuildAtLoad {
    BuildAtLoad() {
        // 1: correctionSet();   (added with the correction-set family)
        // 2: antennaList();
        // 3: kFactorTable();    (added with the k-factor family)
        memoryList();
        suppressList();
    }
};

const BuildAtLoad buildAtLoad;

}  // namespace
}  // namespace dorvane
