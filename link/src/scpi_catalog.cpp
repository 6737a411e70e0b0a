// Catalogs, entry hand-out, searches and the directory commands of the SCPI link.
#include "answer_line.h"
#include "catalog_parser.h"
#include "scpi_link.h"

namespace {

// A catalog answer that keeps going past this is not an answer of the instrument.
constexpr size_t kMaxCatalogText = 4 * 1024 * 1024;

// Joins command and name as command "name"; for example quoted("MMEM:DEL", "A.TXT") gives MMEM:DEL
// "A.TXT". The name goes in as it is, so each caller passes it through acceptsName first.
std::string quoted(std::string_view command, const char* name) {
    return std::string(command) + " \"" + name + "\"";
}

}  // namespace

// Status stays 1 unless a line arrives. A line cut off at kMaxLine ends as Full and gets status 3,
// which ReceiveCatalogText reads as more of the same answer to come. CR and LF are kept.
std::optional<std::string> CScpi::ReceiveRawLine(ScpiStatus& status, int32_t timeoutMs,
                                                 ombrix::LineLink::Deadline deadline) {
    status = 1;
    std::string raw;
    auto end = link_.readLine(raw, timeoutMs, ombrix::kMaxLine, deadline);
    if (end == ombrix::LineLink::LineEnd::Failed) return std::nullopt;
    status = end == ombrix::LineLink::LineEnd::Full ? 3 : 0;
    return raw;
}

std::string CScpi::ReceiveCatalogText(ScpiStatus& status) {
    std::string text;
    status = 1;
    // One deadline covers the whole answer, so a catalog spread over many lines still ends within
    // it however the lines are spaced.
    const auto deadline = ombrix::LineLink::deadlineAfter(link_.timeout());
    for (;;) {
        // Each read gets its own status, so that a failed read can still set the call's status to
        // 1 and stop.
        ScpiStatus read = 1;
        auto line = ReceiveRawLine(read, link_.timeout(), deadline);
        if (!line) {
            // The rest of the answer may still come and would be read as the next answer.
            status = 1;
            link_.clearConnected();
            break;
        }
        status = read;
        text += *line;
        // Only the LF is dropped, and before the comma test: "1000,2000,\n" becomes "1000,2000,"
        // and the loop reads on.
        if (!text.empty() && text.back() == '\n') text.pop_back();
        // Past the limit the link is dropped, as for a failed read, because the rest of an
        // unfinished answer would otherwise be taken as the next one.
        if (text.size() > kMaxCatalogText) {
            status = 1;
            link_.clearConnected();
            break;
        }
        // An answer goes on while a line was full or the text ends with a comma.
        if (read != 3 && (text.empty() || text.back() != ',')) break;
    }
    return text;
}

// Sends the files query and then the optional directory query, and parses both answers into
// entries_, one after the other. A failed exchange yields an empty text, which leaves the header
// unreadable and adds no entries.
void CScpi::ReadCatalog(ScpiStatus& status, std::string_view filesQuery, std::string_view directoryQuery,
                        int16_t* noEntries, double* used, double* free) {
    *noEntries = 1;
    status = 1;
    // Returns before entries_ is cleared, so the entries of an earlier catalog and nextEntry_ stay
    // as they were.
    if (!link_.connected()) return;
    entries_.clear();

    // Reads one more line after a catalog and throws it away. It waits at most 10 ms, so a line
    // that never comes costs only that wait.
    auto dropOneLine = [this] {
        std::string ignored;
        link_.readLine(ignored, 10, ombrix::kMaxLine, ombrix::LineLink::deadlineAfter(10));
    };

    // answer is reused by both queries. The final status therefore reflects only the last exchange
    // sent.
    ScpiStatus answer = 1;
    std::string text;
    SendLine(answer, filesQuery);
    if (answer == 0) text = ReceiveCatalogText(answer);
    ombrix::CatalogHeader header;
    std::string_view rest;
    bool more = ombrix::splitCatalogHeader(text, header, rest);
    // used and free are written only when the header could be read; otherwise the caller's values
    // stay.
    if (header.readable) {
        *used = header.used;
        *free = header.free;
        if (more) ombrix::parseFileEntries(rest, entries_);
        dropOneLine();
    }

    if (!directoryQuery.empty()) {
        text.clear();
        SendLine(answer, directoryQuery);
        if (answer == 0) text = ReceiveCatalogText(answer);
        ombrix::CatalogHeader ignored;
        if (ombrix::splitCatalogHeader(text, ignored, rest)) ombrix::parseDirectoryEntries(rest, entries_);
        dropOneLine();
    }

    // The cursor is reset even after a failure, so GetNextFile and SearchEntries start at the
    // first entry.
    nextEntry_ = 1;
    if (!entries_.empty()) *noEntries = 0;
    status = answer == 0 ? 0 : 1;
}

// Hands out one entry per call from the 1-based cursor. With three entries, the calls return
// entries 1, 2 and 3 with last set to 0, 0 and 1. A fourth call returns null with status 1 and
// leaves the outputs untouched.
BSTR CScpi::GetNextFile(ScpiStatus* status, int16_t* directory, int16_t* last, int16_t* year, int16_t* month,
                        int16_t* day, int16_t* hour, int16_t* minute, int16_t* second) {
    *status = 0;
    if (nextEntry_ < 1 || size_t(nextEntry_) > entries_.size()) {
        *status = 1;
        return nullptr;
    }
    const CFileProps& e = entries_[size_t(nextEntry_) - 1];
    *directory = e.directory;
    *year = e.year;
    *month = e.month;
    *day = e.day;
    *hour = e.hour;
    *minute = e.minute;
    *second = e.second;
    *last = size_t(nextEntry_) == entries_.size() ? 1 : 0;
    ++nextEntry_;
    return ombrix::ansiToBstr(e.name + e.suffix);
}

void CScpi::StartFind(ScpiStatus* status, int16_t* noEntries, double* used, double* free) {
    ReadCatalog(*status, "MMEM:CAT?", "MMEM:CAT:DIR?", noEntries, used, free);
}

// Searches on from the cursor and moves it past a match, so calling again finds the next entry of
// that name. Names are compared with lowerAnsi on both sides. It returns 0 without searching when
// status is not 0.
int16_t CScpi::SearchEntries(ScpiStatus& status, const char* name, int16_t* directory) {
    if (status != 0 || entries_.empty()) return 0;
    const std::string wanted = ombrix::lowerAnsi(name);
    while (nextEntry_ >= 1 && size_t(nextEntry_) <= entries_.size()) {
        const CFileProps& e = entries_[size_t(nextEntry_) - 1];
        ++nextEntry_;
        if (ombrix::lowerAnsi(e.name + e.suffix) == wanted) {
            *directory = e.directory;
            return 1;
        }
    }
    return 0;
}

// Reads the files and directories catalogs and then searches from the first entry. The used and
// free values are read and thrown away.
int16_t CScpi::FindFile(ScpiStatus* status, const char* name, int16_t* directory) {
    *status = 1;
    if (!link_.connected() || !name) return 0;
    int16_t noEntries = 1;
    double used = 0, free = 0;
    StartFind(status, &noEntries, &used, &free);
    return SearchEntries(*status, name, directory);
}

// Sends only the one catalog query, with no directory query.
int16_t CScpi::FindInCatalog(ScpiStatus& status, std::string_view catalogQuery, const char* name,
                             int16_t* directory) {
    status = 1;
    if (!link_.connected() || !name) return 0;
    int16_t noEntries = 1;
    double used = 0, free = 0;
    ReadCatalog(status, catalogQuery, {}, &noEntries, &used, &free);
    return SearchEntries(status, name, directory);
}

BSTR CScpi::GetCurrentDirectory(ScpiStatus* status) {
    *status = 1;
    if (!link_.connected()) return nullptr;
    auto answer = Query(*status, "MMEM:CDIR?");
    if (*status != 0 || !answer) return nullptr;
    // The instrument quotes the folder.
    std::string folder = answer->size() < 2 ? std::string() : answer->substr(1, answer->size() - 2);
    return ombrix::ansiToBstr(folder);
}

// Sets the folder and then reads it back. Status 2 means the instrument now reports a folder that
// is not exactly the one requested; the comparison is case-sensitive.
void CScpi::SetCurrentDirectory(ScpiStatus* status, const char* directory) {
    *status = 1;
    if (!acceptsName(directory)) return;
    SetCommand(*status, quoted("MMEM:CDIR", directory));
    if (*status != 0) return;
    auto answer = Query(*status, "MMEM:CDIR?");
    if (*status != 0 || !answer) {
        *status = 1;
        return;
    }
    std::string folder = answer->size() < 2 ? std::string() : answer->substr(1, answer->size() - 2);
    if (folder != directory) *status = 2;
}

void CScpi::CreateDirectory(ScpiStatus* status, const char* directory) {
    *status = 1;
    // A refused name leaves status 1 and sends nothing.
    if (acceptsName(directory)) SetCommand(*status, quoted("MMEM:MDIR", directory));
}

void CScpi::RemoveDirectory(ScpiStatus* status, const char* directory) {
    *status = 1;
    if (acceptsName(directory)) SetCommand(*status, quoted("MMEM:RDIR", directory));
}

void CScpi::Rename(ScpiStatus* status, const char* oldName, const char* newName) {
    *status = 1;
    // Both names must pass the check; they are sent as MMEM:MOVE "old","new".
    if (acceptsName(oldName) && acceptsName(newName))
        SetCommand(*status, std::string("MMEM:MOVE \"") + oldName + "\",\"" + newName + "\"");
}

void CScpi::RemoveFile(ScpiStatus* status, const char* file) {
    *status = 1;
    if (acceptsName(file)) SetCommand(*status, quoted("MMEM:DEL", file));
}
