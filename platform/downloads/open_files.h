#pragma once
// Calls on open files and folders that every writer of ours shares.
#include <cstdint>
#include <string>
#include <string_view>

namespace downloads {

// The name of an open file that reaches it whatever its own names do meanwhile.
std::string selfPath(int fd);
// The absolute path of an open folder, ending in "/": 0, or the errno of the failure.
int placeOf(int folder, std::string& path);
// The same, "" where the system gives none.
std::string placeOf(int folder);
// The generation the file system gives an open file: true with it, false with errno where it
// gives none.
bool fileGeneration(int fd, uint32_t& generation);
// Writes bytes whole: 0, or the errno of the failure (EIO where nothing more is taken).
int writeAll(int fd, std::string_view bytes);

// Why the last save of this thread failed, where the system's text of its errno does not say
// it (a link not followed, /proc missing): the step that knows notes it, the message reads it.
void noteFailure(int error, std::string why);
// A save begins: no note of an earlier one stays.
void clearFailureNote();
// The note of the last failure of this thread with error, or "".
std::string failureNote(int error);
// The system's text of error, with the note where there is one.
std::string failureText(int error);
// error, noted as /proc missing where it is the ENOENT of its lack.
int procFailure(int error);

}  // namespace downloads
