#pragma once
// The current file kind: ModelInfo holds the current kind, its mask and text ids (from the
// kind table, shell/list_kinds.h), and the PC and instrument folder of every kind. ModFileInit(kind) makes a kind
// current before a file window or editor opens; the listings test files against
// ModelInfo.KindMask with ModFileMatchesKinds.
#include "shell/list_kinds.h"

#include <QString>

#include <array>
#include <cstdint>

class FileWindowEntries;

struct ModelInfoType {
    FileKind Kind = 0;
    int32_t KindMask = 0;
    std::array<QString, kFileKindSlots> PcPath;     // indexed by FileKind, the lists' used
    std::array<QString, kFileKindSlots> InstrPath;  // indexed by FileKind, the lists' used
    uint32_t TipEdit = 0;
    uint32_t TipSelectAll = 0;
    uint32_t TipDownload = 0;
    uint32_t TipUpload = 0;
    uint32_t TipNew = 0;
    uint32_t WindowCaption = 0;
    uint32_t Noun = 0;
    uint32_t OnInstrument = 0;
    uint32_t OnPc = 0;
    uint32_t SelectAll = 0;
    uint32_t NameLabel = 0;
};
extern ModelInfoType ModelInfo;

// 2 to the power of the kind; 0 for anything outside 1..6.
int32_t ModKindMask(FileKind kind);
void ModFileInit(FileKind kind);
// ".ANTLST" .. ".BIN" for kinds 1-4 and 6; empty for every other kind.
QString ModGetExtension(FileKind kind);
bool ModFileMatchesKinds(const QString& path, int32_t kindMask);
void ModReadFolders(const QString& settingsFile);
void ModWriteFolders(const QString& settingsFile);
QString ModNumberToText(const double& value, const bool& localeFlag);
// Room for the number text of any finite value.
inline constexpr int kModNumberChars = 32;
// ModNumberToText(value, false) of a finite value written at out; returns its end.
char* ModNumberChars(char* out, double value);
bool ModIsCsvKind();

// What this subsystem hands the shell at start-up: file windows and the folder keys of the
// settings file.
FileWindowEntries& modEntryPoints();
