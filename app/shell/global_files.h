#pragma once
// The small file services of the screen windows: numbered scratch files (name, two digits
// 00..09, extension) in one folder, a quiet delete and a creation test. None of them shows
// a message or passes an error on; failure is their result.
#include <QString>

// Creates the file, empty, only when nothing exists at the path yet; true when it did.
bool GlbCanCreateFile(const QString& path);
// Deletes a file unless it is read-only (no owner-write bit) or not a plain file.
bool GlbDeleteFile(const QString& path);
// Deletes the numbered files 00..09 of that name and extension where they exist.
void GlbDeleteNumberedFiles(const QString& folder, const QString& name, const QString& extension);
// The file name (without folder) of the lowest numbered file that does not exist yet,
// already made as an empty file so that no other process takes the name meanwhile; empty
// when all ten exist. When a free name cannot be made (the folder is not writable) the
// result is empty too and *error, when given, says why.
QString GlbNumberedFileName(const QString& folder, const QString& name, const QString& extension,
                            QString* error = nullptr);
