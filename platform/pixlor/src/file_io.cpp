#include "file_io.h"

#include "gdi/picture_io.h"
#include "text/cp1252.h"

namespace pixlor {

std::string pathFromAnsi(const char* ansi) { return ansi ? text::ansiToUtf8(ansi) : std::string(); }

bool readWholeFile(const std::string& path, std::vector<uint8_t>& out) {
    return gdi::RegularFile(path).readAll(UINT64_MAX, out);
}

}  // namespace pixlor
