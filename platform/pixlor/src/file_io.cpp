/*
 * Turns the library's Windows-1252 paths into file names; a null path gives an empty one.
 */
#include "file_io.h"

#include "text/cp1252.h"

namespace pixlor {

std::string pathFromAnsi(const char* ansi) { return ansi ? text::ansiToUtf8(ansi) : std::string(); }

}  // namespace pixlor
