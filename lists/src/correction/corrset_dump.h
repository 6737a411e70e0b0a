#pragma once
// Readable text description of a correction set, written beside its file for checking by eye.
#include <string>

namespace Yol::NK {

class AntennaCorrectionSetFile;

// The dump text: module and identification blocks and every block the set holds.
std::string SetTextDump(const AntennaCorrectionSetFile& set);
// Writes it to path; a dump that cannot be written is skipped without a report.
void WriteSetTextDump(const AntennaCorrectionSetFile& set, const std::u16string& path);

}  // namespace Yol::NK
