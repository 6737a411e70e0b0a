#pragma once
// Whether a folder is there, asked of the file system on a thread of its own. A folder on a
// file system that stops answering (a share gone away, a stopped user-space mount) holds that
// thread, never the caller: after kFolderAnswerBound it reads as not there, like a missing
// one. While a question about a folder is still unanswered, asking again waits no longer than
// the first question's bound and starts no second thread. The folders the settings remember
// are asked this way, so that neither the start nor a file window waits on one.
#include <QString>
#include <QStringList>

#include <chrono>

inline constexpr std::chrono::milliseconds kFolderAnswerBound{2000};

// True when path names a folder (links followed) and its file system answered for the folder
// and for itself within the bound.
bool FolderAnswers(const QString& path);
// False only when the file system holding path did not answer within the bound (a folder
// that is missing answers): such a folder reads "Drive not ready".
bool FolderResponds(const QString& path);
// Starts asking about every folder at once, so that a later FolderAnswers of each waits on
// the one bound they share rather than on one bound after another.
void FolderAskAhead(const QStringList& paths);
