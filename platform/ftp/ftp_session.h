#pragma once
// One FTP session with the instrument's file server: anonymous login, active mode, binary
// transfers. The server's working directory is tracked here and every request names its
// path from the root, so a dropped and re-opened control connection loses nothing.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ftp {

// One line of a directory listing.
struct Entry {
    std::string name;
    bool directory = false;
    bool hasTime = false;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// Parses an MLSD listing (RFC 3659); "." and ".." are left out.
std::vector<Entry> parseMlsd(const std::string& text);
// Parses a LIST answer in the Unix ls form for servers without MLSD.
std::vector<Entry> parseUnixList(const std::string& text);

// False for names that would add an FTP command or leave the path: CR, LF or NUL.
bool isSafePathText(const std::string& text);

class Session {
public:
    // A listing longer than this is not a directory of the instrument: the request fails.
    static constexpr size_t kMaxListing = 4 * 1024 * 1024;

    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Logs in anonymously; an earlier session is closed first. host must be a dotted IPv4.
    bool open(const std::string& host, uint16_t port, int32_t timeoutMs);
    void close();
    bool isOpen() const { return handle_ != nullptr; }

    // Asks the server for the working directory again (a round trip that also tests the link).
    bool currentDirectory(std::string& out);
    // Changes to dir (relative to the working directory or from the root) when it exists.
    bool changeDirectory(const std::string& dir);
    bool makeDirectory(const std::string& path);
    bool removeDirectory(const std::string& path);
    bool rename(const std::string& from, const std::string& to);
    bool removeFile(const std::string& path);
    // Hands the remote file's bytes to sink as they arrive; a sink that returns false ends
    // the transfer as failed. True when the whole file came.
    using Sink = std::function<bool(std::string_view)>;
    bool download(const std::string& remote, const Sink& sink);
    bool upload(const std::string& localPath, const std::string& remote);
    // Lists the working directory; false for a listing of more than kMaxListing bytes.
    bool list(std::vector<Entry>& out);

    // The path from the root of path taken relative to the working directory, "/"-separated.
    std::string absolutePath(const std::string& path) const;

private:
    bool perform(const std::string& absPath, bool directory, const std::vector<std::string>& commands);
    std::string url(const std::string& absPath, bool directory) const;
    void resetRequest();

    void* handle_ = nullptr;  // CURL*
    std::string host_;
    uint16_t port_ = 21;
    std::string cwd_ = "/";
};

}  // namespace ftp
