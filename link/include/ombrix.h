#pragma once
// Ombrix: the instrument link library's exported functions.
// Statuses are ScpiStatus values written to *status: 0 success; 1 not connected, no link,
// or a failure of transport, time-out, block format or local file; 2 the instrument
// reported an error for a set command, an upload or a directory change.
// Texts come in as pointers to pointers to ANSI (Windows-1252) text (the host of
// scpiConnect and scpiStart as the pointer itself) and go out as new UTF-16 BSTRs owned
// by the caller, or null. Time-outs are milliseconds.
#include <cstdint>

#include "lumivo_export.h"

using BSTR = char16_t*;

// ---- library and connection ----
LUMIVO_EXPORT void VbLoad();
// mode 0: SCPI link plus an FTP file channel; mode 1: the SCPI link serves files too.
// Returns the "*IDN?" answer.
LUMIVO_EXPORT BSTR scpiConnect(int16_t* status, int16_t mode, const char* host, int16_t port, int32_t timeoutMs);
// 0 when connected, 1 otherwise.
LUMIVO_EXPORT int16_t scpiGetConnected();
// 0 while the instrument answers, else the failing status.
LUMIVO_EXPORT int16_t scpiCheckConnection();
LUMIVO_EXPORT void scpiDisconnect();

// ---- commands and queries ----
LUMIVO_EXPORT void scpiSend(int16_t* status, const char** command);
LUMIVO_EXPORT BSTR scpiSendCommand(int16_t* status, const char** command);
LUMIVO_EXPORT BSTR scpiSendRecvCommand(int16_t* status, const char** command, int32_t timeoutMs);
// Reads one definite-length block already requested (e.g. by scpiSend) into localFile: the
// instrument's screen picture, so a longer block is refused (status 1) and the whole block
// must come within three time-outs.
LUMIVO_EXPORT void scpiGetFileFromStream(int16_t* status, const char** localFile, int32_t timeoutMs);

// ---- instrument file system (file channel) ----
LUMIVO_EXPORT BSTR scpiGetCurrentDirectory(int16_t* status);
LUMIVO_EXPORT void scpiSetCurrentDirectory(int16_t* status, const char** directory);
LUMIVO_EXPORT void scpiCreateDirectory(int16_t* status, const char** directory);
LUMIVO_EXPORT void scpiRemoveDirectory(int16_t* status, const char** directory);
LUMIVO_EXPORT void scpiRename(int16_t* status, const char** oldName, const char** newName);
LUMIVO_EXPORT void scpiGetFile(int16_t* status, const char** instrumentFile, const char** localFile, int32_t timeoutMs);
LUMIVO_EXPORT void scpiPutFile(int16_t* status, const char** localFile, const char** instrumentFile, int32_t timeoutMs);
LUMIVO_EXPORT void scpiRemoveFile(int16_t* status, const char** file);
LUMIVO_EXPORT int16_t scpiFindFile(int16_t* status, const char** name, int16_t* directory);
LUMIVO_EXPORT void scpiStartFindAllFiles(int16_t* status, int16_t* noEntries, double* used, double* free);
LUMIVO_EXPORT BSTR scpiGetNextFile(int16_t* status, int16_t* directory, int16_t* last, int16_t* year, int16_t* month,
                                   int16_t* day, int16_t* hour, int16_t* minute, int16_t* second);

// ---- list downloads (name arguments marked unused are ignored) ----
LUMIVO_EXPORT void scpiGetAntennaListFile(int16_t* status, const char** unusedName, const char** localFile, int32_t timeoutMs);
LUMIVO_EXPORT void scpiGetKfactorTableFile(int16_t* status, const char** name, const char** localFile, int32_t timeoutMs);
LUMIVO_EXPORT void scpiGetMemoryListFile(int16_t* status, const char** unusedName, const char** localFile, int32_t timeoutMs);
LUMIVO_EXPORT void scpiGetSuppressListFile(int16_t* status, const char** unusedName, const char** localFile, int32_t timeoutMs);
LUMIVO_EXPORT void scpiGetCorrectionSetFile(int16_t* status, const char** name, const char** localFile, int32_t timeoutMs);
LUMIVO_EXPORT void scpiGetActiveDatasetFile(int16_t* status, const char** localFile, int32_t timeoutMs);

// ---- list uploads ----
LUMIVO_EXPORT void scpiPutAntennaListFile(int16_t* status, const char** localFile, const char** unusedName, int32_t timeoutMs);
LUMIVO_EXPORT void scpiPutKfactorTableFile(int16_t* status, const char** localFile, const char** name, int32_t timeoutMs);
LUMIVO_EXPORT void scpiPutMemoryListFile(int16_t* status, const char** localFile, const char** unusedName, int32_t timeoutMs);
LUMIVO_EXPORT void scpiPutSuppressListFile(int16_t* status, const char** localFile, const char** unusedName, int32_t timeoutMs);
LUMIVO_EXPORT void scpiPutCorrectionSetFile(int16_t* status, const char** localFile, const char** name, int32_t timeoutMs);
LUMIVO_EXPORT void scpiPutActiveDatasetFile(int16_t* status, const char** localFile, int32_t timeoutMs);
// Percentage of the last upload (100 after a complete one).
LUMIVO_EXPORT void scpiGetPutFileProgress(int16_t* status, int32_t* percentage);

// ---- named lists on the instrument ----
LUMIVO_EXPORT void scpiRemoveKfactorTableFile(int16_t* status, const char** name);
LUMIVO_EXPORT void scpiRemoveCorrectionSetFile(int16_t* status, const char** name);
LUMIVO_EXPORT int16_t scpiFindInKfactorTableFiles(int16_t* status, const char** name, int16_t* directory);
LUMIVO_EXPORT int16_t scpiFindInCorrectionSetFiles(int16_t* status, const char** name, int16_t* directory);

// ---- list catalogs; entries are read with scpiGetNextFile ----
LUMIVO_EXPORT void scpiStartFindAntennaListFiles(int16_t* status, int16_t* noEntries, double* used, double* free);
LUMIVO_EXPORT void scpiStartFindKfactorTableFiles(int16_t* status, int16_t* noEntries, double* used, double* free);
LUMIVO_EXPORT void scpiStartFindMemoryListFiles(int16_t* status, int16_t* noEntries, double* used, double* free);
LUMIVO_EXPORT void scpiStartFindSuppressListFiles(int16_t* status, int16_t* noEntries, double* used, double* free);
LUMIVO_EXPORT void scpiStartFindCorrectionSetFiles(int16_t* status, int16_t* noEntries, double* used, double* free);

// ---- start sequence over a plain line link ----
LUMIVO_EXPORT BSTR scpiStart(int16_t* status, const char* host, int16_t port, int32_t timeoutMs);
