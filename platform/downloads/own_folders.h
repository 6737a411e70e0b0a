#pragma once
// The folders the program keeps its own things in (the journal of unfinished files, the home
// trash): only ever the effective user's own. A program run as root with another user's
// environment (as sudo may keep HOME and the XDG folders) so makes nothing in that user's
// home: where the environment names a folder of someone else, the home the user database
// gives for the effective user is used instead.
#include <sys/types.h>

#include <string>

namespace downloads {

// The owner of path, or of the nearest folder above it that exists (links followed: where
// something made there would land); uid_t(-1) when none can be seen.
uid_t ownerOfNearest(std::string path);

// The user's base folder of a kind: the value of variable (XDG_DATA_HOME, XDG_STATE_HOME)
// where it is absolute, else belowHome ("/.local/share") under HOME, while that folder (or,
// where missing, the nearest folder above it) is the effective user's own; else belowHome
// under the effective user's home from the user database. "" when no home is known.
std::string ownBaseFolder(const char* variable, const std::string& belowHome);

// Makes the missing levels of path, each private to the user (0700) and only inside a folder
// of the user's own: 0, or the errno of the first level that failed (ENOTDIR: it is no
// folder; EACCES: its folder is another user's), with that level in failed.
int makeOwnLevels(const std::string& path, std::string* failed = nullptr);

}  // namespace downloads
