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

// Created by the first scpiConnect and kept across failed attempts, so later calls reuse the same
// CScpi. scpiDisconnect deletes it and sets it back to null.
CScpi* gLink = nullptr;     // from the first scpiConnect to scpiDisconnect
// Only an alias of gLink or gFtp, never deleted through this pointer. A mode other than 0 or 1
// leaves it as it was, which is null after scpiDisconnect.
CCom* gChannel = nullptr;   // gLink, or gFtp in connect mode 0
CFtp* gFtp = nullptr;

// Time-out of the *IDN? query in scpiCheckConnection, independent of the time-out given at
// connect.
constexpr int32_t kCheckTimeoutMs = 3000;

// Runs body with *status set to 1 first; any exception leaves status 1 and the fallback.
template <class R, class Body>
R guarded(int16_t* status, R fallback, Body body) {
    // A null status pointer skips the body entirely, so every guarded export with a null status
    // does nothing and returns its fallback.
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
const char* textOf(const char** ref) { return ref ? *ref : nullptr; }

// An empty optional, meaning no answer, gives a null BSTR; any answer string, even an empty one,
// is converted.
BSTR answerOf(const std::optional<std::string>& answer) {
    return answer ? ombrix::ansiToBstr(*answer) : nullptr;
}

// The SCPI commands of each list kind; a named kind carries the list's name in quotes.
enum class ListKind { Antenna, KfactorTable, Memory, Suppress, CorrectionSet, ActiveDataset };

// One row per ListKind. The get and put commands are sent with a local file, the catalog and
// remove commands with a name.
struct ListCommands {
    const char* get;
    const char* put;
    const char* catalog;  // null: no catalog
    const char* remove;   // null: cannot be deleted
    bool named;
};

// Indexed by the numeric value of ListKind, so the rows must stay in the enum's order. A new kind
// needs its row at the same position.
constexpr ListCommands kListCommands[] = {
    {"ROUT:PATH:CONF?", "ROUT:PATH:CONF", "ROUT:PATH:CONF:CAT?", nullptr, false},
    {"ROUT:PATH:KFAC:CONF?", "ROUT:PATH:KFAC:CONF", "ROUT:PATH:KFAC:CONF:CAT?", "ROUT:PATH:KFAC:DEL", true},
    {"MEM:CONF?", "MEM:CONF", "MEM:CONF:CAT?", nullptr, false},
    // The instrument takes the long form for writing while its query is "TRAC:SUPP:CONF?".
    {"TRAC:SUPP:CONF?", "TRACE:SUPP:CONF", "TRAC:SUPP:CONF:CAT?", nullptr, false},
    {"SENS:CORR:ANT:CONF?", "SENS:CORR:ANT:CONF", "SENS:CORR:ANT:CONF:CAT?", "SENS:CORR:ANT:CONF:DEL", true},
    {"SYST:SET?", "SYST:SET", nullptr, nullptr, false},
};

// No range check: kind must be one of the six enumerators.
const ListCommands& commandsOf(ListKind kind) { return kListCommands[size_t(kind)]; }

// Runs fn with the list's name: the caller's for a named kind (null refuses the call), none
// otherwise (the name argument of the single lists is not used).
template <class Fn>
void withListName(int16_t* status, ListKind kind, const char** name, Fn fn) {
    guarded<int>(status, 0, [&] {
        // For a named kind, a null name pointer yields a null n. The condition below then skips
        // fn, and status stays 1.
        const char* n = commandsOf(kind).named ? textOf(name) : nullptr;
        // Without a link nothing is sent and status stays 1 from guarded.
        if (gLink && (n || !commandsOf(kind).named)) fn(n);
        return 0;
    });
}

void getList(int16_t* status, ListKind kind, const char** name, const char** localFile, int32_t timeoutMs) {
    withListName(status, kind, name, [&](const char* n) {
        // CScpi methods take status by reference, while the file-channel methods take the pointer.
        gLink->GetListFile(*status, commandsOf(kind).get, n, textOf(localFile), timeoutMs);
    });
}

void putList(int16_t* status, ListKind kind, const char** localFile, const char** name, int32_t timeoutMs) {
    withListName(status, kind, name, [&](const char* n) {
        gLink->SendBlock(*status, commandsOf(kind).put, textOf(localFile), n, timeoutMs);
    });
}

void removeList(int16_t* status, ListKind kind, const char** name) {
    withListName(status, kind, name, [&](const char* n) {
        // Only KfactorTable and CorrectionSet reach here, and both rows have a remove command. For
        // example, name K1 sends ROUT:PATH:KFAC:DEL "K1". A name refused by acceptsName sends
        // nothing and leaves status 1.
        if (CScpi::acceptsName(n)) gLink->SetCommand(*status, std::string(commandsOf(kind).remove) + " \"" + n + "\"");
    });
}

void startCatalog(int16_t* status, ListKind kind, int16_t* noEntries, double* used, double* free) {
    // The caller must supply all three outputs; a null output leaves status 1. Only the five kinds
    // with a catalog command call this.
    guarded<int>(status, 0, [&] {
        if (gLink && noEntries && used && free)
            gLink->ReadCatalog(*status, commandsOf(kind).catalog, {}, noEntries, used, free);
        return 0;
    });
}

int16_t findInCatalog(int16_t* status, ListKind kind, const char** name, int16_t* directory) {
    return guarded<int16_t>(status, 1, [&]() -> int16_t {
        // Returns 1, the same value as guarded's fallback, when there is no link or no place for
        // the directory flag.
        if (!gLink || !directory) return 1;
        return gLink->FindInCatalog(*status, commandsOf(kind).catalog, textOf(name), directory);
    });
}

}  // namespace

LUMIVO_EXPORT void VbLoad() {}

// Connects the SCPI link, identifies the instrument, then picks the file channel by mode. The
// *IDN? answer is the return value.
LUMIVO_EXPORT BSTR scpiConnect(int16_t* status, int16_t mode, const char* host, int16_t port, int32_t timeoutMs) {
    return guarded<BSTR>(status, nullptr, [&]() -> BSTR {
        if (!gLink) gLink = new CScpi();
        // A second connection is refused until scpiDisconnect.
        if (gLink->IsConnected()) return nullptr;
        gLink->Connect(status, host, port, timeoutMs);
        // A failed connection leaves the status Connect set, and the channel is not changed.
        if (*status != 0) return nullptr;
        auto answer = gLink->Query(*status, "*IDN?", timeoutMs);
        // Only status 1 counts as a failed identify query; any other value continues to the
        // channel setup.
        if (*status == 1) {
            // The link is closed so the next scpiConnect starts from a closed socket instead of
            // being refused above.
            gLink->CloseLink();
            return nullptr;
        }
        // Mode 0 uses FTP for files. The FTP connect then sets *status, and the answer below is
        // returned even if that connect fails.
        if (mode == 0) {
            if (!gFtp) gFtp = new CFtp();
            gChannel = gFtp;
            // The port is passed on, but CFtp ignores it and connects to ombrix::ftpPort().
            gFtp->Connect(status, host, port, timeoutMs);
        } else if (mode == 1) {
            // Mode 1 carries files over the SCPI link itself, so both globals point to the same
            // object.
            gChannel = gLink;
        }
        return answerOf(answer);
    });
}

// Returns 0 only when both the link and the channel report connected. Nothing is sent; it checks
// state only.
LUMIVO_EXPORT int16_t scpiGetConnected() {
    try {
        return gLink && gChannel && gLink->IsConnected() && gChannel->IsConnected() ? 0 : 1;
    } catch (...) {
        return 1;
    }
}

// Makes a real round trip on both paths: an identify query, then a current-directory request on
// the file channel. Returns the first non-zero status.
LUMIVO_EXPORT int16_t scpiCheckConnection() {
    try {
        if (!gLink || !gChannel) return 1;
        int16_t status = 1;
        gLink->Query(status, "*IDN?", kCheckTimeoutMs);
        if (status != 0) return status;
        // Only the status matters here; the returned directory string is freed at once.
        oleaut::freeString(gChannel->GetCurrentDirectory(&status));
        return status;
    } catch (...) {
        return 1;
    }
}

// Closes FTP before its object is deleted. The globals are reset even if that throws, so the next
// scpiConnect starts fresh.
LUMIVO_EXPORT void scpiDisconnect() {
    try {
        if (gFtp) gFtp->Close();
        delete gFtp;
        // gChannel is not deleted because it always aliases gFtp or gLink.
        delete gLink;
    } catch (...) {
    }
    gFtp = nullptr;
    gLink = nullptr;
    gChannel = nullptr;
}

LUMIVO_EXPORT void scpiSend(int16_t* status, const char** command) {
    guarded<int>(status, 0, [&] {
        // Sends the line without reading any answer. A null command leaves status 1.
        if (gLink && textOf(command)) gLink->SendLine(*status, textOf(command));
        return 0;
    });
}

LUMIVO_EXPORT BSTR scpiSendCommand(int16_t* status, const char** command) {
    return guarded<BSTR>(status, nullptr, [&]() -> BSTR {
        if (!gLink || !textOf(command)) return nullptr;
        // No time-out argument, so Query's own default applies, unlike scpiSendRecvCommand.
        return answerOf(gLink->Query(*status, textOf(command)));
    });
}

LUMIVO_EXPORT BSTR scpiSendRecvCommand(int16_t* status, const char** command, int32_t timeoutMs) {
    return guarded<BSTR>(status, nullptr, [&]() -> BSTR {
        if (!gLink || !textOf(command)) return nullptr;
        return answerOf(gLink->Query(*status, textOf(command), timeoutMs));
    });
}

LUMIVO_EXPORT void scpiGetFileFromStream(int16_t* status, const char** localFile, int32_t timeoutMs) {
    guarded<int>(status, 0, [&] {
        // A null localFile is passed on as it is; this layer does no check.
        if (gLink) gLink->ReceiveBlock(*status, textOf(localFile), timeoutMs);
        return 0;
    });
}

// ---- file channel ----

LUMIVO_EXPORT BSTR scpiGetCurrentDirectory(int16_t* status) {
    return guarded<BSTR>(status, nullptr, [&]() -> BSTR {
        // Routed to whichever channel the last successful scpiConnect chose.
        return gChannel ? gChannel->GetCurrentDirectory(status) : nullptr;
    });
}

LUMIVO_EXPORT void scpiSetCurrentDirectory(int16_t* status, const char** directory) {
    guarded<int>(status, 0, [&] {
        // A null directory text is passed on; the channel decides what to do with it.
        if (gChannel) gChannel->SetCurrentDirectory(status, textOf(directory));
        return 0;
    });
}

LUMIVO_EXPORT void scpiCreateDirectory(int16_t* status, const char** directory) {
    guarded<int>(status, 0, [&] {
        if (gChannel) gChannel->CreateDirectory(status, textOf(directory));
        return 0;
    });
}

LUMIVO_EXPORT void scpiRemoveDirectory(int16_t* status, const char** directory) {
    guarded<int>(status, 0, [&] {
        if (gChannel) gChannel->RemoveDirectory(status, textOf(directory));
        return 0;
    });
}

LUMIVO_EXPORT void scpiRename(int16_t* status, const char** oldName, const char** newName) {
    guarded<int>(status, 0, [&] {
        if (gChannel) gChannel->Rename(status, textOf(oldName), textOf(newName));
        return 0;
    });
}

LUMIVO_EXPORT void scpiGetFile(int16_t* status, const char** instrumentFile, const char** localFile,
                               int32_t timeoutMs) {
    guarded<int>(status, 0, [&] {
        if (gChannel) gChannel->GetFile(status, textOf(instrumentFile), textOf(localFile), timeoutMs);
        return 0;
    });
}

LUMIVO_EXPORT void scpiPutFile(int16_t* status, const char** localFile, const char** instrumentFile,
                               int32_t timeoutMs) {
    guarded<int>(status, 0, [&] {
        if (gChannel) gChannel->PutFile(status, textOf(localFile), textOf(instrumentFile), timeoutMs);
        return 0;
    });
}

LUMIVO_EXPORT void scpiRemoveFile(int16_t* status, const char** file) {
    guarded<int>(status, 0, [&] {
        if (gChannel) gChannel->RemoveFile(status, textOf(file));
        return 0;
    });
}

LUMIVO_EXPORT int16_t scpiFindFile(int16_t* status, const char** name, int16_t* directory) {
    return guarded<int16_t>(status, 1, [&]() -> int16_t {
        if (!gChannel || !directory) return 1;
        // The return value is the channel's; without a channel or directory pointer it is 1.
        return gChannel->FindFile(status, textOf(name), directory);
    });
}

LUMIVO_EXPORT void scpiStartFindAllFiles(int16_t* status, int16_t* noEntries, double* used, double* free) {
    guarded<int>(status, 0, [&] {
        // Starts the listing that scpiGetNextFile then walks one entry per call.
        if (gChannel && noEntries && used && free) gChannel->StartFind(status, noEntries, used, free);
        return 0;
    });
}

LUMIVO_EXPORT BSTR scpiGetNextFile(int16_t* status, int16_t* directory, int16_t* last, int16_t* year,
                                   int16_t* month, int16_t* day, int16_t* hour, int16_t* minute, int16_t* second) {
    return guarded<BSTR>(status, nullptr, [&]() -> BSTR {
        // Every output pointer is required; if one is missing the call returns null with status 1.
        if (!gChannel || !directory || !last || !year || !month || !day || !hour || !minute || !second)
            return nullptr;
        return gChannel->GetNextFile(status, directory, last, year, month, day, hour, minute, second);
    });
}

// ---- list downloads ----

LUMIVO_EXPORT void scpiGetAntennaListFile(int16_t* status, const char** name, const char** localFile, int32_t timeoutMs) {
    getList(status, ListKind::Antenna, name, localFile, timeoutMs);
}

LUMIVO_EXPORT void scpiGetKfactorTableFile(int16_t* status, const char** name, const char** localFile,
                                           int32_t timeoutMs) {
    getList(status, ListKind::KfactorTable, name, localFile, timeoutMs);
}

LUMIVO_EXPORT void scpiGetMemoryListFile(int16_t* status, const char** name, const char** localFile, int32_t timeoutMs) {
    getList(status, ListKind::Memory, name, localFile, timeoutMs);
}

LUMIVO_EXPORT void scpiGetSuppressListFile(int16_t* status, const char** name, const char** localFile, int32_t timeoutMs) {
    getList(status, ListKind::Suppress, name, localFile, timeoutMs);
}

LUMIVO_EXPORT void scpiGetCorrectionSetFile(int16_t* status, const char** name, const char** localFile,
                                            int32_t timeoutMs) {
    getList(status, ListKind::CorrectionSet, name, localFile, timeoutMs);
}

LUMIVO_EXPORT void scpiGetActiveDatasetFile(int16_t* status, const char** localFile, int32_t timeoutMs) {
    // The active dataset has no name, so null is passed for it.
    getList(status, ListKind::ActiveDataset, nullptr, localFile, timeoutMs);
}

// ---- list uploads ----

LUMIVO_EXPORT void scpiPutAntennaListFile(int16_t* status, const char** localFile, const char** name, int32_t timeoutMs) {
    putList(status, ListKind::Antenna, localFile, name, timeoutMs);
}

LUMIVO_EXPORT void scpiPutKfactorTableFile(int16_t* status, const char** localFile, const char** name,
                                           int32_t timeoutMs) {
    putList(status, ListKind::KfactorTable, localFile, name, timeoutMs);
}

LUMIVO_EXPORT void scpiPutMemoryListFile(int16_t* status, const char** localFile, const char** name, int32_t timeoutMs) {
    putList(status, ListKind::Memory, localFile, name, timeoutMs);
}

LUMIVO_EXPORT void scpiPutSuppressListFile(int16_t* status, const char** localFile, const char** name, int32_t timeoutMs) {
    putList(status, ListKind::Suppress, localFile, name, timeoutMs);
}

LUMIVO_EXPORT void scpiPutCorrectionSetFile(int16_t* status, const char** localFile, const char** name,
                                            int32_t timeoutMs) {
    putList(status, ListKind::CorrectionSet, localFile, name, timeoutMs);
}

LUMIVO_EXPORT void scpiPutActiveDatasetFile(int16_t* status, const char** localFile, int32_t timeoutMs) {
    putList(status, ListKind::ActiveDataset, localFile, nullptr, timeoutMs);
}

// Not guarded: status is never set to 1 first and is left unchanged when there is no link. A null
// percentage returns at once.
LUMIVO_EXPORT void scpiGetPutFileProgress(int16_t* status, int32_t* percentage) {
    if (!percentage) return;
    if (gLink) {
        *percentage = ombrix::putFileProgress();
        // Set to 0 only when a link exists; the progress value itself is not checked.
        if (status) *status = 0;
    } else {
        *percentage = 0;
    }
}

// ---- named lists ----

LUMIVO_EXPORT void scpiRemoveKfactorTableFile(int16_t* status, const char** name) {
    // Deletes the named table on the instrument through the DEL command in its row.
    removeList(status, ListKind::KfactorTable, name);
}

LUMIVO_EXPORT void scpiRemoveCorrectionSetFile(int16_t* status, const char** name) {
    removeList(status, ListKind::CorrectionSet, name);
}

LUMIVO_EXPORT int16_t scpiFindInKfactorTableFiles(int16_t* status, const char** name, int16_t* directory) {
    return findInCatalog(status, ListKind::KfactorTable, name, directory);
}

LUMIVO_EXPORT int16_t scpiFindInCorrectionSetFiles(int16_t* status, const char** name, int16_t* directory) {
    return findInCatalog(status, ListKind::CorrectionSet, name, directory);
}

// ---- list catalogs ----

LUMIVO_EXPORT void scpiStartFindAntennaListFiles(int16_t* status, int16_t* noEntries, double* used, double* free) {
    startCatalog(status, ListKind::Antenna, noEntries, used, free);
}

LUMIVO_EXPORT void scpiStartFindKfactorTableFiles(int16_t* status, int16_t* noEntries, double* used, double* free) {
    startCatalog(status, ListKind::KfactorTable, noEntries, used, free);
}

LUMIVO_EXPORT void scpiStartFindMemoryListFiles(int16_t* status, int16_t* noEntries, double* used, double* free) {
    startCatalog(status, ListKind::Memory, noEntries, used, free);
}

LUMIVO_EXPORT void scpiStartFindSuppressListFiles(int16_t* status, int16_t* noEntries, double* used, double* free) {
    startCatalog(status, ListKind::Suppress, noEntries, used, free);
}

LUMIVO_EXPORT void scpiStartFindCorrectionSetFiles(int16_t* status, int16_t* noEntries, double* used, double* free) {
    startCatalog(status, ListKind::CorrectionSet, noEntries, used, free);
}

// ---- start sequence ----

LUMIVO_EXPORT BSTR scpiStart(int16_t* status, const char* host, int16_t port, int32_t timeoutMs) {
    return guarded<BSTR>(status, nullptr, [&]() -> BSTR {
        // The start sequence gets status by reference and does its own connecting with the given
        // host, port and time-out.
        return ombrix::runStartSequence(*status, host, port, timeoutMs);
    });
}
