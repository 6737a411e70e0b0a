#pragma once
// The folder a writer works in, opened once: every later step of a save (make, fill, name,
// rename, link, remove) goes through its descriptor, so that a folder on the path put aside
// for a link meanwhile sends nothing anywhere else. A path without links is opened by one
// call that refuses any link; else it is walked one name at a time, and a symbolic link met on
// the way is followed (once, by its text) where its owner is this user or the system; one of
// another user only where it leads to what that same user owns (their own things, never the
// system's or this user's), as the kernel's protected links in a shared sticky folder, on every
// folder. A link refused so fails the walk with EACCES and a note (open_files.h) that names
// it. An owner is the one the volume reports; a link on a volume in user space (FUSE), whose
// owners are what its daemon shows, that leads off that volume is judged as another user's
// link by the target's owner, and never leads to the system's things.
#include <sys/types.h>

#include <string>

namespace downloads {

// The folder path names ("" for the current one), open as a place (O_PATH): -1 with errno.
// "/proc/self/fd/N" stands for the folder open as N, as the kernel has it.
int openFolder(const std::string& path);

// The file path names opened for reading (O_NONBLOCK: a FIFO put there waits for no writer),
// by the walk of Spot: a link on the way or under the name is followed as for a save. The
// descriptor, or -1 with errno.
int openToRead(const std::string& path);

// Where the last name of a path stands: its folder, open, and the name in it. A symbolic link
// under the name is followed to the folder and name its text gives (the link stays a link, as
// when the kernel writes through it); a name of ours (isDownloadName) never is. The name may
// be free.
class Spot {
public:
    Spot() = default;
    ~Spot();
    Spot(const Spot&) = delete;
    Spot& operator=(const Spot&) = delete;

    // 0, or the errno of the failure.
    int find(const std::string& path);
    int folder() const { return folder_; }
    const std::string& name() const { return name_; }
    // True while path still leads to this folder and name: a folder on it put aside meanwhile
    // (for a link, say) is not where the save was to go.
    bool stillAt(const std::string& path) const;

private:
    int folder_ = -1;
    std::string name_;
    dev_t device_ = 0;  // the folder's
    ino_t inode_ = 0;
    bool followed_ = false;  // a link on the way was followed
};

}  // namespace downloads
