#include "shell/link_calls.h"

#include "dynlib/dynlib.h"
#include "oleaut/bstr.h"
#include "text/cp1252.h"

#include <optional>
#include <string>

namespace ombrix {
namespace {

using ConnectFn = BSTR (*)(int16_t*, int16_t, const char*, int16_t, int32_t);
using StringFn = BSTR (*)(int16_t*);
using CheckFn = int16_t (*)();
using VoidFn = void (*)();
using StartFindFn = void (*)(int16_t*, int16_t*, double*, double*);
using NextFileFn = BSTR (*)(int16_t*, int16_t*, int16_t*, int16_t*, int16_t*, int16_t*, int16_t*, int16_t*, int16_t*);
using FindInFn = int16_t (*)(int16_t*, const char**, int16_t*);
using RemoveFn = void (*)(int16_t*, const char**);
using TransferFn = void (*)(int16_t*, const char**, const char**, int32_t);

template <class Fn>
Fn bound(const char* exportName) {
    return dynlib::bind<Fn>(kLibraryFile, exportName);
}

QString takeText(BSTR s) {
    const std::u16string_view view = oleaut::utf16View(s);
    QString text = QString::fromUtf16(view.data(), qsizetype(view.size()));
    oleaut::freeString(s);
    return text;
}

// Windows-1252 copy of a text; empty when a character has no place in that code page.
std::optional<std::string> ansi(const QString& s) {
    std::string out = text::utf16ToAnsi(s.toStdU16String());
    if (QString::fromStdU16String(text::ansiToUtf16(out)) != s) return std::nullopt;
    return out;
}

struct KindCalls {
    int16_t kind;
    const char* startFind;
    const char* get;
    const char* put;
    const char* findIn;   // null: the instrument holds one list of the kind
    const char* remove;
};
constexpr KindCalls kCalls[] = {
    {1, "scpiStartFindAntennaListFiles", "scpiGetAntennaListFile", "scpiPutAntennaListFile", nullptr, nullptr},
    {2, "scpiStartFindKfactorTableFiles", "scpiGetKfactorTableFile", "scpiPutKfactorTableFile",
     "scpiFindInKfactorTableFiles", "scpiRemoveKfactorTableFile"},
    {3, "scpiStartFindMemoryListFiles", "scpiGetMemoryListFile", "scpiPutMemoryListFile", nullptr, nullptr},
    {4, "scpiStartFindSuppressListFiles", "scpiGetSuppressListFile", "scpiPutSuppressListFile", nullptr, nullptr},
    {6, "scpiStartFindCorrectionSetFiles", "scpiGetCorrectionSetFile", "scpiPutCorrectionSetFile",
     "scpiFindInCorrectionSetFiles", "scpiRemoveCorrectionSetFile"},
};

const KindCalls* callsOf(int16_t kind) {
    for (const KindCalls& c : kCalls)
        if (c.kind == kind) return &c;
    return nullptr;
}

}  // namespace

QString scpiConnect(int16_t& status, int16_t mode, const QString& host, int16_t port, int32_t timeoutMs) {
    status = 1;
    auto fn = bound<ConnectFn>("scpiConnect");
    const auto h = ansi(host);
    if (!fn || !h) return QString();
    BSTR answer = fn(&status, mode, h->c_str(), port, timeoutMs);
    if (status != 0) {
        oleaut::freeString(answer);
        return QString();
    }
    QString text = takeText(answer);
    if (text.isNull()) text = QLatin1String("");
    return text;
}

QString scpiGetCurrentDirectory(int16_t& status) {
    status = 1;
    auto fn = bound<StringFn>("scpiGetCurrentDirectory");
    if (!fn) return QString();
    return takeText(fn(&status));
}

int16_t scpiCheckConnection() {
    auto fn = bound<CheckFn>("scpiCheckConnection");
    return fn ? fn() : int16_t{1};
}

void scpiDisconnect() {
    if (auto fn = bound<VoidFn>("scpiDisconnect")) fn();
}

int16_t scpiGetConnected() {
    auto fn = bound<CheckFn>("scpiGetConnected");
    return fn ? fn() : int16_t{1};
}

void startFind(int16_t kind, int16_t& status, bool& noEntries) {
    status = 1;
    noEntries = true;
    const KindCalls* c = callsOf(kind);
    auto fn = c ? bound<StartFindFn>(c->startFind) : nullptr;
    if (!fn) return;
    int16_t none = 1;
    double used = 0, free = 0;
    fn(&status, &none, &used, &free);
    noEntries = none != 0;
}

Entry scpiGetNextFile() {
    Entry e;
    auto fn = bound<NextFileFn>("scpiGetNextFile");
    if (!fn) return e;
    int16_t directory = 0, last = 1;
    e.name = takeText(fn(&e.status, &directory, &last, &e.year, &e.month, &e.day, &e.hour, &e.minute, &e.second));
    e.directory = directory != 0;
    e.last = last != 0;
    return e;
}

int16_t findIn(int16_t kind, int16_t& status, const QString& name) {
    status = 1;
    const KindCalls* c = callsOf(kind);
    auto fn = c && c->findIn ? bound<FindInFn>(c->findIn) : nullptr;
    const auto n = ansi(name);
    if (!fn || !n) return 0;
    const char* p = n->c_str();
    int16_t directory = 0;
    return fn(&status, &p, &directory);
}

void removeNamed(int16_t kind, int16_t& status, const QString& name) {
    status = 1;
    const KindCalls* c = callsOf(kind);
    auto fn = c && c->remove ? bound<RemoveFn>(c->remove) : nullptr;
    const auto n = ansi(name);
    if (!fn || !n) return;
    const char* p = n->c_str();
    fn(&status, &p);
}

namespace {
// A put or get of a list file: the two texts in the order the export takes them.
void transferList(int16_t kind, const char* KindCalls::*which, int16_t& status, const QString& first,
                  const QString& second, int32_t timeoutMs) {
    status = 1;
    const KindCalls* c = callsOf(kind);
    auto fn = c ? bound<TransferFn>(c->*which) : nullptr;
    const auto a = ansi(first);
    const auto b = ansi(second);
    if (!fn || !a || !b) return;
    const char* pa = a->c_str();
    const char* pb = b->c_str();
    fn(&status, &pa, &pb, timeoutMs);
}
}  // namespace

void putList(int16_t kind, int16_t& status, const QString& localFile, const QString& name, int32_t timeoutMs) {
    transferList(kind, &KindCalls::put, status, localFile, name, timeoutMs);
}

void getList(int16_t kind, int16_t& status, const QString& name, const QString& localFile, int32_t timeoutMs) {
    transferList(kind, &KindCalls::get, status, name, localFile, timeoutMs);
}

}  // namespace ombrix
