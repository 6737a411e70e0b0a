#pragma once
// The few shell services the program uses, each done without a command interpreter:
// nothing a user or a peer supplies is ever parsed by a shell.
#include <downloads/download_files.h>

#include <QString>
#include <QUrl>
#include <functional>
#include <string>
#include <vector>

namespace desktop {

// Opens a web address with the desktop's default handler.
// False when nothing could be started; callers of the program report no failure here.
bool openUrl(const QUrl& url);

// Tests replace the desktop opener; an empty function restores it.
void setUrlOpener(std::function<bool(const QUrl&)> opener);

// Starts argv[0] (looked up in PATH when it holds no "/") with exactly these arguments,
// output discarded, not waited for (the child is reaped in the background).
// Returns the process id, or -1 when it could not be started.
long startHidden(const std::vector<std::string>& argv);

// The trash of the volume that holds a file, as the desktop's trash rules place it: the home
// trash ($XDG_DATA_HOME/Trash, else $HOME/.local/share/Trash, under the base folder the
// program's own folders take, own_folders.h) for a file on the home trash's mount; else, at
// the top folder of the file's mount, ".Trash/<uid>" where ".Trash" is a folder (no link) with
// the sticky bit that the system or the user owns, or else ".Trash-<uid>". Every level made is
// private to the user, and every level of a trash below its home or top folder must be the
// user's own and no link; a trash another user made is refused and said. Every level is
// reached through the open one above it. Records name a file of a top folder's trash relative
// to that folder.

// Moves a file or folder to the trash of its volume with its .trashinfo record. Never falls
// back to a plain delete and never puts the file anywhere else: when the trash cannot be made
// or the move fails, nothing changes and why says so. The folder the file is in is found as a
// save finds its folder (folder_steps.h) and opened once: the check, the record, the move and
// its undoing go through it and the trash's open folders, so that a folder on the path put
// aside for a link meanwhile sends nothing else to the trash. A record written by a move that
// was killed before the file followed is removed by the start's clean-up, from the journal.
bool moveToTrash(const QString& path, QString* why = nullptr);

// What a delete for good left: how many names went, and where it stopped, each with why.
struct DeleteReport {
    struct Left {
        QString path;
        int error = 0;  // 0: another volume is mounted there
        QString why;    // the system's text of error, with a note where the walk gave one
    };
    long long removed = 0;   // files, links and folders removed
    std::vector<Left> left;  // the first few places that stay
    long long leftMore = 0;  // and how many more
};

// Deletes a file or folder for good (no trash): a folder with everything it holds, anything
// else, a symbolic link included, as itself. No link is ever followed, at any depth: a link
// goes as a link, and what it points to stays. Every step goes through the open folder it is
// in, so a folder swapped for a link meanwhile sends nothing elsewhere. It never reaches into
// another volume: one mounted inside the folder stays with all it holds (and the folders it is
// in), and one mounted on path itself is not deleted. What cannot go stays, the rest goes; the
// report says how much went and what stays.
bool deleteForGood(const QString& path, DeleteReport* report = nullptr);

// Keeps a file that a new one is about to replace in the trash of its volume, while the file
// stays under its name: the trash gets a second name of it (where the file system gives none,
// a copy with the file's mode, and its owner and group as far as this user may give them) with
// its record, in the journal until done() or undo(). Killed before either, the start's
// clean-up finds the replacing undone while spare, the new file waiting beside it, exists (or
// the trash's entry is still the file itself), and removes what the trash got; else the
// record stands.
class TrashKeeping {
public:
    TrashKeeping() = default;
    ~TrashKeeping();
    TrashKeeping(const TrashKeeping&) = delete;
    TrashKeeping& operator=(const TrashKeeping&) = delete;
    // file: the user's file (absolute, for the record), found as name in folder (open: the
    // trash's name or copy is made from it there, and its trash found from it); spare: the new
    // file of ours. False, with why naming file, when the trash cannot take it. undo() goes
    // through the trash's folders, kept open until done() or undo().
    bool keep(const QString& file, int folder, const std::string& name, const std::string& spare, QString* why = nullptr);
    // The new file took the name: the trash keeps the old one.
    void done();
    // It did not: the trash gives up what it got.
    void undo();

private:
    std::string record_, entry_;  // paths, for the journal
    int files_ = -1, info_ = -1;   // the trash's folders, open while kept
    downloads::RecordEntry journaled_;
};

// The home trash folder, the user's own (never one in another user's home), or an empty text
// when no home is known.
QString trashFolder();

}  // namespace desktop
