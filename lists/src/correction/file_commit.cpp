#include "correction/file_commit.h"

#include "serialization/file.h"

namespace Yol::NK {
namespace {

// The list files' temporary file beside the target, so that correction sets and dumps get the
// same rules: a read-only target is refused, a link is written through, the mode is kept.
class WholeFile : private Sys::Serialization::FileDestinationBase {
public:
    explicit WholeFile(const std::string& path) : FileDestinationBase(path) {}
    void Write(const void* data, size_t size) { file_.write(static_cast<const char*>(data), std::streamsize(size)); }
    void Commit() { commitFile(); }
};

}  // namespace

bool WriteFileReplacing(const std::string& path, const void* data, size_t size) {
    try {
        WholeFile file(path);
        file.Write(data, size);
        file.Commit();
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace Yol::NK
