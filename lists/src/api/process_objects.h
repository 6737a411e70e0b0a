#pragma once
// The process-wide objects of the library: one per list kind, built when the library loads
// (process_objects.cpp fixes the order) and destroyed in reverse order when it unloads.
// Each family defines its accessor beside its exports, as a function-local static.

namespace Yol::NK {
class AntennaList;
class MemoryList;
class SuppressList;
}  // namespace Yol::NK

namespace dorvane {

// 1: the correction set — declared by the correction-set family.
// 2:
Yol::NK::AntennaList& antennaList();
// 3: the k-factor table — declared by the k-factor family.
// 4:
Yol::NK::MemoryList& memoryList();
// 5:
Yol::NK::SuppressList& suppressList();

}  // namespace dorvane
