#pragma once
// The one way a file of the user is replaced: the new content goes to a file of ours beside
// the file a name stands for (a symbolic link is followed, and stays a link), which takes the
// old file's owner, group, mode, access list and other extended attributes while open, and
// none of its folder's, before it takes its name by one rename, so that at every moment the
// name holds the old file or the new one, whole. The folder is opened once and every step
// goes through it (folder_steps.h): a folder on the path put aside for a link meanwhile sends
// nothing anywhere else, and the save fails. A file made read-only, one this user may not
// write, and one whose owner, group or attributes cannot be kept are left as they are; a file
// system that keeps no modes or owners at all is no reason to refuse. A new file never takes
// the place of one that came under its name meanwhile.
#include "downloads/download_files.h"
#include "downloads/folder_steps.h"

#include <sys/stat.h>

#include <string>
#include <string_view>

namespace downloads {

enum class Replaced {
    Done,
    ReadOnly,      // the file is read-only, or this user may not write it
    NotAFile,      // the name stands for a folder, a FIFO or a device
    OwnerNotKept,  // the file belongs to a user or group this user cannot give a file to
    AttributesNotKept,  // an extended attribute of the file (its access list, say) cannot be given to another
    System,        // the system refused (errno in error())
};

class FileReplacement {
public:
    FileReplacement() = default;
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Finds the file path stands for (Spot), checks that it may be replaced and makes the new
    // file beside it, open for writing. named: the new file has its hidden name at once (to be
    // opened by it); else it gets one only in close(), once it is on the disk.
    Replaced open(const std::string& path, bool named = true);
    int fd() const { return fd_; }
    // The file replaced (links followed, absolute) and the new file's path until it takes the
    // name ("" while it has none): for records and messages; steps go through folder().
    const std::string& target() const { return target_; }
    const std::string& temporary() const { return temp_; }
    // The folder of the file replaced, open while this lives, and the file's name in it.
    int folder() const { return spot_.folder(); }
    const std::string& name() const { return spot_.name(); }
    // The new file's path through the folder's descriptor, for code that takes a path:
    // "/proc/self/fd/N/name" reaches it whatever becomes of the folder's own path. "" while
    // it has no name.
    std::string temporaryInFolder() const;
    bool replaces() const { return replaces_; }
    int error() const { return error_; }

    // Syncs and closes the new file (it stays under its own name, given now if it had none).
    Replaced close();
    // Closes the new file if open, then renames it over the target; a new file takes a name
    // still free only (else System with EEXIST: an existing file came meanwhile). A path that
    // no longer leads to the folder the file was made in fails it (ENOENT) and the old file
    // stays. modified: the time the new file is given before it takes the name (nothing goes by
    // the name after it).
    Replaced commit(const struct timespec* modified = nullptr);
    // Removes the new file (unless it took the name).
    void discard();

private:
    friend Replaced replaceWhole(const std::string&, std::string_view, int*);
    Replaced fail(int error);
    // open() once the spot is found.
    Replaced openFound(bool named);

    std::string path_, target_, temp_;
    Spot spot_;
    DownloadFile file_;
    int fd_ = -1;
    bool replaces_ = false;
    int error_ = 0;
};

// Replaces path with bytes through a FileReplacement; error gets the errno of a System failure.
// A file that does not exist yet is written without a name and named by one link once it is
// on the disk, where the file system allows; a file that came under the name meanwhile is
// left as it is (EEXIST).
Replaced replaceWhole(const std::string& path, std::string_view bytes, int* error = nullptr);

}  // namespace downloads
