#pragma once
// A download is written beside its target under a hidden name of its own (".download-" and
// six letters or digits) and renamed over the target once complete. A download that is
// killed leaves that file behind, with all the room it had reserved; the next download into
// the folder and the program's next start remove such left-overs. Every running download
// holds its folder (a shared lock on it), and left-overs are removed only while no download
// holds the folder, so a file still being written, by this process or another, is never taken.
#include <sys/types.h>

#include <string>

namespace downloads {

// Holds a folder for a download while it lives. Taking it first removes the left-overs there
// when no other download holds the folder. A folder that cannot be opened or locked is
// simply not held (nor are left-overs removed from it).
class DownloadFolder {
public:
    DownloadFolder() = default;
    // folder: "" for the current folder; a trailing "/" is allowed.
    explicit DownloadFolder(const std::string& folder);
    ~DownloadFolder();
    DownloadFolder(DownloadFolder&& other) noexcept;
    DownloadFolder& operator=(DownloadFolder&& other) noexcept;
    DownloadFolder(const DownloadFolder&) = delete;
    DownloadFolder& operator=(const DownloadFolder&) = delete;
    void release();

private:
    int fd_ = -1;
};

// A new empty file of a free download name in folder ("" for the current folder, else ending
// in "/"), open for writing, made with mode under the umask: its descriptor, with its path in
// path; -1 when none could be made.
int createDownloadFile(const std::string& folder, std::string& path, mode_t mode = 0666);

// Removes the left-overs of downloads in folder unless a download holds it: regular files of
// this user under a download name, and nothing else. How many were removed.
int removeDownloadLeftovers(const std::string& folder);

}  // namespace downloads
