// Settings files come from disk and may be anything: parsing, looking up, setting and
// writing back must hold for every input.
#include "profile/profile.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    profile::Document doc = profile::Document::parse(bytes);
    std::string value;
    doc.find("Lumivo", "WinState", value);
    profile::parseLeadingInt(value);
    for (const std::string& section : doc.sections())
        for (const std::string& key : doc.keys(section)) doc.find(section, key, value);
    doc.set("Window", "Toolbar", "1");
    const std::string out = doc.serialize();
    profile::Document again = profile::Document::parse(out);
    if (!again.find("Window", "Toolbar", value) || value != "1") __builtin_trap();
    // What fits the read limit reads back the same entries.
    std::string limited;
    if (doc.serializeWithinLimit(limited)) {
        if (limited.size() > profile::kMaxFileSize) __builtin_trap();
        if (!profile::Document::parse(limited).find("Window", "Toolbar", value) || value != "1") __builtin_trap();
    }
    return 0;
}
