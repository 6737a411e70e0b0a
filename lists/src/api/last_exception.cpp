/*
 * Keeps the last failure's text in a fixed 100-byte process-wide buffer, cut to 99 bytes plus a
 * terminator, and returns copies of it on request.
 */
#include "api/last_exception.h"

#include <cstring>

namespace dorvane {
namespace {

char gBuffer[100] = {};

}  // namespace

void setLastExceptionText(const std::string& ansi) {
    size_t n = ansi.size() < sizeof(gBuffer) - 1 ? ansi.size() : sizeof(gBuffer) - 1;
    std::memcpy(gBuffer, ansi.data(), n);
    gBuffer[n] = '\0';
}

void setLastExceptionText(const std::exception& e) { setLastExceptionText(std::string(e.what())); }

std::string lastExceptionText() { return std::string(gBuffer); }

}  // namespace dorvane
