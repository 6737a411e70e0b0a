#pragma once
// The program's calls into the link library, bound by file and export name on first use.
// A library or export that cannot be bound behaves like a link that is not connected.
#include <QString>

#include <cstdint>

namespace ombrix {

inline constexpr const char* kLibraryFile = "libOmbrix.so";

// Opens the link and returns the "*IDN?" answer; a null QString when status is not 0.
QString scpiConnect(int16_t& status, int16_t mode, const QString& host, int16_t port, int32_t timeoutMs);
// 0 when connected, else 1.
int16_t scpiGetConnected();
void scpiDisconnect();

}  // namespace ombrix
