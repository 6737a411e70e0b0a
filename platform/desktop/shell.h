#pragma once
// The few shell services the program uses, each done without a command interpreter:
// nothing a user or a peer supplies is ever parsed by a shell.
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

// Moves a file or folder to the desktop trash ($XDG_DATA_HOME/Trash, else
// $HOME/.local/share/Trash, made with mode 0700 where missing) with its .trashinfo record.
// Never falls back to a plain delete and never puts the file anywhere else: when the trash
// cannot be made or the move fails, nothing changes and why says so. recordedAs, when given,
// is the place the record names (a replaced file waiting under a name of ours goes to the
// trash as the file it was). A record written by a move that was killed before the file
// followed is removed by the next move or removeTrashLeftovers.
bool moveToTrash(const QString& path, QString* why = nullptr, const QString& recordedAs = QString());
// Removes the records of moves to the trash that were killed before their file followed.
void removeTrashLeftovers();
// The trash folder moveToTrash uses, or an empty text when no home is known.
QString trashFolder();

}  // namespace desktop
