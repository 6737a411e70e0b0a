#pragma once
// CScpi: the SCPI link to the instrument over one TCP socket. Commands are lines ended by
// LF; queries carry the error query with them; set commands are followed by
// "SYST:ERR:CODE?". It also serves the file-system exports as a CCom file channel
// (directories, catalogs, files moved as definite-length blocks).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "com_channel.h"
#include "file_props.h"
#include "line_link.h"
#include "local_file.h"

namespace ombrix {
// Percentage of the running or last upload; read by scpiGetPutFileProgress.
int32_t putFileProgress();
}  // namespace ombrix

class CScpi : public CCom {
public:
    CScpi() = default;
    virtual ~CScpi() = default;

    // CCom
    void Connect(ScpiStatus* status, const char* host, int16_t port, int32_t timeoutMs) override;
    bool IsConnected() override { return link_.connected(); }
    BSTR GetCurrentDirectory(ScpiStatus* status) override;
    void SetCurrentDirectory(ScpiStatus* status, const char* directory) override;
    void CreateDirectory(ScpiStatus* status, const char* directory) override;
    void RemoveDirectory(ScpiStatus* status, const char* directory) override;
    void Rename(ScpiStatus* status, const char* oldName, const char* newName) override;
    void GetFile(ScpiStatus* status, const char* instrumentFile, const char* localFile, int32_t timeoutMs) override;
    void PutFile(ScpiStatus* status, const char* localFile, const char* instrumentFile, int32_t timeoutMs) override;
    void RemoveFile(ScpiStatus* status, const char* file) override;
    int16_t FindFile(ScpiStatus* status, const char* name, int16_t* directory) override;
    void StartFind(ScpiStatus* status, int16_t* noEntries, double* used, double* free) override;
    BSTR GetNextFile(ScpiStatus* status, int16_t* directory, int16_t* last, int16_t* year, int16_t* month,
                     int16_t* day, int16_t* hour, int16_t* minute, int16_t* second) override;

    // Line level.
    // Sends a command line; what arrived unasked before it is dropped first, so that each
    // answer stays with its command.
    void SendLine(ScpiStatus& status, std::string_view command, std::string_view suffix = {}) {
        link_.dropUnasked();
        link_.sendLine(status, command, suffix);
    }
    // One answer line without CR and LF. With the query flag the line is "answer;code" and
    // only the answer is returned; an empty line or one of 1024 bytes or more fails, and so
    // does a line not complete within three time-outs.
    std::optional<std::string> ReceiveLine(ScpiStatus& status, int32_t timeoutMs, bool query);
    // command + ";*WAI;:SYST:ERR:CODE?", then the answer; a failure leaves the link not connected.
    std::optional<std::string> Query(ScpiStatus& status, std::string_view command, int32_t timeoutMs);
    std::optional<std::string> Query(ScpiStatus& status, std::string_view command) {
        return Query(status, command, link_.timeout());
    }
    // Sends "SYST:ERR:CODE?" and reads the code: status 0 for code 0, 2 for another code,
    // 1 when the exchange failed (see ReadErrorCode).
    int32_t CheckError(ScpiStatus& status);
    // The answer line of an error query already sent, as CheckError rates it. An answer that
    // does not come in time may still come later and would be taken for the next command's,
    // so that drops the link; an answer that is no number is a failed exchange too.
    int32_t ReadErrorCode(ScpiStatus& status, int32_t timeoutMs);
    // Sends a set command and checks the error code: 0, 1 (not sent) or 2 (instrument error).
    void SetCommand(ScpiStatus& status, std::string_view command);
    void CloseLink() { link_.close(); }

    // Blocks. ReceiveBlock reads one block already requested (the screen picture) into
    // localFile: a length beyond the largest screen is refused at once, and besides the
    // time-out of each gap the whole block has a deadline of three time-outs.
    void ReceiveBlock(ScpiStatus& status, const char* localFile, int32_t timeoutMs);
    // name may be null (no quoted name behind the command). A list longer than the largest
    // list is refused, and the list must arrive within three time-outs.
    void GetListFile(ScpiStatus& status, std::string_view command, const char* name, const char* localFile,
                     int32_t timeoutMs);
    // The answer to the error query behind the block is an answer line like any other: it
    // must be complete within three time-outs.
    void SendBlock(ScpiStatus& status, std::string_view command, const char* localFile, const char* name,
                   int32_t timeoutMs);

    // Catalogs. directoryQuery may be empty.
    void ReadCatalog(ScpiStatus& status, std::string_view filesQuery, std::string_view directoryQuery,
                     int16_t* noEntries, double* used, double* free);
    // Case-insensitive search of a list catalog for name (with its suffix).
    int16_t FindInCatalog(ScpiStatus& status, std::string_view catalogQuery, const char* name, int16_t* directory);

    // A name or folder put inside the quotes of a command; refused names send nothing.
    static bool acceptsName(const char* name);

    // What a block holds decides its largest length and its deadline.
    enum class BlockKind { Screen, List, File };

private:
    void ReceiveBlockInto(ScpiStatus& status, ombrix::LocalFileWriter* file, int32_t timeoutMs, BlockKind kind);
    void FetchBlock(ScpiStatus& status, std::string_view command, const char* name, const char* localFile,
                    int32_t timeoutMs, BlockKind kind);
    // Reads an answer line with CR and LF kept; status 3 when 1024 bytes were read.
    std::optional<std::string> ReceiveRawLine(ScpiStatus& status, int32_t timeoutMs,
                                              ombrix::LineLink::Deadline deadline);
    // Collects a catalog answer over as many lines as it spans, within three time-outs for
    // the whole answer; status of the last read.
    std::string ReceiveCatalogText(ScpiStatus& status);
    int16_t SearchEntries(ScpiStatus& status, const char* name, int16_t* directory);

    ombrix::LineLink link_;
    CFilePropsList entries_;
    int32_t nextEntry_ = 1;
};
