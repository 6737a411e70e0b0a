#pragma once
// Our own files beside their targets. A file is written beside its target under a hidden name
// of its own (".download-" and six letters or digits) and takes the target's name once
// complete. A writer that is killed leaves that file behind; so does a kill between the steps
// of a move to the trash. Every such file of ours carries our mark (an extended attribute
// naming the file's own inode and what a clean-up is to do with it), and a clean-up acts on
// marked files only: a user's file never carries the mark, whatever its name. Every running
// writer holds its folder (a shared lock on it), and left-overs are removed only while no
// writer holds the folder, so a file still being written, by this process or another, is
// never taken. A file system that keeps no extended attributes gets no mark: what a writer
// killed there leaves stays.
#include <sys/types.h>

#include <functional>
#include <string>

namespace downloads {

// Moves a left-over that holds a replaced file of the user to the trash, recorded as original
// (its place before it was replaced); true when it went.
using TrashFunction = std::function<bool(const std::string& file, const std::string& original)>;

// Holds a folder for a writer while it lives. Taking it first removes the left-overs there
// when no other writer holds the folder. A folder that cannot be opened or locked is simply
// not held (nor are left-overs removed from it).
class DownloadFolder {
public:
    DownloadFolder() = default;
    // folder: "" for the current folder; a trailing "/" is allowed.
    explicit DownloadFolder(const std::string& folder, const TrashFunction& toTrash = {});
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

// Marks the file at path as a file of ours that a clean-up removes under a download name.
bool markTemporary(const std::string& path);
// Marks the file at path, a replaced file of the user about to be given the download name
// nameThen: a clean-up finding it under that name moves it to the trash as original. Under
// any other name the mark does nothing.
bool markForTrash(const std::string& path, const std::string& nameThen, const std::string& original);
// Marks fd, a record of ours that stands for the file partner: a clean-up removes it unless
// partner exists.
bool markUnlessPartner(int fd, const std::string& partner);
// Takes our mark off a file that is no left-over any more (it took its name, or its move is done).
void unmark(const std::string& path);

// Removes the left-overs of ours in folder unless a writer holds it: marked temporary files
// and records without their partner are removed, replaced files of the user go to toTrash
// (left where they are without it). Nothing unmarked is touched. How many were handled.
int removeDownloadLeftovers(const std::string& folder, const TrashFunction& toTrash = {});

}  // namespace downloads
