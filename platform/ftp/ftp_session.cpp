/*
 * Runs FTP requests over one libcurl easy handle, building each URL from the tracked working
 * directory. Folder commands such as MKD or RNFR/RNTO go as quote commands on a request for the
 * root that transfers nothing. open logs in and takes the server's entry path as the working
 * directory. Every later request starts with resetRequest, so options set by the one before do not
 * carry over. Listing asks for MLSD and falls back to a plain LIST, and curl's global setup runs
 * once for the process.
 */
#include "ftp/ftp_session.h"

#include <curl/curl.h>
#include <sys/stat.h>

#include <cstdio>
#include <mutex>

namespace ftp {
namespace {

CURL* curlOf(void* h) { return static_cast<CURL*>(h); }

void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The cap is checked before appending, so text never grows past kMaxListing.
size_t appendListing(char* data, size_t size, size_t count, void* user) {
    auto* text = static_cast<std::string*>(user);
    if (text->size() + size * count > Session::kMaxListing) return 0;  // ends the transfer
    text->append(data, size * count);
    return size * count;
}

// The default write callback: bodies of requests that want none are dropped here instead of going
// to curl's default output.
size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

// user is the address of the Sink that download was given; it is set only for the length of that
// transfer.
size_t toSink(char* data, size_t size, size_t count, void* user) {
    size_t total = size * count;
    // Anything short of the whole piece ends the transfer with a write error.
    return (*static_cast<const Session::Sink*>(user))(std::string_view(data, total)) ? total : 0;
}

// Percent-encodes one path segment so that blanks, '%' or '?' reach the server as part of the
// name. A failed escape gives an empty segment.
std::string escapeSegment(CURL* c, const std::string& s) {
    char* e = curl_easy_escape(c, s.c_str(), int(s.size()));
    std::string out = e ? e : "";
    curl_free(e);
    return out;
}

}  // namespace

bool isSafePathText(const std::string& text) {
    // The length 3 keeps the NUL in the set of characters; a plain literal would end before it.
    return text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

Session::Session() { globalInit(); }

Session::~Session() { close(); }

void Session::close() {
    if (handle_) curl_easy_cleanup(curlOf(handle_));
    handle_ = nullptr;
}

bool Session::open(const std::string& host, uint16_t port, int32_t timeoutMs) {
    close();
    host_ = host;
    port_ = port;
    cwd_ = "/";
    CURL* c = curl_easy_init();
    if (!c) return false;
    handle_ = c;
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_FTPPORT, "-");  // active mode
    // Sends one CWD to the whole folder path, then the command on the file name, instead of one
    // CWD per segment.
    curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, 0L);
    if (timeoutMs > 0) {
        // Rounded up to whole seconds for the options that take seconds, so 1500 ms gives 2 s and
        // 1 ms gives 1 s. A timeout of zero or less leaves curl's defaults.
        long seconds = (timeoutMs + 999) / 1000;
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(timeoutMs));
        curl_easy_setopt(c, CURLOPT_ACCEPTTIMEOUT_MS, long(timeoutMs));
        curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds);
        // A data connection that stalls for the time-out ends the transfer.
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, seconds);
    }
    resetRequest();
    curl_easy_setopt(c, CURLOPT_URL, url("/", true).c_str());
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    // A no-body request for the root connects and logs in without moving data. Any failure leaves
    // the session closed.
    if (curl_easy_perform(c) != CURLE_OK) {
        close();
        return false;
    }
    char* entry = nullptr;
    // The login folder becomes the working directory only when the server reports an absolute
    // path; otherwise it stays "/".
    if (curl_easy_getinfo(c, CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry && *entry == '/')
        cwd_ = entry;
    return true;
}

// Relative paths are joined to cwd_, then empty and "." segments are dropped and ".." removes the
// segment before, never climbing past the root. With cwd_ "/data/run", "../logs/./a" gives
// "/data/logs/a" and "../../.." gives "/".
std::string Session::absolutePath(const std::string& path) const {
    std::string joined = (!path.empty() && path[0] == '/') ? path : cwd_ + "/" + path;
    std::vector<std::string> parts;
    size_t i = 0;
    while (i <= joined.size()) {
        size_t j = joined.find('/', i);
        if (j == std::string::npos) j = joined.size();
        std::string seg = joined.substr(i, j - i);
        if (seg == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!seg.empty() && seg != ".") {
            parts.push_back(seg);
        }
        i = j + 1;
    }
    std::string out;
    for (auto& p : parts) out += "/" + p;
    return out.empty() ? "/" : out;
}

std::string Session::url(const std::string& absPath, bool directory) const {
    // "%2F" makes the path start at the server's root instead of the login folder.
    std::string u = "ftp://" + host_ + ":" + std::to_string(port_) + "/%2F";
    size_t i = 1;
    bool first = true;
    while (i < absPath.size()) {
        size_t j = absPath.find('/', i);
        if (j == std::string::npos) j = absPath.size();
        if (!first) u += "/";
        u += escapeSegment(curlOf(handle_), absPath.substr(i, j - i));
        first = false;
        i = j + 1;
    }
    if (directory && !first) u += "/";
    return u;
}

// Puts the handle back to a plain request whose body is dropped. download, upload and list call it
// again afterwards, so no pointer to their local sink, file or string stays in the handle.
void Session::resetRequest() {
    CURL* c = curlOf(handle_);
    curl_easy_setopt(c, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(c, CURLOPT_QUOTE, nullptr);
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(c, CURLOPT_DIRLISTONLY, 0L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, nullptr);
    curl_easy_setopt(c, CURLOPT_READDATA, nullptr);
}

bool Session::perform(const std::string& absPath, bool directory, const std::vector<std::string>& commands) {
    if (!handle_) return false;
    CURL* c = curlOf(handle_);
    resetRequest();
    curl_slist* list = nullptr;
    for (auto& cmd : commands) {
        // A command with CR, LF or NUL fails the whole request before anything is sent.
        if (!isSafePathText(cmd)) {
            curl_slist_free_all(list);
            return false;
        }
        list = curl_slist_append(list, cmd.c_str());
    }
    curl_easy_setopt(c, CURLOPT_URL, url(absPath, directory).c_str());
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(c, CURLOPT_QUOTE, list);
    CURLcode rc = curl_easy_perform(c);
    // curl uses the list while performing, so the option is unset before the list is freed. A
    // rejected quote command has already made rc an error.
    curl_easy_setopt(c, CURLOPT_QUOTE, nullptr);
    curl_slist_free_all(list);
    return rc == CURLE_OK;
}

// Reports the tracked cwd_, not an answer to PWD; the request to that folder only proves it is
// still reachable.
bool Session::currentDirectory(std::string& out) {
    if (!perform(cwd_, true, {})) return false;
    out = cwd_;
    return true;
}

bool Session::changeDirectory(const std::string& dir) {
    if (!isSafePathText(dir)) return false;
    std::string target = absolutePath(dir);
    if (!perform(target, true, {})) return false;
    cwd_ = target;
    return true;
}

bool Session::makeDirectory(const std::string& path) {
    // The URL is the root and the command carries the absolute path, so the result does not depend
    // on the server's current folder.
    return isSafePathText(path) && perform("/", true, {"MKD " + absolutePath(path)});
}

bool Session::removeDirectory(const std::string& path) {
    return isSafePathText(path) && perform("/", true, {"RMD " + absolutePath(path)});
}

bool Session::rename(const std::string& from, const std::string& to) {
    return isSafePathText(from) && isSafePathText(to) &&
           perform("/", true, {"RNFR " + absolutePath(from), "RNTO " + absolutePath(to)});
}

bool Session::removeFile(const std::string& path) {
    return isSafePathText(path) && perform("/", true, {"DELE " + absolutePath(path)});
}

bool Session::download(const std::string& remote, const Sink& sink) {
    if (!handle_ || !isSafePathText(remote) || !sink) return false;
    CURL* c = curlOf(handle_);
    resetRequest();
    curl_easy_setopt(c, CURLOPT_URL, url(absolutePath(remote), false).c_str());
    // A sink that returns false makes toSink report a short piece, which curl ends as a write
    // error.
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, toSink);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    CURLcode rc = curl_easy_perform(c);
    resetRequest();
    return rc == CURLE_OK;
}

bool Session::upload(const std::string& localPath, const std::string& remote) {
    if (!handle_ || !isSafePathText(remote)) return false;
    FILE* in = std::fopen(localPath.c_str(), "rb");
    if (!in) return false;
    struct stat st{};
    // Only a regular file is sent, and the size from fstat is announced to the server.
    if (::fstat(::fileno(in), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(in);
        return false;
    }
    CURL* c = curlOf(handle_);
    resetRequest();
    curl_easy_setopt(c, CURLOPT_URL, url(absolutePath(remote), false).c_str());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, +[](char* buf, size_t size, size_t count, void* user) -> size_t {
        FILE* f = static_cast<FILE*>(user);
        size_t n = std::fread(buf, size, count, f);
        // A short read at the end of the file returns what was read, and a later return of 0 tells
        // curl the upload is complete.
        if (n < count && std::ferror(f)) return CURL_READFUNC_ABORT;
        return n * size;
    });
    curl_easy_setopt(c, CURLOPT_READDATA, in);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(st.st_size));
    CURLcode rc = curl_easy_perform(c);
    resetRequest();
    std::fclose(in);
    return rc == CURLE_OK;
}

bool Session::list(std::vector<Entry>& out) {
    out.clear();
    if (!handle_) return false;
    CURL* c = curlOf(handle_);
    std::string text;
    resetRequest();
    curl_easy_setopt(c, CURLOPT_URL, url(cwd_, true).c_str());
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "MLSD");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, appendListing);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &text);
    CURLcode rc = curl_easy_perform(c);
    if (rc == CURLE_OK) {
        resetRequest();
        out = parseMlsd(text);
        return true;
    }
    // Only the errors that a server without MLSD answers with lead to the fallback. Other errors
    // fail at once, including a listing over kMaxListing, which curl reports as a write error.
    if (rc != CURLE_FTP_WEIRD_SERVER_REPLY && rc != CURLE_QUOTE_ERROR && rc != CURLE_REMOTE_ACCESS_DENIED &&
        rc != CURLE_FTP_COULDNT_RETR_FILE) {
        resetRequest();
        return false;
    }
    // Servers without MLSD: the plain listing.
    text.clear();
    // With no custom command, curl sends its own LIST for the folder URL. DIRLISTONLY stays off,
    // so the long ls form comes back for parseUnixList.
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, nullptr);
    rc = curl_easy_perform(c);
    resetRequest();
    if (rc != CURLE_OK) return false;
    out = parseUnixList(text);
    return true;
}

}  // namespace ftp
