// The exported functions of Ombrix: a thin layer over the one SCPI link of the process
// and its file channel. Every failure, exceptions included, ends as a status here.
#include "ombrix.h"

#include <utility>

#include "answer_line.h"
#include "ftp_channel.h"
#include "oleaut/bstr.h"
#include "plain_link.h"
#include "scpi_link.h"

namespace {

CScpi* gLink = nullptr;     // from the first scpiConnect to scpiDisconnect
CCom* gChannel = nullptr;   // gLink, or gFtp in connect mode 0
CFtp* gFtp = nullptr;

constexpr int32_t kCheckTimeoutMs = 3000;

// Runs body with *status set to 1 first; any exception leaves status 1 and the fallback.
template <class R, class Body>
R guarded(int16_t* status, R fallback, Body body) {
    if (!status) return fallback;
    *status = 1;
    try {
        return body();
    } catch (...) {
        *status = 1;
        return fallback;
    }
}

// Dereferences a text argument (a pointer to the caller's string pointer).
const char* text(const char** ref) { return ref ? *ref : nullptr; }

BSTR answerOf(const std::optional<std::string>& answer) {
    return answer ? ombrix::ansiToBstr(*answer) : nullptr;
}

void getList(int16_t* status, const char* command, const char* name, const char** localFile, int32_t timeoutMs) {
    guarded<int>(status, 0, [&] {
        if (gLink) gLink->GetListFile(*status, command, name, text(localFile), timeoutMs);
        return 0;
    });
}

void putList(int16_t* status, const char* command, const char** localFile, const char* name, int32_t timeoutMs) {
    guarded<int>(status, 0, [&] {
        if (gLink) gLink->SendBlock(*status, command, text(localFile), name, timeoutMs);
        return 0;
    });
}

void startCatalog(int16_t* status, const char* query, int16_t* noEntries, double* used, double* free) {
    guarded<int>(status, 0, [&] {
        if (gLink && noEntries && used && free) gLink->ReadCatalog(*status, query, {}, noEntries, used, free);
        return 0;
    });
}

int16_t findInCatalog(int16_t* status, const char* query, const char** name, int16_t* directory) {
    return guarded<int16_t>(status, 1, [&]() -> int16_t {
        if (!gLink || !directory) return 1;
        return gLink->FindInCatalog(*status, query, text(name), directory);
    });
}

// A name that must be given: null refuses the call.
template <class Fn>
void withName(int16_t* status, const char** name, Fn fn) {
    guarded<int>(status, 0, [&] {
        if (gLink && text(name)) fn(text(name));
        return 0;
    });
}

}  // namespace

LUMIVO_EXPORT void VbLoad() {}

LUMIVO_EXPORT BSTR scpiConnect(int16_t* status, int16_t mode, const char* host, int16_t port, int32_t timeoutMs) {
    return guarded<BSTR>(status, nullptr, [&]() -> BSTR {
        if (!gLink) gLink = new CScpi();
        // A second connection is refused until scpiDisconnect.
        if (gLink->IsConnected()) return nullptr;
        gLink->Connect(status, host, port, timeoutMs);
        if (*status != 0) return nullptr;
        auto answer = gLink->Query(*status, "*IDN?", timeoutMs);
        if (*status == 1) {
            gLink->CloseLink();
            return nullptr;
        }
        if (mode == 0) {
            if (!gFtp) gFtp = new CFtp();
            gChannel = gFtp;
            gFtp->Connect(status, host, port, timeoutMs);
        } else if (mode == 1) {
            gChannel = gLink;
        }
        return answerOf(answer);
    });
}

LUMIVO_EXPORT int16_t scpiGetConnected() {
    try {
        return gLink && gChannel && gLink->IsConnected() && gChannel->IsConnected() ? 0 : 1;
    } catch (...) {
        return 1;
    }
}

LUMIVO_EXPORT int16_t scpiCheckConnection() {
    try {
        if (!gLink || !gChannel) return 1;
        int16_t status = 1;
        gLink->Query(status, "*IDN?", kCheckTimeoutMs);
        if (status != 0) return status;
        oleaut::freeString(gChannel->GetCurrentDirectory(&status));
        return status;
    } catch (...) {
        return 1;
    }
}

LUMIVO_EXPORT void scpiDisconnect() {
    try {
        if (gFtp) gFtp->Close();
        delete gFtp;
        delete gLink;
    } catch (...) {
    }
    gFtp = nullptr;
    gLink = nullptr;
    gChannel = nullptr;
}

LUMIVO_EXPORT void scpiSend(int16_t* status, const char** command) {
    guarded<int>(status, 0, [&] {
        if (gLink && text(command)) gLink->SendLine(*status, text(command));
        return 0;
    });
}

LUMIVO_EXPORT BSTR scpiSendCommand(int16_t* status, const char** command) {
    return guarded<BSTR>(status, nullptr, [&]() -> BSTR {
        if (!gLink || !text(command)) return nullptr;
        return answerOf(gLink->Query(*status, text(command)));
    });
}

LUMIVO_EXPORT BSTR scpiSendRecvCommand(int16_t* status, const char** command, int32_t timeoutMs) {
    return guarded<BSTR>(status, nullptr, [&]() -> BSTR {
        if (!gLink || !text(command)) return nullptr;
        return answerOf(gLink->Query(*status, text(command), timeoutMs));
    });
}

LUMIVO_EXPORT void scpiGetFileFromStream(int16_t* status, const char** localFile, int32_t timeoutMs) {
    guarded<int>(status, 0, [&] {
        if (gLink) gLink->ReceiveBlock(*status, text(localFile), timeoutMs);
        return 0;
    });
}

// ---- file channel ----

LUMIVO_EXPORT BSTR scpiGetCurrentDirectory(int16_t* status) {
    return guarded<BSTR>(status, nullptr, [&]() -> BSTR {
        return gChannel ? gChannel->GetCurrentDirectory(status) : nullptr;
    });
}

LUMIVO_EXPORT void scpiSetCurrentDirectory(int16_t* status, const char** directory) {
    guarded<int>(status, 0, [&] {
        if (gChannel) gChannel->SetCurrentDirectory(status, text(directory));
        return 0;
    });
}

LUMIVO_EXPORT void scpiCreateDirectory(int16_t* status, const char** directory) {
    guarded<int>(status, 0, [&] {
        if (gChannel) gChannel->CreateDirectory(status, text(directory));
        return 0;
    });
}

LUMIVO_EXPORT void scpiRemoveDirectory(int16_t* status, const char** directory) {
    guarded<int>(status, 0, [&] {
        if (gChannel) gChannel->RemoveDirectory(status, text(directory));
        return 0;
    });
}

LUMIVO_EXPORT void scpiRename(int16_t* status, const char** oldName, const char** newName) {
    guarded<int>(status, 0, [&] {
        if (gChannel) gChannel->Rename(status, text(oldName), text(newName));
        return 0;
    });
}

LUMIVO_EXPORT void scpiGetFile(int16_t* status, const char** instrumentFile, const char** localFile,
                               int32_t timeoutMs) {
    guarded<int>(status, 0, [&] {
        if (gChannel) gChannel->GetFile(status, text(instrumentFile), text(localFile), timeoutMs);
        return 0;
    });
}

LUMIVO_EXPORT void scpiPutFile(int16_t* status, const char** localFile, const char** instrumentFile,
                               int32_t timeoutMs) {
    guarded<int>(status, 0, [&] {
        if (gChannel) gChannel->PutFile(status, text(localFile), text(instrumentFile), timeoutMs);
        return 0;
    });
}

LUMIVO_EXPORT void scpiRemoveFile(int16_t* status, const char** file) {
    guarded<int>(status, 0, [&] {
        if (gChannel) gChannel->RemoveFile(status, text(file));
        return 0;
    });
}

LUMIVO_EXPORT int16_t scpiFindFile(int16_t* status, const char** name, int16_t* directory) {
    return guarded<int16_t>(status, 1, [&]() -> int16_t {
        if (!gChannel || !directory) return 1;
        return gChannel->FindFile(status, text(name), directory);
    });
}

LUMIVO_EXPORT void scpiStartFindAllFiles(int16_t* status, int16_t* noEntries, double* used, double* free) {
    guarded<int>(status, 0, [&] {
        if (gChannel && noEntries && used && free) gChannel->StartFind(status, noEntries, used, free);
        return 0;
    });
}

LUMIVO_EXPORT BSTR scpiGetNextFile(int16_t* status, int16_t* directory, int16_t* last, int16_t* year,
                                   int16_t* month, int16_t* day, int16_t* hour, int16_t* minute, int16_t* second) {
    return guarded<BSTR>(status, nullptr, [&]() -> BSTR {
        if (!gChannel || !directory || !last || !year || !month || !day || !hour || !minute || !second)
            return nullptr;
        return gChannel->GetNextFile(status, directory, last, year, month, day, hour, minute, second);
    });
}

// ---- list downloads ----

LUMIVO_EXPORT void scpiGetAntennaListFile(int16_t* status, const char**, const char** localFile, int32_t timeoutMs) {
    getList(status, "ROUT:PATH:CONF?", nullptr, localFile, timeoutMs);
}

LUMIVO_EXPORT void scpiGetKfactorTableFile(int16_t* status, const char** name, const char** localFile,
                                           int32_t timeoutMs) {
    withName(status, name, [&](const char* n) { getList(status, "ROUT:PATH:KFAC:CONF?", n, localFile, timeoutMs); });
}

LUMIVO_EXPORT void scpiGetMemoryListFile(int16_t* status, const char**, const char** localFile, int32_t timeoutMs) {
    getList(status, "MEM:CONF?", nullptr, localFile, timeoutMs);
}

LUMIVO_EXPORT void scpiGetSuppressListFile(int16_t* status, const char**, const char** localFile, int32_t timeoutMs) {
    getList(status, "TRAC:SUPP:CONF?", nullptr, localFile, timeoutMs);
}

LUMIVO_EXPORT void scpiGetCorrectionSetFile(int16_t* status, const char** name, const char** localFile,
                                            int32_t timeoutMs) {
    withName(status, name, [&](const char* n) { getList(status, "SENS:CORR:ANT:CONF?", n, localFile, timeoutMs); });
}

LUMIVO_EXPORT void scpiGetActiveDatasetFile(int16_t* status, const char** localFile, int32_t timeoutMs) {
    getList(status, "SYST:SET?", nullptr, localFile, timeoutMs);
}

// ---- list uploads ----

LUMIVO_EXPORT void scpiPutAntennaListFile(int16_t* status, const char** localFile, const char**, int32_t timeoutMs) {
    putList(status, "ROUT:PATH:CONF", localFile, nullptr, timeoutMs);
}

LUMIVO_EXPORT void scpiPutKfactorTableFile(int16_t* status, const char** localFile, const char** name,
                                           int32_t timeoutMs) {
    withName(status, name, [&](const char* n) { putList(status, "ROUT:PATH:KFAC:CONF", localFile, n, timeoutMs); });
}

LUMIVO_EXPORT void scpiPutMemoryListFile(int16_t* status, const char** localFile, const char**, int32_t timeoutMs) {
    putList(status, "MEM:CONF", localFile, nullptr, timeoutMs);
}

LUMIVO_EXPORT void scpiPutSuppressListFile(int16_t* status, const char** localFile, const char**, int32_t timeoutMs) {
    // The instrument takes the long form here while its query is "TRAC:SUPP:CONF?".
    putList(status, "TRACE:SUPP:CONF", localFile, nullptr, timeoutMs);
}

LUMIVO_EXPORT void scpiPutCorrectionSetFile(int16_t* status, const char** localFile, const char** name,
                                            int32_t timeoutMs) {
    withName(status, name, [&](const char* n) { putList(status, "SENS:CORR:ANT:CONF", localFile, n, timeoutMs); });
}

LUMIVO_EXPORT void scpiPutActiveDatasetFile(int16_t* status, const char** localFile, int32_t timeoutMs) {
    putList(status, "SYST:SET", localFile, nullptr, timeoutMs);
}

LUMIVO_EXPORT void scpiGetPutFileProgress(int16_t* status, int32_t* percentage) {
    if (!percentage) return;
    if (gLink) {
        *percentage = ombrix::putFileProgress();
        if (status) *status = 0;
    } else {
        *percentage = 0;
    }
}

// ---- named lists ----

LUMIVO_EXPORT void scpiRemoveKfactorTableFile(int16_t* status, const char** name) {
    withName(status, name, [&](const char* n) {
        if (CScpi::acceptsName(n)) gLink->SetCommand(*status, std::string("ROUT:PATH:KFAC:DEL \"") + n + "\"");
    });
}

LUMIVO_EXPORT void scpiRemoveCorrectionSetFile(int16_t* status, const char** name) {
    withName(status, name, [&](const char* n) {
        if (CScpi::acceptsName(n)) gLink->SetCommand(*status, std::string("SENS:CORR:ANT:CONF:DEL \"") + n + "\"");
    });
}

LUMIVO_EXPORT int16_t scpiFindInKfactorTableFiles(int16_t* status, const char** name, int16_t* directory) {
    return findInCatalog(status, "ROUT:PATH:KFAC:CONF:CAT?", name, directory);
}

LUMIVO_EXPORT int16_t scpiFindInCorrectionSetFiles(int16_t* status, const char** name, int16_t* directory) {
    return findInCatalog(status, "SENS:CORR:ANT:CONF:CAT?", name, directory);
}

// ---- list catalogs ----

LUMIVO_EXPORT void scpiStartFindAntennaListFiles(int16_t* status, int16_t* noEntries, double* used, double* free) {
    startCatalog(status, "ROUT:PATH:CONF:CAT?", noEntries, used, free);
}

LUMIVO_EXPORT void scpiStartFindKfactorTableFiles(int16_t* status, int16_t* noEntries, double* used, double* free) {
    startCatalog(status, "ROUT:PATH:KFAC:CONF:CAT?", noEntries, used, free);
}

LUMIVO_EXPORT void scpiStartFindMemoryListFiles(int16_t* status, int16_t* noEntries, double* used, double* free) {
    startCatalog(status, "MEM:CONF:CAT?", noEntries, used, free);
}

LUMIVO_EXPORT void scpiStartFindSuppressListFiles(int16_t* status, int16_t* noEntries, double* used, double* free) {
    startCatalog(status, "TRAC:SUPP:CONF:CAT?", noEntries, used, free);
}

LUMIVO_EXPORT void scpiStartFindCorrectionSetFiles(int16_t* status, int16_t* noEntries, double* used, double* free) {
    startCatalog(status, "SENS:CORR:ANT:CONF:CAT?", noEntries, used, free);
}

// ---- start sequence ----

LUMIVO_EXPORT BSTR scpiStart(int16_t* status, const char* host, int16_t port, int32_t timeoutMs) {
    return guarded<BSTR>(status, nullptr, [&]() -> BSTR {
        return ombrix::runStartSequence(*status, host, port, timeoutMs);
    });
}
