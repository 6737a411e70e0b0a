#pragma once
// List files on disk. Paths are in the file system's encoding (UTF-8); the exported functions
// convert the caller's ANSI text first.
#include <fstream>
#include <istream>
#include <memory>
#include <string>

#include "downloads/replace_file.h"
#include "serialization/stream.h"

namespace Sys::Serialization {

// A descriptor open for reading on a regular file (a link is followed), or -1. Nothing else
// is a list file: a FIFO would keep the reader waiting for a writer, and a stream has no size
// to bound the counts in it. The open does not wait, and what was opened is what is tested,
// so a FIFO put in the file's place meanwhile is refused too.
int OpenRegularFile(const std::string& path);

// Owns the input file; opened shared, so other programs may read it meanwhile.
class FileSourceBase {
protected:
    explicit FileSourceBase(const std::string& path);
    std::unique_ptr<std::streambuf> buffer_;
    std::istream file_{nullptr};
};

class FileSource : private FileSourceBase, public StreamSource {
public:
    // Throws ReadError "Error opening file for reading" when the file cannot be opened.
    explicit FileSource(const std::string& path);
};

// Owns a file beside the target (downloads::FileReplacement). Nothing reaches the target until
// commit() renames the complete file over it, so a failed save leaves the old file as it was.
class FileDestinationBase {
protected:
    explicit FileDestinationBase(const std::string& path);
    ~FileDestinationBase();
    void commitFile();

    std::ofstream file_;

private:
    downloads::FileReplacement replacement_;
};

class FileDestination : private FileDestinationBase, public StreamDestination {
public:
    // Throws WriteError "Error opening file for writing" when the file cannot be created.
    explicit FileDestination(const std::string& path);
    // Flushes, closes and renames over the target; WriteError when any of it fails.
    void commit() { commitFile(); }
};

}  // namespace Sys::Serialization
