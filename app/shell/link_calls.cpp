/*
 * Wraps each link-library export the program calls in a typed function. Each wrapper binds the
 * export through LUMIVO_BIND or a list kind's link column, turns QString arguments into
 * Windows-1252 AnsiText, calls the export and takes over any BSTR answer. Wrappers that report a
 * status set it to 1 before binding, so an unbound library or export, or a text Windows-1252
 * cannot hold, leaves the caller with 1. Catalogs are read as a pair: startFind for a kind, then
 * scpiGetNextFile until an entry reports last.
 */
#include "shell/link_calls.h"

#include "oleaut/bstr.h"
#include "shell/library_bindings.h"
#include "shell/list_kinds.h"

namespace ombrix {
namespace {

// The link's calls of a list kind (kinds outside the table have none).
const ListKind* callsOf(int16_t kind) { return ListOf(kind); }

}  // namespace

QString scpiConnect(int16_t& status, int16_t mode, const QString& host, int16_t port, int32_t timeoutMs) {
    // Set before binding, so a missing export and a refused host both answer 1; a call that goes
    // through lets the export write its own status.
    status = 1;
    auto fn = LUMIVO_BIND(Ombrix, scpiConnect);
    const libs::AnsiText h(host);
    if (!fn || !h) return QString();
    BSTR answer = fn(&status, mode, h.c_str(), port, timeoutMs);
    // A failed connect may still hand back a string; it is freed here rather than returned.
    if (status != 0) {
        oleaut::freeString(answer);
        return QString();
    }
    QString text = libs::takeUtf16(answer);
    // Callers tell success from failure by nullness, so a null answer on status 0 becomes an
    // empty, non-null text.
    if (text.isNull()) text = QLatin1String("");
    return text;
}

QString scpiGetCurrentDirectory(int16_t& status) {
    status = 1;
    auto fn = LUMIVO_BIND(Ombrix, scpiGetCurrentDirectory);
    if (!fn) return QString();
    return libs::takeUtf16(fn(&status));
}

int16_t scpiCheckConnection() {
    auto fn = LUMIVO_BIND(Ombrix, scpiCheckConnection);
    // An unbound export reads as 1, the same as a link that has gone.
    return fn ? fn() : int16_t{1};
}

void scpiDisconnect() {
    if (auto fn = LUMIVO_BIND(Ombrix, scpiDisconnect)) fn();
}

int16_t scpiGetConnected() {
    auto fn = LUMIVO_BIND(Ombrix, scpiGetConnected);
    return fn ? fn() : int16_t{1};
}

int16_t scpiSend(const QString& command) {
    int16_t status = 1;
    auto fn = LUMIVO_BIND(Ombrix, scpiSend);
    const libs::AnsiText c(command);
    if (!fn || !c) return status;
    const char* text = c.c_str();
    // The export takes the text's address, so a local pointer is passed by address.
    fn(&status, &text);
    return status;
}

int16_t scpiGetFileFromStream(const QString& localFile, int32_t timeoutMs) {
    int16_t status = 1;
    auto fn = LUMIVO_BIND(Ombrix, scpiGetFileFromStream);
    const libs::AnsiText f(localFile);
    if (!fn || !f) return status;
    const char* file = f.c_str();
    fn(&status, &file, timeoutMs);
    return status;
}

void startFind(int16_t kind, int16_t& status, bool& noEntries) {
    status = 1;
    noEntries = true;
    const ListKind* c = callsOf(kind);
    auto fn = c ? c->link.startFind.bind() : nullptr;
    if (!fn) return;
    // Preset to 1, so noEntries stays true unless the export clears it; the used and free sizes it
    // writes are not passed on.
    int16_t none = 1;
    double used = 0, free = 0;
    fn(&status, &none, &used, &free);
    noEntries = none != 0;
}

Entry scpiGetNextFile() {
    Entry e;
    auto fn = LUMIVO_BIND(Ombrix, scpiGetNextFile);
    if (!fn) return e;
    // last starts at 1 and Entry defaults to status 1 and last true, so a loop that stops on last
    // also ends when the export is missing.
    int16_t directory = 0, last = 1;
    e.name = libs::takeUtf16(fn(&e.status, &directory, &last, &e.year, &e.month, &e.day, &e.hour, &e.minute, &e.second));
    e.directory = directory != 0;
    e.last = last != 0;
    return e;
}

int16_t findIn(int16_t kind, int16_t& status, const QString& name) {
    status = 1;
    const ListKind* c = callsOf(kind);
    auto fn = c ? c->link.findIn.bind() : nullptr;
    libs::AnsiText n(name);
    // 0, "not in the catalog", also when nothing could be called; status then stays 1.
    if (!fn || !n) return 0;
    int16_t directory = 0;
    return fn(&status, n.arg(), &directory);
}

void removeNamed(int16_t kind, int16_t& status, const QString& name) {
    status = 1;
    const ListKind* c = callsOf(kind);
    auto fn = c ? c->link.remove.bind() : nullptr;
    libs::AnsiText n(name);
    if (!fn || !n) return;
    fn(&status, n.arg());
}

namespace {
// A put or get of a list file: the two texts in the order the export takes them.
template <class Fn>
void transferList(Fn fn, int16_t& status, const QString& first, const QString& second, int32_t timeoutMs) {
    status = 1;
    libs::AnsiText a(first);
    libs::AnsiText b(second);
    if (!fn || !a || !b) return;
    fn(&status, a.arg(), b.arg(), timeoutMs);
}
}  // namespace

// The upload takes the local file first and the instrument's name second; getList passes them the
// other way round, each in its export's order.
void putList(int16_t kind, int16_t& status, const QString& localFile, const QString& name, int32_t timeoutMs) {
    const ListKind* c = callsOf(kind);
    transferList(c ? c->link.upload.bind() : nullptr, status, localFile, name, timeoutMs);
}

void getList(int16_t kind, int16_t& status, const QString& name, const QString& localFile, int32_t timeoutMs) {
    const ListKind* c = callsOf(kind);
    transferList(c ? c->link.download.bind() : nullptr, status, name, localFile, timeoutMs);
}

}  // namespace ombrix
