#pragma once
// Calls on open files and folders that every writer of ours shares.
#include <string>
#include <string_view>

namespace downloads {

// The name of an open file that reaches it whatever its own names do meanwhile.
std::string selfPath(int fd);
// The absolute path of an open folder, ending in "/": 0, or the errno of the failure.
int placeOf(int folder, std::string& path);
// The same, "" where the system gives none.
std::string placeOf(int folder);
// Writes bytes whole: 0, or the errno of the failure (EIO where nothing more is taken).
int writeAll(int fd, std::string_view bytes);

}  // namespace downloads
