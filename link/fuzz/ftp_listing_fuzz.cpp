// Directory listings from an FTP server, in both the machine form and the plain form.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ftp/ftp_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const auto& list : {ftp::parseMlsd(text), ftp::parseUnixList(text)})
        for (const ftp::Entry& e : list)
            if (e.name.empty() || e.name == "." || e.name == "..") __builtin_trap();
    return 0;
}
