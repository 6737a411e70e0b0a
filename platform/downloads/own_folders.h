#pragma once
// The folders the program keeps its own things in (the journal of unfinished files, the home
// trash): only ever the effective user's own. A program run as root with another user's
// environment (as sudo may keep HOME and the XDG folders) so makes nothing in that user's
// home: where the environment names a folder of someone else, or one that is not there (a
// home is never made, least of all one to be another user's), the home the user database
// gives for the effective user is used instead. Every level is walked through the descriptor
// of the one above it, and made so, so that nothing put on the path meanwhile is used.
// Those rules win over the desktop's (which would make a home's missing folders for anyone).
#include <string>

namespace downloads {

// The user's base folder of a kind: the value of variable (XDG_DATA_HOME, XDG_STATE_HOME)
// where it is absolute, else belowHome ("/.local/share") under HOME, while that folder
// (the variable's, or HOME) is the effective user's own and is reached through folders of the
// system's or the user's; a variable's folder that is not there counts where the folder it is
// to be made in is reached so and it is no other user's home in the user database (HOME is
// never made). Else belowHome under the effective user's home from the user database. ""
// when no home is known.
std::string ownBaseFolder(const char* variable, const std::string& belowHome);

// The folder sub ("/Trash") of that base, open as a place (O_PATH): walked from "/" one name
// at a time, every level above the home the system's or the user's, the home (the base
// folder a variable names, else HOME) and every level below it the user's own; a link is followed only where it is the system's or the user's,
// and what it leads to is judged as the level it stands for; the last level is no link. make:
// a missing level below the home (and a variable's folder to be made) is made private (0700)
// in the open folder above it. path gets
// the folder's path. -1 with errno (EACCES: a level of another user, or their link; ENOTDIR or
// ELOOP: no folder), the level that failed in failed and, where reached is given, the deepest
// level that could be opened in reached (-1 where none; the caller closes it).
int openOwnFolder(const char* variable, const std::string& belowHome, const std::string& sub, bool make,
                  std::string* path = nullptr, std::string* failed = nullptr, int* reached = nullptr);

// The folder name in folder (an open folder of the user's own), open as a place, as
// openOwnFolder takes a level below the home: the user's own, no link, made private where
// missing when make. -1 with errno.
int openOwnLevel(int folder, const std::string& name, bool make);

}  // namespace downloads
