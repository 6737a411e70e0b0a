#include "split_path.h"

namespace fennick {

// Parts are kept whole however long: a folder cut short would name another folder.
PathParts splitPath(std::string_view path) {
    PathParts p;
    if (path.size() >= 2 && path[1] == ':') {
        p.drive = std::string(path.substr(0, 2));
        path.remove_prefix(2);
    }
    size_t sep = path.find_last_of("/\\");
    if (sep != std::string_view::npos) {
        p.dir = std::string(path.substr(0, sep + 1));
        path.remove_prefix(sep + 1);
    }
    size_t dot = path.rfind('.');
    if (dot != std::string_view::npos) {
        p.ext = std::string(path.substr(dot));
        path = path.substr(0, dot);
    }
    p.name = std::string(path);
    return p;
}

}  // namespace fennick
