#pragma once
// Every call the program makes into the link library, bound by export name when called
// (shell/library_bindings.h). A library or export that cannot be bound answers like a
// link that is not connected (status 1). Texts cross as Windows-1252; a text that
// Windows-1252 cannot hold is refused with status 1 rather than sent mangled.
#include <QString>

#include <cstdint>

namespace ombrix {

// Opens the link and returns the "*IDN?" answer; a null QString when status is not 0.
QString scpiConnect(int16_t& status, int16_t mode, const QString& host, int16_t port, int32_t timeoutMs);
// 0 when connected, else 1.
int16_t scpiGetConnected();
// 1 when the link has gone.
int16_t scpiCheckConnection();
void scpiDisconnect();
// Sends a command line without reading an answer; its status.
int16_t scpiSend(const QString& command);
// Receives one definite-length block already asked for into the local file; its status.
int16_t scpiGetFileFromStream(const QString& localFile, int32_t timeoutMs);
QString scpiGetCurrentDirectory(int16_t& status);

// One catalog entry as scpiGetNextFile hands it out.
struct Entry {
    int16_t status = 1;
    bool directory = false;
    bool last = true;
    int16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    QString name;
};

// Catalog of a kind (1-4, 6); false in noEntries means entries follow.
void startFind(int16_t kind, int16_t& status, bool& noEntries);
Entry scpiGetNextFile();

// Is name in the catalog of a k-factor (2) or correction-set (6) kind: 1 yes, 0 no.
int16_t findIn(int16_t kind, int16_t& status, const QString& name);
void removeNamed(int16_t kind, int16_t& status, const QString& name);
void putList(int16_t kind, int16_t& status, const QString& localFile, const QString& name, int32_t timeoutMs);
void getList(int16_t kind, int16_t& status, const QString& name, const QString& localFile, int32_t timeoutMs);

}  // namespace ombrix
