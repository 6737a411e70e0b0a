#pragma once
// Path splitting in the C library's way, with "/" and "\" both taken as separators.
#include <string>
#include <string_view>

namespace fennick {

struct PathParts {
    std::string drive;  // "C:" or empty
    std::string dir;    // up to and with the last separator
    std::string name;   // up to the last dot of the final part
    std::string ext;    // from that dot on
};

PathParts splitPath(std::string_view path);

}  // namespace fennick
