#pragma once
// The journal of our own files, shared by the writers (download_files.cpp) and the start's
// clean-up (leftovers.cpp); no one else includes it.
//
// The journal's entries:
// - "w_<boot>@<machine>_<process>_<start>_<letters>": a writer, a file of its own made once per
//   process and journal, holding that text and kept open and locked by its process for its
//   life: while the lock is held, the writer runs. A writer of another machine sharing the
//   home is never judged ended: its lock may be kept on its machine alone. Writers of before
//   name no machine; the first of them are named without letters and are empty: their
//   process's start tells a running writer from an ended one of the same number (which
//   another PID namespace or machine does not see);
// - "p-<device>-<inode>": a folder files of ours were made in, a symbolic link whose text is
//   the folder's absolute path;
// - "t-<device>-<inode>-<folder device>-<folder inode>-<name>": a file of ours under name in
//   that folder, a hard link of its writer's file (made and removed without giving or freeing
//   an inode, which a save would pay for in its sync);
// - "n-<folder device>-<folder inode>-<name>": a file of ours about to be made under name in
//   that folder at once (where the file system makes no file without a name), a hard link of
//   its writer's file put before the file is made: a kill before the file's own entry leaves
//   the start a file it knows by its name alone while it is empty and the user's;
// - "r-<device>-<inode>": a trash record of ours, a symbolic link whose text is the entry:
//   this header, the writer (as its file is named) and the deed with its files;
// - "s-<device>-<inode>": what proves a file of ours is still the one its "t-" entries name
//   where its volume gives no birth time: a symbolic link, this header and the writer, then
//   "size <bytes>" and, where the volume gives one, "generation <number>", as the file was
//   just before its data's sync. A file without one was empty (as every file of ours is
//   made) when its entry was put.
// Symbolic links are made whole by one call, read by one, and never followed.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace downloads {

constexpr std::string_view kHeader = "lumivo-journal 1";
constexpr std::string_view kRecord = "record";
// A rewrite of an entry goes to this name first and takes the entry's by one rename.
constexpr char kRewrite = '+';

// The journal: opened once per place (tests and users may move the state folder) and kept
// open; it must be a folder of the user, no link, that no one else may enter.
struct Journal {
    std::mutex lock;
    std::string path;
    int fd = -1;
    dev_t device = 0;
};
Journal& journal();

// The journal's descriptor (the caller holds journal().lock), -1 when there is none; make:
// missing levels are made private to the user; why: the reason a journal there is refused;
// anew: looked at again even when it is open.
int journalFd(bool make, std::string* why = nullptr, bool anew = false);

// Takes the lock that says a writer (or a start's probe) runs: on the whole of its file, kept
// by the kernel for the open file (not the process), so that it holds across PID namespaces
// and on network file systems that lock, and ends with the last descriptor of it. 0, or the
// errno: heldElsewhere(it) while another holds it.
int takeLock(int fd);
bool heldElsewhere(int error);

// This process as its writers name it: its boot and machine, process number and the time it
// started.
std::string writerText();
// True while the writer a text names runs here: the same boot, and its process started then.
bool writerRuns(const std::string& writer);

// What is known of a writer at the moment it is asked.
enum class Judged { Runs, Ended, Unknown };
// The writer of a file in the journal, a writer's file or an entry linked to one, by the lock
// it holds while it runs (Unknown for a writer of another machine); before: the writers of
// before (known by their process alone) by their files' inodes. st: the file's status, as it
// was judged.
Judged judgeWriterFile(int journalFolder, const std::string& name, const std::map<ino_t, std::string>& before,
                       struct stat* st = nullptr);
// The writer a record's text names.
Judged judgeWriter(int journalFolder, const std::string& writer);
// The writers of before in the journal's names, by their files' inodes.
std::map<ino_t, std::string> writersOfBefore(int journalFolder, const std::vector<std::string>& names);

std::string entryName(dev_t device, ino_t inode);
std::string folderEntry(dev_t device, ino_t inode);
std::string proofEntry(dev_t device, ino_t inode);
constexpr std::string_view kSize = "size ", kGeneration = "generation ";
std::string temporaryEntry(dev_t device, ino_t inode, dev_t folderDevice, ino_t folderInode, const std::string& name);
std::string pendingEntry(dev_t folderDevice, ino_t folderInode, const std::string& name);
// The parts of a "t-" entry's name, and of an "n-" entry's: false for a name of another kind.
bool parseTemporary(const std::string& entry, dev_t& device, ino_t& inode, dev_t& folderDevice, ino_t& folderInode,
                    std::string& name);
bool parsePending(const std::string& entry, dev_t& folderDevice, ino_t& folderInode, std::string& name);
// "device inode path", as a deed names a file.
std::string fileLine(dev_t device, ino_t inode, const std::string& path);
bool parseFile(const std::string& line, dev_t& device, ino_t& inode, std::string& path);

// Puts an entry in the journal (in place of one of that name); sync: on the disk before it
// returns. False when there is no journal, or it is refused.
bool putEntry(const std::string& name, const std::string& deed, bool sync);
// Puts the entry of a file of ours under name in a folder, or of one about to be made there
// (its folder's entry first, where it is not there yet); sync: on the disk before it returns.
bool putTemporary(const std::string& entry, dev_t folderDevice, ino_t folderInode, const std::string& place, bool sync);
// Begins a sync of the journal beside the caller's own work (a file's data sync), on a thread
// of the journal's own: a ticket to wait for it with, 0 when there is no journal.
uint64_t beginSyncBeside();
// Waits for the sync a ticket began: true when the journal is on the disk.
bool syncedBeside(uint64_t ticket);
void dropEntry(const std::string& name);
bool hasEntry(const std::string& name);
// The text of an entry; "" when there is none.
std::string entryText(int journalFolder, const char* name);
std::vector<std::string> linesOf(const std::string& text);

// A file system that writes its metadata to the disk in the order it came: a change there
// reaches the disk no later than any change after it (and a sync of a file takes every earlier
// change of the volume along). Only where that is known: XFS, and an ext volume that keeps a
// journal.
bool syncCarriesEarlierChanges(int fd);

// count letters and digits, each picked at random.
std::string randomLetters(size_t count);

}  // namespace downloads
