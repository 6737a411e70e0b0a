/*
 * Holds the global Connections store and the rules for its "name:address:port" entries: number
 * parsing, validation, adding, replacing, removing and compacting the nine LAN slots, repairing
 * the USB entry, and moving the [connection] keys through caller-supplied callbacks. Validity
 * decides slot use: a LAN slot whose text fails conValidEntry counts as free, and compaction drops
 * such text. Reading settings ends by compacting the LAN slots and forcing the USB entry's address
 * to the preset's.
 */
#include "instrument/connections.h"

#include "instrument/identification.h"

#include <QStringList>

#include <cmath>
#include <vector>

ConnectionsType Connections;
bool ConnectedAtExit = false;

// Empty parts are kept, so "" gives one part and "a::1" gives three. A name containing ':' gives
// more than three parts, which makes the entry unusable.
QStringList conSplitEntry(const QString& entry) { return entry.split(QLatin1Char(':')); }

QString conJoinEntry(const QString& name, const QString& address, const QString& port) {
    return name + QLatin1Char(':') + address + QLatin1Char(':') + port;
}

namespace {

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

}  // namespace

// An optional sign, digits, and an optional "." with a fraction are accepted, with at least one
// digit overall. So "12.", ".5" and "+7" pass, while "1e3", "1 2" and "-" fail. Traced values:
// "2.5" gives 2, "3.5" gives 4, and "32767.6" rounds to 32768 and is refused.
bool conToInt16(const QString& text, int16_t& value) {
    const QString t = conTrimBlanks(text);
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) ++i;
    const qsizetype intStart = i;
    while (i < t.size() && isDigit(t[i])) ++i;
    bool anyDigit = i > intStart;
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        const qsizetype fracStart = ++i;
        while (i < t.size() && isDigit(t[i])) ++i;
        anyDigit = anyDigit || i > fracStart;
    }
    if (!anyDigit || i != t.size() || t.size() > 40) return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok) return false;
    const double r = std::nearbyint(v);  // default rounding mode: half to even
    if (r < -32768.0 || r > 32767.0) return false;
    value = static_cast<int16_t>(r);
    return true;
}

// good counts four in-range octets plus one port, so only a total of 5 is valid. An octet or port
// that is not a number returns false at once. An out-of-range octet, for example "256", only fails
// to count, leaving good at 4. The name is limited only by having no ':', line break or NUL.
bool conValidEntry(const QString& entry) {
    // A stored entry is one settings line: it can never carry a line break or a NUL.
    for (QChar c : entry) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0)) return false;
    }
    const QStringList parts = conSplitEntry(entry);
    if (parts.size() != 3) return false;
    int good = 0;
    const QStringList octets = parts[1].split(QLatin1Char('.'));
    if (octets.size() == 4) {
        for (const QString& octet : octets) {
            int16_t v = 0;
            if (!conToInt16(octet, v)) return false;
            if (v >= 0 && v <= 255) ++good;
        }
    }
    const QString& port = parts[2];
    int16_t p = 0;
    if (!conToInt16(port, p)) return false;
    // The length test is on the raw text: "0080" and "+999" pass, while "10000" and " 9999" (five
    // characters) fail.
    if (port.size() < 5 && p >= 0 && p <= 9999) ++good;
    return good == 5;
}

// Fills the first slot whose text is invalid (empty slots included) and selects the new entry.
// With nine valid slots nothing is stored. Duplicate names are not checked here.
bool conAddEntry(const QString& name, const QString& address, const QString& port) {
    const QString entry = conJoinEntry(name, address, port);
    if (!conValidEntry(entry)) return false;
    for (QString& slot : Connections.Lan) {
        if (!conValidEntry(slot)) {
            slot = entry;
            Connections.Selected = entry;
            return true;
        }
    }
    return false;
}

// Replaces the first LAN slot whose text equals Selected exactly. A selected USB entry never
// matches, so it cannot be changed here.
bool conUpdateSelected(const QString& name, const QString& address, const QString& port) {
    const QString entry = conJoinEntry(name, address, port);
    if (!conValidEntry(entry)) return false;
    for (QString& slot : Connections.Lan) {
        if (slot == Connections.Selected) {
            slot = entry;
            Connections.Selected = entry;
            return true;
        }
    }
    return false;
}

// Every slot carrying the name is cleared, and compaction then closes the gaps.
void conRemoveByName(const QString& name) {
    for (QString& slot : Connections.Lan) {
        const QStringList parts = conSplitEntry(slot);
        if (parts.size() == 3 && parts[0] == name) slot.clear();
    }
    conCompactLan();
}

// Works from a copy so entries keep their order while moving forward. For example [A, "", B, bad]
// becomes [A, B, "", ""], with the remaining slots empty.
void conCompactLan() {
    const auto old = Connections.Lan;
    for (QString& slot : Connections.Lan) slot.clear();
    size_t next = 0;
    for (const QString& entry : old) {
        if (conValidEntry(entry)) Connections.Lan[next++] = entry;
    }
}

// The comparison is exact and case-sensitive, over LAN slots with three parts only; the USB entry
// is not consulted.
bool conNameUnused(const QString& name) {
    for (const QString& slot : Connections.Lan) {
        const QStringList parts = conSplitEntry(slot);
        if (parts.size() == 3 && parts[0] == name) return false;
    }
    return true;
}

// A malformed USB entry becomes the preset. Otherwise its name and port stay and only the address
// is replaced, so "MyUsb:x:6000" keeps "MyUsb" and "6000" with the preset address.
void conCheckUsbEntry() {
    const QStringList own = conSplitEntry(Connections.Usb[0]);
    const QStringList preset = conSplitEntry(QString::fromLatin1(ConPresetUsb));
    if (own.size() != 3 || preset.size() != 3) {
        Connections.Usb[0] = QString::fromLatin1(ConPresetUsb);
        return;
    }
    if (own[1] != preset[1]) Connections.Usb[0] = conJoinEntry(own[0], preset[1], own[2]);
}

// An exact text match is required, against the single USB entry and the nine LAN slots.
bool conSelectedIsStored() {
    const QString& sel = Connections.Selected;
    if (sel.isEmpty() || !conValidEntry(sel)) return false;
    if (sel == Connections.Usb[0]) return true;
    for (const QString& slot : Connections.Lan) {
        if (slot == sel) return true;
    }
    return false;
}

bool conIsDottedIPv4(const QString& address) {
    const QStringList octets = address.split(QLatin1Char('.'));
    if (octets.size() != 4) return false;
    for (const QString& octet : octets) {
        if (octet.isEmpty() || octet.size() > 3) return false;
        int v = 0;
        for (QChar c : octet) {
            if (!isDigit(c)) return false;
            v = v * 10 + (c.unicode() - '0');
        }
        if (v > 255) return false;
    }
    return true;
}

namespace {

// The text keys of [connection] in the file's order (after "Connected"), each with the
// entry it fills and its default.
struct ConTextKey {
    QString key;
    QString* entry;
    QString def;
};

// Built once, on first use. The pointers aim into the global Connections, which has static
// storage. The keys are "ipAddressLan0" to "ipAddressLan8", then the USB key, then Selected. Only
// slot 0 defaults to the LAN preset.
const std::vector<ConTextKey>& conTextKeys() {
    static const std::vector<ConTextKey> keys = [] {
        std::vector<ConTextKey> k;
        for (int n = 0; n < 9; ++n)
            k.push_back({QString::fromLatin1(ConKeyLan) + QString::number(n), &Connections.Lan[size_t(n)],
                         n == 0 ? QString::fromLatin1(ConPresetLan) : QString()});
        k.push_back({QString::fromLatin1(ConKeyUsb), &Connections.Usb[0], QString::fromLatin1(ConPresetUsb)});
        k.push_back({QString::fromLatin1(ConKeySelected), &Connections.Selected, QString()});
        return k;
    }();
    return keys;
}

}  // namespace

// Selected is read as stored, without validation. The connection sequence checks it with
// conSelectedIsStored before its address is used.
void conReadSettings(const ConReadBool& readBool, const ConReadText& readText) {
    ConnectedAtExit = readBool(QString::fromLatin1(ConKeyConnected), false);
    for (const ConTextKey& k : conTextKeys()) *k.entry = readText(k.key, k.def);
    conCompactLan();
    conCheckUsbEntry();
}

// Writes the given flag and then every text exactly as held, in key order and without validation.
void conWriteSettings(bool connected, const ConWriteBool& writeBool, const ConWriteText& writeText) {
    writeBool(QString::fromLatin1(ConKeyConnected), connected);
    for (const ConTextKey& k : conTextKeys()) writeText(k.key, *k.entry);
}
