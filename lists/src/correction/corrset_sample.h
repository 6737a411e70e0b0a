#pragma once
// The fixed example correction set the library can write for trying the editor and tests.
#include <string>

namespace Yol::NK {

class AntennaCorrectionSetFile;

// Fills set (reset first) with the example blocks.
void BuildSampleSet(AntennaCorrectionSetFile& set);
// Builds the example in an object of its own and writes it to path.
bool WriteSampleSet(const std::u16string& path);

}  // namespace Yol::NK
