/*
 * Looks up each link-library export through dynlib::bind by kLibraryFile and export name. Each
 * wrapper falls back to the not-connected result when the lookup fails. scpiConnect converts the
 * host to Windows-1252 for the call and turns the returned BSTR into a QString before freeing it.
 */
#include "instrument/ombrix_calls.h"

#include "dynlib/dynlib.h"
#include "oleaut/bstr.h"
#include "text/cp1252.h"

namespace ombrix {
namespace {

using ConnectFn = BSTR (*)(int16_t*, int16_t, const char*, int16_t, int32_t);
using GetConnectedFn = int16_t (*)();
using DisconnectFn = void (*)();

template <class Fn>
Fn bound(const char* exportName) {
    return dynlib::bind<Fn>(kLibraryFile, exportName);
}

}  // namespace

QString scpiConnect(int16_t& status, int16_t mode, const QString& host, int16_t port, int32_t timeoutMs) {
    // Preset to 1 so that an export that cannot be bound reports failure to the caller.
    status = 1;
    auto fn = bound<ConnectFn>("scpiConnect");
    if (!fn) return QString();
    const std::string ansiHost = text::utf16ToAnsi(host.toStdU16String());
    BSTR answer = fn(&status, mode, ansiHost.c_str(), port, timeoutMs);
    QString text;
    if (status == 0) {
        const std::u16string_view view = oleaut::utf16View(answer);
        text = QString::fromUtf16(view.data(), static_cast<qsizetype>(view.size()));
        // An empty answer under status 0 becomes an empty, non-null string, so callers can tell it
        // from the null of a failure.
        if (text.isNull()) text = QLatin1String("");
    }
    // The BSTR is freed whether or not the connect succeeded.
    oleaut::freeString(answer);
    return text;
}

int16_t scpiGetConnected() {
    auto fn = bound<GetConnectedFn>("scpiGetConnected");
    return fn ? fn() : int16_t{1};
}

void scpiDisconnect() {
    if (auto fn = bound<DisconnectFn>("scpiDisconnect")) fn();
}

}  // namespace ombrix
