#pragma once
// State the list editors share and hand to each other: the one changed flag, the kind of
// the open editor, the files the k-factor and correction set editors saved last, the
// instrument's limits read from the list library before each editor opens, and the memory
// the memory list editor hands to its entry dialog. The file the open editor was opened on
// is EditorFilePath (instrument/list_names.h).
#include <QString>

#include <array>
#include <cstdint>

// Set by every edit of the user; cleared after New, Open, a written Save and Load.
extern bool EditorDataChanged;

struct EditorKindType {
    int16_t Kind = 0;       // FileKind of the open editor
    QString Extension;      // the kind's extension, lower case (".memlst")
    int16_t MaxEntries = 0; // the kind table's most entries (99 for antenna lists), else 0
};
extern EditorKindType EditorKind;

extern QString NewKFactorFile;
extern QString NewCorrectionSetFile;

// The instrument's limits as the list library reports them; all zero before the first read.
struct ValueLimitsType {
    double MinFrequencyApplication = 0, MaxFrequencyApplication = 0;
    double MinAntennaConverterOffset = 0, MaxAntennaConverterOffset = 0;
    double MinKFactorLevel = 0, MaxKFactorLevel = 0;
    double MinSquelchLevel = 0, MaxSquelchLevel = 0;
    double MinDfSquelchLevel = 0, MaxDfSquelchLevel = 0;
    double MinDfMeasTimeInSec = 0, MaxDfMeasTimeInSec = 0;
    int16_t MinAntennaNr = 0, MaxAntennaNr = 0;
    int16_t MinAntennaCode = 0, MaxAntennaCode = 0;
    double MinNorthOffset = 0, MaxNorthOffset = 0;
    int16_t MinAntennaBitPattern = 0, MaxAntennaBitPattern = 0;
    int16_t MaxAntennasIncluded = 0;
    int16_t MinMemoryNr = 0, MaxMemoryNr = 0;
};
extern ValueLimitsType ValueLimits;

// Reads all 23 limits; the codes the exports write are not looked at.
void EdReadValueLimits();
// Makes the kind current (ModFileInit) and fills EditorKind.
void EdSetEditorKind(int16_t kind);

// One memory of a memory list.
struct MemoryItemType {
    bool Used = false;
    int16_t ItemNumber = 0;
    double Frequency = 0;
    int16_t Demodulation = 0;
    int16_t Bandwidth = 0;
    double SquelchLevel = 0;
    int16_t SquelchOn = 0;
    int16_t AntennaNumber = 0;
    int16_t Attenuator = 0;
    int16_t Afc = 0;
    QString Description;
    int16_t Suppressed = 0;  // 0 suppressed, 1 active
    int16_t DfSquelch = 0;   // 0 off, 1 gate, 2 normal
    double DfSquelchLevel = 0;
    double DfMeasTime = 0;
    int16_t FrequencySpan = 0;
    int16_t DfStep = 0;
    int32_t DfBandwidth = 0;  // the list library's first reserved field
    int32_t Reserved2 = 0;
    int32_t Reserved3 = 0;

    bool operator==(const MemoryItemType&) const = default;
};
// The memory the memory list editor and its entry dialog exchange.
extern MemoryItemType MemoryItemEdit;
