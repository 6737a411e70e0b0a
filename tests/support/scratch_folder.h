#pragma once
// A folder of the test's own under /tmp, removed with all it holds when the test ends, passed
// or failed: nothing a test leaves there (a killed download's left-over, say) reaches the
// next test of the process.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

class Scratch {
public:
    explicit Scratch(const char* pattern = "/tmp/lumivo-scratch-XXXXXX") {
        std::string made = pattern;
        if (::mkdtemp(made.data())) path_ = made;
        if (!path_.empty()) ::chmod(path_.c_str(), 0755);
    }
    ~Scratch() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    // Empty when no folder could be made.
    const std::string& path() const { return path_; }

private:
    std::string path_;
};
