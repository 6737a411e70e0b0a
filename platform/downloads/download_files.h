#pragma once
// Our own files beside their targets. A file is written beside its target under a hidden name
// of its own (".download-" and six letters or digits) and takes the target's name once
// complete. Where the file system offers files without a name, the file is made nameless,
// marked, and only then given its hidden name, so that no kill leaves it unmarked. A writer
// that is killed leaves that file behind; so does a kill between the steps of keeping a
// replaced file in the trash. Every such file of ours carries our mark (an extended attribute
// naming the file's own inode and what a clean-up is to do with it; where the file system
// keeps no attributes, an entry for the file's device and inode in a journal of the user's
// own state folder, written before the file is filled), and a clean-up acts on
// marked files that this user owns only: a user's file never carries the mark, whatever its
// name, and a mark another user set is no mark of ours. Every running writer holds its folder
// (a shared lock on it), and left-overs are removed only while no writer holds the folder, so
// a file still being written, by this process or another, is never taken.
#include <sys/types.h>

#include <string>

namespace downloads {

// Holds a folder for a writer while it lives. Taking it first removes the left-overs there
// when no other writer holds the folder. A folder that cannot be opened or locked is simply
// not held (nor are left-overs removed from it).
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
// in "/"), open for writing, made with mode under the umask and marked as a left-over until
// it takes its target's name: its descriptor, with its path in path; -1 when none could be made.
int createDownloadFile(const std::string& folder, std::string& path, mode_t mode = 0666);

// True when name is one createDownloadFile gives.
bool isDownloadName(const std::string& name);

// Marks fd, a trash record of ours that stands for the file of the same name in the trash's
// files folder: a clean-up removes the record unless that file exists. While spare (a file
// of ours waiting to replace target) still exists, or that file is still target itself, the
// replacing never happened: the clean-up then removes that file from the trash too.
bool markRecord(int fd, const std::string& spare = {}, const std::string& target = {});
// Takes our mark off a file that is no left-over any more (it took its name, or its move is
// done), or before it is removed.
void unmark(const std::string& path);

// Removes the left-overs of ours in folder unless a writer holds it: marked temporary files
// and records without their file are removed, as are this user's empty files of a download
// name and empty records without their file, which a writer killed before its mark leaves.
// Nothing else is touched. How many were removed.
int removeDownloadLeftovers(const std::string& folder);

}  // namespace downloads
