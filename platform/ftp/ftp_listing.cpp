/*
 * Turns the text of an FTP directory listing into Entry records, from either MLSD fact lines or
 * Unix ls-style LIST lines. Both parsers walk the same cleaned lines, leave out "." and "..", and
 * set the time fields only when the date columns parse.
 */
#include "ftp/ftp_session.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace ftp {
namespace {

std::string lower(std::string s) {
    for (auto& ch : s) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// Reads len decimal digits from pos, and any non-digit gives -1. Digits past the end of s are not
// required, so number("12", 0, 4) is 12 and a zero len gives 0.
int number(const std::string& s, size_t pos, size_t len) {
    int v = 0;
    for (size_t i = pos; i < pos + len && i < s.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Servers end lines with CRLF, but getline splits at LF only, so the CR is taken off here;
        // blank lines are then dropped.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) out.push_back(line);
    }
    return out;
}

}  // namespace

std::vector<Entry> parseMlsd(const std::string& text) {
    std::vector<Entry> out;
    for (const auto& line : lines(text)) {
        // "fact=value;fact=value; name": the name follows the first blank.
        size_t sp = line.find(' ');
        // A line without a blank, or with nothing after it, has no name and is skipped. Everything
        // after the first blank is the name, so names with blanks stay whole.
        if (sp == std::string::npos || sp + 1 >= line.size()) continue;
        Entry e;
        e.name = line.substr(sp + 1);
        std::string facts = line.substr(0, sp);
        bool skip = false;
        size_t i = 0;
        while (i < facts.size()) {
            size_t j = facts.find(';', i);
            if (j == std::string::npos) j = facts.size();
            std::string fact = facts.substr(i, j - i);
            size_t eq = fact.find('=');
            if (eq != std::string::npos) {
                std::string key = lower(fact.substr(0, eq)), value = fact.substr(eq + 1);
                // Keys and the type value compare case-insensitively. cdir and pdir lines stand
                // for the listed folder and its parent and are dropped, and every type other than
                // dir counts as a file.
                if (key == "type") {
                    std::string t = lower(value);
                    if (t == "cdir" || t == "pdir") skip = true;
                    e.directory = (t == "dir");
                } else if (key == "modify" && value.size() >= 14) {
                    int y = number(value, 0, 4), mo = number(value, 4, 2), d = number(value, 6, 2);
                    int h = number(value, 8, 2), mi = number(value, 10, 2), s = number(value, 12, 2);
                    if (y >= 0 && mo >= 0 && d >= 0 && h >= 0 && mi >= 0 && s >= 0) {
                        e.hasTime = true;
                        e.year = y, e.month = mo, e.day = d, e.hour = h, e.minute = mi, e.second = s;
                    }
                }
            }
            i = j + 1;
        }
        if (!skip && e.name != "." && e.name != "..") out.push_back(e);
    }
    return out;
}

std::vector<Entry> parseUnixList(const std::string& text) {
    static const char* kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                    "jul", "aug", "sep", "oct", "nov", "dec"};
    std::vector<Entry> out;
    for (const auto& line : lines(text)) {
        // perms links owner group size month day time-or-year name
        std::istringstream in(line);
        std::string perms, links, owner, group, size, month, day, clock;
        // Lines with fewer than eight columns before the name, such as a total line, are skipped.
        if (!(in >> perms >> links >> owner >> group >> size >> month >> day >> clock)) continue;
        std::string name;
        std::getline(in, name);
        // Only the one blank after the clock column is removed, so blanks inside the name are
        // kept.
        if (!name.empty() && name[0] == ' ') name.erase(0, 1);
        if (name.empty() || name == "." || name == "..") continue;
        Entry e;
        e.name = name;
        e.directory = perms[0] == 'd';
        int m = 0;
        for (; m < 12; ++m)
            if (lower(month) == kMonths[m]) break;
        // An unknown month leaves hasTime false. A clock column with a colon gives hour and minute
        // and leaves year 0; any other clock column is read as the year.
        if (m < 12) {
            e.hasTime = true;
            e.month = m + 1;
            e.day = std::atoi(day.c_str());
            if (clock.find(':') != std::string::npos) {
                e.hour = number(clock, 0, 2);
                e.minute = number(clock, 3, 2);
            } else {
                e.year = std::atoi(clock.c_str());
            }
        }
        out.push_back(e);
    }
    return out;
}

}  // namespace ftp
