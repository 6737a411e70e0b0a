#pragma once
// Files are written whole to a temporary file beside the target and renamed over it only
// when complete, so a failed save leaves the previous file as it was.
#include <cstddef>
#include <string>

namespace Yol::NK {

// path is UTF-8. False when anything fails; the target is then untouched.
bool WriteFileReplacing(const std::string& path, const void* data, size_t size);

}  // namespace Yol::NK
