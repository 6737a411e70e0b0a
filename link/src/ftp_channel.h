#pragma once
// CFtp: the file channel over the instrument's FTP server, selected by connect mode 0.
// Anonymous login on the FTP port, active mode, binary transfers.
#include <cstdint>
#include <vector>

#include "com_channel.h"
#include "ftp/ftp_session.h"

namespace ombrix {
// The port CFtp connects to: 21 unless a test serves FTP elsewhere.
void setFtpPort(uint16_t port);
uint16_t ftpPort();
}  // namespace ombrix

class CFtp : public CCom {
public:
    CFtp() = default;
    virtual ~CFtp() = default;

    // The port argument is not used: the server listens on the FTP port.
    void Connect(ScpiStatus* status, const char* host, int16_t port, int32_t timeoutMs) override;
    bool IsConnected() override { return connected_; }
    BSTR GetCurrentDirectory(ScpiStatus* status) override;
    void SetCurrentDirectory(ScpiStatus* status, const char* directory) override;
    void CreateDirectory(ScpiStatus* status, const char* directory) override;
    void RemoveDirectory(ScpiStatus* status, const char* directory) override;
    void Rename(ScpiStatus* status, const char* oldName, const char* newName) override;
    void GetFile(ScpiStatus* status, const char* instrumentFile, const char* localFile, int32_t timeoutMs) override;
    void PutFile(ScpiStatus* status, const char* localFile, const char* instrumentFile, int32_t timeoutMs) override;
    void RemoveFile(ScpiStatus* status, const char* file) override;
    // Exact comparison of names, letter case included.
    int16_t FindFile(ScpiStatus* status, const char* name, int16_t* directory) override;
    void StartFind(ScpiStatus* status, int16_t* noEntries, double* used, double* free) override;
    BSTR GetNextFile(ScpiStatus* status, int16_t* directory, int16_t* last, int16_t* year, int16_t* month,
                     int16_t* day, int16_t* hour, int16_t* minute, int16_t* second) override;

    void Close();

private:
    ftp::Session session_;
    std::vector<ftp::Entry> listing_;
    size_t next_ = 0;
    bool connected_ = false;
};
