#pragma once
// The file channel interface: the SCPI link and the FTP channel both serve the
// file-system exports through it. Statuses are ScpiStatus values written through the
// first argument; texts are NUL-terminated ANSI; text results are new UTF-16 BSTRs.
#include <cstdint>

using BSTR = char16_t*;
using ScpiStatus = int16_t;

class CCom {
public:
    virtual void Connect(ScpiStatus* status, const char* host, int16_t port, int32_t timeoutMs) = 0;
    virtual bool IsConnected() = 0;
    virtual BSTR GetCurrentDirectory(ScpiStatus* status) = 0;
    virtual void SetCurrentDirectory(ScpiStatus* status, const char* directory) = 0;
    virtual void CreateDirectory(ScpiStatus* status, const char* directory) = 0;
    virtual void RemoveDirectory(ScpiStatus* status, const char* directory) = 0;
    virtual void Rename(ScpiStatus* status, const char* oldName, const char* newName) = 0;
    virtual void GetFile(ScpiStatus* status, const char* instrumentFile, const char* localFile, int32_t timeoutMs) = 0;
    virtual void PutFile(ScpiStatus* status, const char* localFile, const char* instrumentFile, int32_t timeoutMs) = 0;
    virtual void RemoveFile(ScpiStatus* status, const char* file) = 0;
    virtual int16_t FindFile(ScpiStatus* status, const char* name, int16_t* directory) = 0;
    virtual void StartFind(ScpiStatus* status, int16_t* noEntries, double* used, double* free) = 0;
    virtual BSTR GetNextFile(ScpiStatus* status, int16_t* directory, int16_t* last, int16_t* year, int16_t* month,
                             int16_t* day, int16_t* hour, int16_t* minute, int16_t* second) = 0;

protected:
    // Owners destroy channels through their concrete class.
    ~CCom() = default;
};
