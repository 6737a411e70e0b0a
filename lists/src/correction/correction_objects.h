#pragma once
// Process-wide correction data of the library: the correction set with its path and dump
// switch, and the k-factor table. Built when the library loads (api/process_objects.cpp).
#include <cstdint>
#include <string>

namespace Yol::NK {
class LumivoCorrectionSetItem;
class KFactorTable;
}  // namespace Yol::NK

namespace dorvane {

// 1: the correction set.
Yol::NK::LumivoCorrectionSetItem& correctionSet();
// 3: the k-factor table.
Yol::NK::KFactorTable& kFactorTable();

// Path given to the last AntCorrLoadFile.
std::u16string& correctionSetPath();
// Bit 0 set: every successful correction-set load and save also writes a text dump.
uint16_t& dumpSwitch();

}  // namespace dorvane
