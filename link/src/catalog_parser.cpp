/*
 * Turns a collected catalog answer into CFileProps entries. splitCatalogHeader cuts off
 * "used,free," and leaves the rest. parseFileEntries and parseDirectoryEntries walk the rest one
 * entry at a time, rewriting each into the normalised "name,[suffix,number,]date,time," text that
 * parseEntry reads. A walk stops at kMaxCatalogEntries or at an entry without a trailing comma. A
 * field of kFieldLimit characters or more fails the read instead of being cut short.
 */
#include "catalog_parser.h"

#include <algorithm>
#include <string>

#include "answer_line.h"

namespace ombrix {
namespace {

constexpr size_t npos = std::string_view::npos;
// A field of this many characters or more is not read.
constexpr size_t kFieldLimit = 255;

size_t nextComma(std::string_view s, size_t after) {
    // npos passes through, so a chain of nextComma calls stays npos once one comma is missing.
    return after == npos ? npos : s.find(',', after + 1);
}

// The n characters of s from pos, fewer (or none) where s ends first.
std::string_view slice(std::string_view s, size_t pos, size_t n) {
    // substr throws when pos is past the end; here that case gives an empty view.
    return pos >= s.size() ? std::string_view() : s.substr(pos, n);
}

std::string replaced(std::string_view s, char from, char to) {
    std::string out(s);
    std::replace(out.begin(), out.end(), from, to);
    return out;
}

int16_t small(std::string_view digits) {
    // Clamped into int16_t range, so "99999" gives 32767.
    return static_cast<int16_t>(std::clamp<int64_t>(leadingInteger(digits), INT16_MIN, INT16_MAX));
}

bool readField(std::string_view s, size_t& pos, std::string& out) {
    size_t end = s.find(',', pos);
    if (end == npos) end = s.size();
    // A field is refused rather than truncated. pos is left on the comma, or on the end of s, for
    // the caller to step over.
    if (end - pos >= kFieldLimit) return false;
    std::string_view field = s.substr(pos, end - pos);
    while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
    out.assign(field);
    pos = end;
    return true;
}

void skipBlanks(std::string_view s, size_t& pos) {
    while (pos < s.size() && s[pos] == ' ') ++pos;
}

bool comma(std::string_view s, size_t& pos) {
    if (pos >= s.size() || s[pos] != ',') return false;
    ++pos;
    return true;
}

}  // namespace

bool splitCatalogHeader(std::string_view text, CatalogHeader& header, std::string_view& rest) {
    size_t first = text.find(',');
    size_t second = nextComma(text, first);
    // The head includes the second comma; with fewer than two commas the whole text is the head
    // and rest is empty.
    std::string_view head = second == npos ? text : text.substr(0, second + 1);
    rest = second == npos ? std::string_view() : text.substr(second + 1);

    header = CatalogHeader{};
    size_t pos = 0;
    std::string used, free;
    if (readField(head, pos, used)) {
        // Steps over the comma after the used field.
        if (pos < head.size()) ++pos;
        if (readField(head, pos, free)) {
            header.readable = true;
            header.used = double(leadingInteger(used));
            header.free = double(leadingInteger(free));
        }
    }
    // Entries can follow only when the head ended with its comma and the rest is more than empty
    // or a lone LF.
    return !head.empty() && head.back() == ',' && !rest.empty() && rest != "\n";
}

size_t parseFileEntries(std::string_view rest, CFilePropsList& out) {
    size_t added = 0;
    bool dotSuffix = false;
    while (added < kMaxCatalogEntries) {
        // c3 is the third comma. The form is chosen by the character four past it: a "-" there is
        // read as the dash of a text-form date.
        size_t c3 = nextComma(rest, nextComma(rest, rest.size() > 1 ? rest.find(',', 1) : npos));
        if (c3 == npos || c3 + 4 >= rest.size()) break;

        std::string entry;
        std::string_view next;
        if (rest[c3 + 4] == '-') {
            // Text form: name, suffix, number, dd-mm-yyyy, hh:mm:ss
            size_t c5 = nextComma(rest, nextComma(rest, c3));
            // The entry runs through the fifth comma, which is kept so that its trailing comma
            // shows more entries follow.
            entry.assign(c5 == npos ? rest : rest.substr(0, c5 + 1));
            if (c5 != npos) next = rest.substr(c5 + 1);
        } else {
            // Numeric form: year, month, day, hour, minute and second each a field of its own.
            dotSuffix = true;
            size_t c6 = nextComma(rest, nextComma(rest, nextComma(rest, c3)));
            size_t c9 = nextComma(rest, nextComma(rest, nextComma(rest, c6)));
            // Example: "a,b,1,2023,05,07,12,30,00,x" becomes "a,b,1,2023-05-07,12:30:00," and the
            // walk goes on at "x".
            entry.assign(rest.substr(0, c3 + 1));
            size_t dateEnd = c6 == npos ? rest.size() : c6;
            entry += replaced(rest.substr(c3 + 1, dateEnd - c3 - 1), ',', '-');
            entry += ',';
            if (c6 != npos) {
                size_t timeEnd = c9 == npos ? rest.size() : c9;
                entry += replaced(rest.substr(c6 + 1, timeEnd - c6 - 1), ',', ':');
            }
            if (c9 != npos) {
                entry += ',';
                next = rest.substr(c9 + 1);
            }
        }

        CFileProps props;
        if (parseEntry(entry, false, props)) {
            // Once dotSuffix is set, each entry read after that gets "." put before its suffix.
            if (dotSuffix) props.suffix.insert(0, ".");
            out.push_back(props);
            ++added;
        }
        // An entry that fails parseEntry is skipped, but the walk continues as long as it ends
        // with a comma.
        if (entry.empty() || entry.back() != ',') break;
        rest = next;
    }
    return added;
}

size_t parseDirectoryEntries(std::string_view rest, CFilePropsList& out) {
    size_t added = 0;
    while (added < kMaxCatalogEntries) {
        size_t p = rest.find(',');
        if (p == npos || p + 4 >= rest.size()) break;

        std::string entry(rest.substr(0, p + 1));
        size_t advance;
        if (rest[p + 4] == '-') {
            // Text form: name, dd-mm-yyyy, hh:mm:ss, at fixed places.
            entry += slice(rest, p + 2, 11);
            entry += slice(rest, p + 14, 9);
            advance = entry.size() + 2;
        } else {
            // Numeric form: name,yyyy,mm,dd,hh,mm,ss
            entry += replaced(slice(rest, p + 1, 10), ',', '-');
            entry += ',';
            entry += replaced(slice(rest, p + 12, 8), ',', ':');
            if (rest.find(',', p + 21) != npos) entry += ',';
            advance = entry.size();
        }

        CFileProps props;
        if (parseEntry(entry, true, props)) {
            out.push_back(props);
            ++added;
        }
        // entry holds at least the name and its comma, so back() always has a character.
        if (entry.back() != ',') break;
        rest = advance < rest.size() ? rest.substr(advance) : std::string_view();
    }
    return added;
}

bool parseEntry(std::string_view s, bool directory, CFileProps& out) {
    CFileProps e;
    size_t pos = 0;
    if (!readField(s, pos, e.name)) return false;
    skipBlanks(s, pos);
    // Something must follow the name's comma, or there is no date to read.
    if (!comma(s, pos) || pos >= s.size()) return false;

    e.directory = directory ? 1 : 0;
    if (!directory) {
        // One blank after the comma is skipped before the suffix; trailing blanks are trimmed by
        // readField.
        if (s[pos] == ' ') ++pos;
        if (!readField(s, pos, e.suffix)) return false;
        skipBlanks(s, pos);
        if (!comma(s, pos)) return false;
        skipBlanks(s, pos);
        std::string number;
        if (!readField(s, pos, number)) return false;
        e.EntryNumber = small(number);
        if (!comma(s, pos)) return false;
        skipBlanks(s, pos);
    }

    // The date takes exactly ten characters starting at pos.
    if (s.size() - pos < 10) return false;
    std::string_view date = s.substr(pos, 10);
    // A "-" as the third character means dd-mm-yyyy, so "07-05-2023" gives day 7, month 5, year
    // 2023; otherwise the layout is yyyy-mm-dd.
    if (date[2] == '-') {
        e.day = small(date.substr(0, 2));
        e.month = small(date.substr(3, 2));
        e.year = small(date.substr(6, 4));
    } else {
        e.year = small(date.substr(0, 4));
        e.month = small(date.substr(5, 2));
        e.day = small(date.substr(8, 2));
    }
    pos += 10;
    if (!comma(s, pos)) return false;
    skipBlanks(s, pos);

    if (s.size() - pos < 8) return false;
    std::string_view time = s.substr(pos, 8);
    // The separators between hours, minutes and seconds are not checked; only the fixed positions
    // are read.
    e.hour = small(time.substr(0, 2));
    e.minute = small(time.substr(3, 2));
    e.second = small(time.substr(6, 2));
    // out is written only on success, so a failed entry leaves it as it was.
    out = e;
    return true;
}

}  // namespace ombrix
