#pragma once
// Our own files beside their targets. A file is written beside its target under a hidden name
// of its own (".download-" and six letters or digits) and takes the target's name once
// complete; where the file system offers files without a name, it has none until then or until
// it is named for a reader. A writer that is killed leaves that file behind; so does a kill
// between the steps of a move to the trash. What such a file is, is known from the user's own
// journal alone: a folder of the user's state (0700, the user's, no link) with one entry per
// file of ours, naming it by its device, inode and path, written before the file has a name
// and on the disk before the file is filled under one, and removed once its step is done.
// Nothing on a file, its name, attributes or contents, makes it ours. Only the start cleans
// up, from the journal; a writer touches no folder but its own and lists none.
#include <sys/types.h>
#include <time.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace downloads {

// A new empty file of a free download name in folder ("" for the current folder, else ending
// in "/"), open for writing, made with mode under the umask, named and in the journal before
// it returns: its descriptor, with its path in path; -1 when none could be made. The entry
// stays: the start drops it once the file is gone, and removes the file while it is there.
int createDownloadFile(const std::string& folder, std::string& path, mode_t mode = 0666);

// A new file of ours beside a target, open for writing, and its journal entry. Made without a
// name where the file system allows, else under a free download name at once. Destroyed
// before it took a name, it removes the file and its entry.
class DownloadFile {
public:
    DownloadFile() = default;
    ~DownloadFile();
    DownloadFile(const DownloadFile&) = delete;
    DownloadFile& operator=(const DownloadFile&) = delete;

    // folder: "" for the current folder, else ending in "/" (opened by openFolder), or the
    // folder open (its descriptor is taken for the file's own). The file is made with mode
    // under the umask; named: it gets its hidden name now, filled under it (else name() gives
    // it one). False, with errno, when none could be made.
    bool create(const std::string& folder, mode_t mode, bool named = true);
    bool create(int folder, mode_t mode, bool named = true);
    int fd() const { return fd_; }
    // The folder the file is in, open as a place while this lives: every step goes through it.
    int folder() const { return folder_; }
    // The hidden name, "" while the file has none.
    const std::string& path() const { return path_; }
    // Syncs the file (its data alone, or whole) and, while it has no name, its journal entry
    // where one is put: the journal's sync runs beside the file's, and this waits for the
    // longer of the two. 0, or the errno of the file's sync.
    int sync(bool whole = false);
    // Gives the file its hidden name, its journal entry on the disk before (or, where the
    // volume keeps its changes in order, with) it.
    bool name();
    // Closes the descriptor; the file stays.
    int close();
    // Renames the file over target, a name in its own folder: its entry goes once the file
    // took that name. A target of a download name is a file of ours waiting itself: the entry
    // then names the file there too, before the rename, and stays for the step that waits
    // (that file's entry goes). replace false: target is to be a new name, and one that came
    // meanwhile is an existing file (EEXIST) the user is to be asked about. The name goes to a
    // file, never to a link put in place of ours meanwhile (ENOENT). modified: the time the
    // file is given before it takes the name, through a descriptor of the very file renamed
    // (nothing by the name afterwards, which another may have taken by then).
    bool renameOver(const std::string& target, bool replace = true, const struct timespec* modified = nullptr);
    // Removes the file under its hidden name (and what took that name meanwhile, when ours)
    // with its entry.
    void remove();

private:
    friend int createDownloadFile(const std::string&, std::string&, mode_t);
    bool putOwnEntry(const std::string& name, bool sync, std::string& entry);
    // Puts in the journal what proves the file, where its volume gives no birth time.
    void recordProof();
    // Waits for the journal's sync begun beside the file's writing: true when it is done.
    bool waitForJournalSync();
    void forget();
    // Lets go of the descriptor, the file and its entry, which stay.
    int release();

    int fd_ = -1, folder_ = -1;
    std::string given_, name_;  // the folder as given, and the hidden name (taken or to be)
    std::string path_, entry_, place_;  // place_: the folder's absolute path, ending in "/"
    std::string proof_;                 // the entry that proves the file, where one was put
    dev_t device_ = 0, folderDevice_ = 0;
    ino_t inode_ = 0, folderInode_ = 0;
    bool entrySynced_ = false;  // the entry is on the disk (by sync() or the sync begun beside)
    uint64_t journalSync_ = 0;  // the journal's sync begun beside, not yet waited for
    // Made without a name on a volume that keeps its changes in order and holds the journal
    // too: the entry is put just before the name.
    bool volumeCarries_ = false;
};

// True when name is one createDownloadFile gives.
bool isDownloadName(const std::string& name);

// The journal's entry for a trash record of ours while a move to the trash or a keeping there
// runs: record is the record's path (fd open on it, named or not yet), file the trash's entry
// it stands for, which will hold the inode fileInode. Killed before the file is there, the
// record goes at the start. With spare and target (a keeping of target while spare waits to
// replace it): while spare still holds its inode, or target is still the trash's file, the
// replacing never happened, and the start removes the trash's file with its record.
class RecordEntry {
public:
    RecordEntry() = default;
    ~RecordEntry() { forget(); }
    RecordEntry(const RecordEntry&) = delete;
    RecordEntry& operator=(const RecordEntry&) = delete;

    // Written and on the disk when it returns true.
    bool write(int fd, const std::string& record, const std::string& file, ino_t fileInode, const std::string& spare = {},
               const std::string& target = {});
    // The trash's file is another inode than first said (a copy).
    bool setFileInode(ino_t fileInode);
    // The step is done (or undone): the entry goes.
    void forget();

private:
    bool put();

    std::string entry_, record_, file_, spare_, target_;
    dev_t device_ = 0, fileDevice_ = 0, spareDevice_ = 0;
    ino_t inode_ = 0, fileInode_ = 0, spareInode_ = 0;
};

// The start's clean-up: every file the journal names that a writer no longer running left
// behind is removed, trash records of moves and keepings are settled, and entries of files or
// folders that are gone are dropped. It waits on every volume a file of ours is on: run it on
// a thread of its own. How many files were removed; refused gets why the journal is not used
// (it is not the user's own), else "".
int removeLeftovers(std::string* refused = nullptr);
// For tests: called with the journal's names as the start listed them, before it judges any
// (nullptr: none).
void setAfterListing(std::function<void(std::vector<std::string>& names)> hook);

}  // namespace downloads
