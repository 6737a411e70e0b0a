/*
 * Declares the library's C-callable surface: limit queries and setting checks, four
 * index-addressed list families (memory, suppress, antenna, k-factor), a correction-set family and
 * a level-unit conversion. In the antenna family, whose code is shown, setters only fill one
 * process-wide staging record, AntennaSetData stores that record at an index, and getters read
 * rows by index, some copying the row back into the staging record. The memory and suppress
 * families are declared with the same shape: index-free setters, a SetData and GetData taking an
 * index, and getters taking one. Calls that share a staging record share it across the whole
 * process, so a sequence of setters and one SetData must not interleave with another caller's.
 */
#pragma once
// Dorvane: the instrument list library's exported functions.
// Codes are ListApiError values written to *err; texts come in as pointers to
// pointers to ANSI (Windows-1252) text and go out as new UTF-16 BSTRs owned by the caller.
#include <cstdint>

#include "lumivo_export.h"

using BSTR = char16_t*;

// ---- frame, limits and checks ----
LUMIVO_EXPORT void VbLoad();
// Returns the text kept by the frame's setLastExceptionText. A failure no handler takes, or any
// load or save failure, replaces that text. Handler codes without keepText, such as the antenna
// store codes 13 to 20, leave the earlier text in place.
LUMIVO_EXPORT BSTR GetExceptionStringQV(int16_t* err);
LUMIVO_EXPORT BSTR GetQvFwVersion(int16_t* err);
// These checks return their result directly and take no err argument, unlike the getters below.
LUMIVO_EXPORT int16_t CheckBandwidthAndDemodulation(int16_t bandwidth, int16_t demodulation);
LUMIVO_EXPORT int16_t CheckAutoFreqControlAndDemodulation(int16_t afc, int16_t demodulation);
LUMIVO_EXPORT int16_t CheckIfPanSpanAndIfPanStep(int16_t span, int16_t step);
// Each limit getter writes its value through the last pointer and its status through err.
LUMIVO_EXPORT void GetMinFrequencyApplication(int16_t* err, double* value);
LUMIVO_EXPORT void GetMaxFrequencyApplication(int16_t* err, double* value);
LUMIVO_EXPORT void GetMinAntennaConverterOffset(int16_t* err, double* value);
LUMIVO_EXPORT void GetMaxAntennaConverterOffset(int16_t* err, double* value);
LUMIVO_EXPORT void GetMinSquelchLevel(int16_t* err, double* value);
LUMIVO_EXPORT void GetMaxSquelchLevel(int16_t* err, double* value);
LUMIVO_EXPORT void GetMinDfSquelchLevel(int16_t* err, double* value);
LUMIVO_EXPORT void GetMaxDfSquelchLevel(int16_t* err, double* value);
LUMIVO_EXPORT void GetMinDfMeasTimeInSec(int16_t* err, double* value);
LUMIVO_EXPORT void GetMaxDfMeasTimeInSec(int16_t* err, double* value);
LUMIVO_EXPORT void GetMinKFactorLevel(int16_t* err, double* value);
LUMIVO_EXPORT void GetMaxKFactorLevel(int16_t* err, double* value);
LUMIVO_EXPORT void GetMinNorthOffset(int16_t* err, double* value);
LUMIVO_EXPORT void GetMaxNorthOffset(int16_t* err, double* value);
// Antenna and memory limits come out as 16-bit integers, the frequency and level limits as
// doubles.
LUMIVO_EXPORT void GetMinAntennaNr(int16_t* err, int16_t* value);
LUMIVO_EXPORT void GetMaxAntennaNr(int16_t* err, int16_t* value);
LUMIVO_EXPORT void GetMaxAntennasIncluded(int16_t* err, int16_t* value);
LUMIVO_EXPORT void GetMinAntennaBitPattern(int16_t* err, int16_t* value);
LUMIVO_EXPORT void GetMaxAntennaBitPattern(int16_t* err, int16_t* value);
LUMIVO_EXPORT void GetMinAntennaCode(int16_t* err, int16_t* value);
LUMIVO_EXPORT void GetMaxAntennaCode(int16_t* err, int16_t* value);
LUMIVO_EXPORT void GetMinMemoryNr(int16_t* err, int16_t* value);
LUMIVO_EXPORT void GetMaxMemoryNr(int16_t* err, int16_t* value);

// ---- memory list ----
LUMIVO_EXPORT void MemorySetMemItemNumber(int16_t* err, int16_t number);
// The text arrives as a pointer to a pointer; the antenna setters show a null inner pointer
// becoming an empty text with code 0.
LUMIVO_EXPORT void MemorySetDescription(int16_t* err, const char** text);
LUMIVO_EXPORT void MemorySetSuppressed(int16_t* err, int16_t v);
LUMIVO_EXPORT void MemorySetFrequency(int16_t* err, double v);
LUMIVO_EXPORT void MemorySetDemodulation(int16_t* err, int16_t v);
LUMIVO_EXPORT void MemorySetBandWidth(int16_t* err, int16_t v);
LUMIVO_EXPORT void MemorySetAttenuatorSetting(int16_t* err, int16_t v);
LUMIVO_EXPORT void MemorySetAFCSetting(int16_t* err, int16_t v);
LUMIVO_EXPORT void MemorySetSquelchSetting(int16_t* err, int16_t v);
LUMIVO_EXPORT void MemorySetSquelchLevel(int16_t* err, double v);
LUMIVO_EXPORT void MemorySetAntennaNumber(int16_t* err, int16_t v);
LUMIVO_EXPORT void MemorySetDfSquelchSetting(int16_t* err, int16_t v);
LUMIVO_EXPORT void MemorySetDfSquelchLevel(int16_t* err, double v);
LUMIVO_EXPORT void MemorySetDfMeasurementTime(int16_t* err, double v);
LUMIVO_EXPORT void MemorySetFrequencySpan(int16_t* err, int16_t v);
LUMIVO_EXPORT void MemorySetDfStep(int16_t* err, int16_t v);
LUMIVO_EXPORT void MemorySetReserved1(int16_t* err, int32_t v);
LUMIVO_EXPORT void MemorySetReserved2(int16_t* err, int32_t v);
LUMIVO_EXPORT void MemorySetReserved3(int16_t* err, int32_t v);
// The index is a signed 16-bit value; the frame widens it with its sign, so -1 becomes 4294967295
// and fails every bounds test.
LUMIVO_EXPORT void MemorySetData(int16_t* err, int16_t index);
// Row getters take the row index before the output pointer; in the antenna family the output is
// written only when the row read succeeds.
LUMIVO_EXPORT void MemoryListItemIsInUse(int16_t* err, int16_t i, int16_t* out);
LUMIVO_EXPORT void MemoryGetSuppressed(int16_t* err, int16_t i, int16_t* out);
LUMIVO_EXPORT void MemoryGetFrequency(int16_t* err, int16_t i, double* out);
LUMIVO_EXPORT void MemoryGetDemodulation(int16_t* err, int16_t i, int16_t* out);
LUMIVO_EXPORT void MemoryGetBandWidth(int16_t* err, int16_t i, int16_t* out);
LUMIVO_EXPORT void MemoryGetAttenuatorSetting(int16_t* err, int16_t i, int16_t* out);
LUMIVO_EXPORT void MemoryGetAFCSetting(int16_t* err, int16_t i, int16_t* out);
LUMIVO_EXPORT void MemoryGetSquelchSetting(int16_t* err, int16_t i, int16_t* out);
LUMIVO_EXPORT void MemoryGetSquelchLevel(int16_t* err, int16_t i, double* out);
LUMIVO_EXPORT void MemoryGetAntennaNumber(int16_t* err, int16_t i, int16_t* out);
LUMIVO_EXPORT void MemoryGetDfSquelchSetting(int16_t* err, int16_t i, int16_t* out);
LUMIVO_EXPORT void MemoryGetDfSquelchLevel(int16_t* err, int16_t i, double* out);
LUMIVO_EXPORT void MemoryGetDfMeasurementTime(int16_t* err, int16_t i, double* out);
LUMIVO_EXPORT void MemoryGetFrequencySpan(int16_t* err, int16_t i, int16_t* out);
LUMIVO_EXPORT void MemoryGetDfStep(int16_t* err, int16_t i, int16_t* out);
LUMIVO_EXPORT void MemoryGetReserved1(int16_t* err, int16_t i, int32_t* out);
LUMIVO_EXPORT void MemoryGetReserved2(int16_t* err, int16_t i, int32_t* out);
LUMIVO_EXPORT void MemoryGetReserved3(int16_t* err, int16_t i, int32_t* out);
// Text getters return a new BSTR, or null after a failure, with the code in err.
LUMIVO_EXPORT BSTR MemoryGetDescription(int16_t* err, int16_t i);
// Has no output argument; only state inside the library can change.
LUMIVO_EXPORT void MemoryGetData(int16_t* err, int16_t i);
// Maps a display line to an item number. The memory fuzzer checks such a number against
// kMemoryCount before using it as an item index, so a returned number need not name an entry.
LUMIVO_EXPORT void MemoryGetMemItemNumber(int16_t* err, int16_t line, int16_t* number);
LUMIVO_EXPORT void MemoryListClear(int16_t* err);
LUMIVO_EXPORT void MemoryListGetMaxNumberOfItems(int16_t* err, int16_t* n);
LUMIVO_EXPORT BSTR MemoryListGetName(int16_t* err);
LUMIVO_EXPORT BSTR MemoryListGetDescription(int16_t* err);
LUMIVO_EXPORT void MemoryListSetName(int16_t* err, const char** text);
LUMIVO_EXPORT void MemoryListSetDescription(int16_t* err, const char** text);
// The memory fuzzer sorts with three keys, 0 to 2, each ascending or descending; how this single
// type argument selects among them is not fixed by these declarations.
LUMIVO_EXPORT void MemoryListSort(int16_t* err, int16_t type);
// The memory fuzzer reads list files into one existing list after clearing it, the way the library
// reads into its own list.
LUMIVO_EXPORT void MemoryListLoadFile(int16_t* err, const char** path);
LUMIVO_EXPORT void MemoryListSaveFile(int16_t* err, const char** path);

// ---- suppress list ----
LUMIVO_EXPORT void SuppressSetInclude(int16_t* err, int16_t include);
LUMIVO_EXPORT void SuppressSetStartFrequency(int16_t* err, double frequency);
LUMIVO_EXPORT void SuppressSetStopFrequency(int16_t* err, double frequency);
LUMIVO_EXPORT void SuppressSetDescription(int16_t* err, const char** text);
// Stores whatever the suppress setters have staged at this index.
LUMIVO_EXPORT void SuppressSetData(int16_t* err, int16_t index);
LUMIVO_EXPORT void SuppressIsInUse(int16_t* err, int16_t index, int16_t* used);
LUMIVO_EXPORT void SuppressGetInclude(int16_t* err, int16_t index, int16_t* include);
LUMIVO_EXPORT void SuppressGetStartFrequency(int16_t* err, int16_t index, double* frequency);
LUMIVO_EXPORT void SuppressGetStopFrequency(int16_t* err, int16_t index, double* frequency);
LUMIVO_EXPORT BSTR SuppressGetDescription(int16_t* err, int16_t index);
LUMIVO_EXPORT void SuppressGetData(int16_t* err, int16_t index);
// Writes the index of an unused row through index.
LUMIVO_EXPORT void SuppressListGetFirstFreeIndex(int16_t* err, int16_t* index);
LUMIVO_EXPORT void SuppressListGetMaxNumberOfItems(int16_t* err, int16_t* n);
LUMIVO_EXPORT void SuppressListClear(int16_t* err);
LUMIVO_EXPORT BSTR SuppressListGetName(int16_t* err);
LUMIVO_EXPORT BSTR SuppressListGetDescription(int16_t* err);
LUMIVO_EXPORT void SuppressListSetName(int16_t* err, const char** text);
LUMIVO_EXPORT void SuppressListSetDescription(int16_t* err, const char** text);
LUMIVO_EXPORT void SuppressListSort(int16_t* err);
// The suppress fuzzer merges and then sorts a list it has read; a saved suppress list must read
// back.
LUMIVO_EXPORT void SuppressListSortAndMerge(int16_t* err);
LUMIVO_EXPORT void SuppressListLoadFile(int16_t* err, const char** path);
LUMIVO_EXPORT void SuppressListSaveFile(int16_t* err, const char** path);

// ---- antenna list ----
LUMIVO_EXPORT void AntennaSetInclude(int16_t* err, int16_t include);
// Keeps at most 32 UTF-16 code units; the same limit applies to the two table names below.
LUMIVO_EXPORT void AntennaSetName(int16_t* err, const char** text);
LUMIVO_EXPORT void AntennaSetKFactorTableName(int16_t* err, const char** text);
LUMIVO_EXPORT void AntennaSetCorrectionSetName(int16_t* err, const char** text);
LUMIVO_EXPORT void AntennaSetStartFrequency(int16_t* err, double v);
LUMIVO_EXPORT void AntennaSetStopFrequency(int16_t* err, double v);
// Sets the field the antenna code calls converterOffset; the Def in the name refers to that field.
LUMIVO_EXPORT void AntennaSetDefFrequencyOffset(int16_t* err, double v);
LUMIVO_EXPORT void AntennaSetNorthOffset(int16_t* err, double v);
// The 16-bit value is sign-extended on storage: -1 is staged as -1 and stored as 4294967295.
LUMIVO_EXPORT void AntennaSetPassiveBits(int16_t* err, int16_t v);
LUMIVO_EXPORT void AntennaSetActiveBits(int16_t* err, int16_t v);
LUMIVO_EXPORT void AntennaSetAntennaCode(int16_t* err, int16_t v);
// Marks the staged antenna used, sets its number to index, then stores it; range failures map to
// codes 13, 14, 16, 18, 19 and a setting conflict to 20.
LUMIVO_EXPORT void AntennaSetData(int16_t* err, int16_t index);
// Writes 1 for a used row and 0 otherwise.
LUMIVO_EXPORT void AntennaGetUsed(int16_t* err, int16_t i, int16_t* out);
LUMIVO_EXPORT void AntennaGetInclude(int16_t* err, int16_t i, int16_t* out);
// Besides returning the name, copies the whole row into the staging record, replacing pending
// setter values.
LUMIVO_EXPORT BSTR AntennaGetName(int16_t* err, int16_t i);
// Unlike AntennaGetName, leaves the staging record unchanged.
LUMIVO_EXPORT BSTR AntennaGetKFactorTableName(int16_t* err, int16_t i);
LUMIVO_EXPORT BSTR AntennaGetCorrectionSetName(int16_t* err, int16_t i);
// The start, stop, offset and north-offset getters also copy their row into the staging record.
LUMIVO_EXPORT void AntennaGetStartFrequency(int16_t* err, int16_t i, double* out);
LUMIVO_EXPORT void AntennaGetStopFrequency(int16_t* err, int16_t i, double* out);
LUMIVO_EXPORT void AntennaGetDefFrequencyOffset(int16_t* err, int16_t i, double* out);
LUMIVO_EXPORT void AntennaGetNorthOffset(int16_t* err, int16_t i, double* out);
// The stored unsigned bits are narrowed to 16 bits: 65535 comes back as -1.
LUMIVO_EXPORT void AntennaGetPassiveBits(int16_t* err, int16_t i, int16_t* out);
LUMIVO_EXPORT void AntennaGetActiveBits(int16_t* err, int16_t i, int16_t* out);
LUMIVO_EXPORT void AntennaGetAntennaCode(int16_t* err, int16_t i, int16_t* out);
// Copies row i into the staging record, so setters can edit it before AntennaSetData stores it
// again.
LUMIVO_EXPORT void AntennaGetData(int16_t* err, int16_t i);
LUMIVO_EXPORT void AntennaListClear(int16_t* err);
// Writes kAntennaCount.
LUMIVO_EXPORT void AntennaListGetMaxNumberOfItems(int16_t* err, int16_t* n);
LUMIVO_EXPORT BSTR AntennaListGetName(int16_t* err);
LUMIVO_EXPORT BSTR AntennaListGetDescription(int16_t* err);
// A null text sets code 4 and still stores an empty name; names and descriptions keep at most 100
// code units.
LUMIVO_EXPORT void AntennaListSetName(int16_t* err, const char** text);
// A null text stores an empty description with code 0.
LUMIVO_EXPORT void AntennaListSetDescription(int16_t* err, const char** text);
// A null path sets code 4; the read of the empty path may then replace it with 52, 54, 55 or 7.
LUMIVO_EXPORT void AntennaListLoadFile(int16_t* err, const char** path);
// Save failures map to 52, 53, 55 or 7, and their text replaces the kept exception text.
LUMIVO_EXPORT void AntennaListSaveFile(int16_t* err, const char** path);

// ---- k-factor table ----
LUMIVO_EXPORT void KfactorTableClear(int16_t* err);
// Takes no values; what it inserts comes from state inside the library.
LUMIVO_EXPORT void KfactorInsert(int16_t* err);
LUMIVO_EXPORT void KfactorTableGetNumberOfKFactors(int16_t* err, int16_t* count);
LUMIVO_EXPORT BSTR KfactorTableGetName(int16_t* err);
LUMIVO_EXPORT BSTR KfactorTableGetDescription(int16_t* err);
LUMIVO_EXPORT void KfactorTableSetName(int16_t* err, const char** text);
LUMIVO_EXPORT void KfactorTableSetDescription(int16_t* err, const char** text);
// Rows are addressed by a signed 16-bit index, like the list rows.
LUMIVO_EXPORT void KfactorGetFrequency(int16_t* err, int16_t index, double* value);
LUMIVO_EXPORT void KfactorGetPassive(int16_t* err, int16_t index, double* value);
LUMIVO_EXPORT void KfactorGetActive(int16_t* err, int16_t index, double* value);
LUMIVO_EXPORT void KfactorSetFrequency(int16_t* err, int16_t index, double value);
LUMIVO_EXPORT void KfactorSetPassive(int16_t* err, int16_t index, double value);
LUMIVO_EXPORT void KfactorSetActive(int16_t* err, int16_t index, double value);
// The k-factor fuzzer sorts a table it has read, then writes it and reads it back with the same
// row count.
LUMIVO_EXPORT void KfactorTableSort(int16_t* err);
LUMIVO_EXPORT void KfactorTableLoadFile(int16_t* err, const char** path);
LUMIVO_EXPORT void KfactorTableSaveFile(int16_t* err, const char** path);

// ---- correction set ----
// These return their status (0 success, 7 failure) instead of writing an err argument.
// Records are packed to 4 bytes; arrays of records are one-dimensional with lower bound 0
// (see platform/oleaut/safearray.h). Strings in records belong to the record's owner.
namespace oleaut { struct SafeArray; }

#pragma pack(push, 4)
// With 4-byte packing the double after used starts at offset 4, not 8, so one record is 4 + 3 × 8
// = 28 bytes.
struct CorrSet_KFactorType {
    // Nonzero marks a used entry; records with zero here are still present in the array.
    int32_t used;       // set if this entry is used
    double frequency;   // Hz
    double active;      // dB, active antenna
    double passive;     // dB, passive antenna
};

// Packed as 4 + 8 + 8 = 20 bytes per record.
struct CorrSet_OmniPhaseType {
    int32_t used;
    double frequency;   // Hz
    double value;       // degrees
};

// The pointer follows the frequency at offset 12, so the record is 20 bytes with 8-byte pointers
// and 16 with 4-byte ones.
struct CorrSet_AzimType {
    int32_t used;
    double freq;                 // Hz
    // A nested array inside each record; the header states that arrays of records are
    // one-dimensional with lower bound 0.
    oleaut::SafeArray* values;   // doubles: corrected azimuths over the full circle
};

// Eleven 32-bit fields fill 44 bytes before the name pointer.
struct CorrSet_ModIdentType {
    int32_t partnumber_0;      // XXXX.----.--
    int32_t partnumber_1;      // ----.XXXX.--
    int32_t partnumber_2;      // ----.----.XX
    int32_t hwcode;
    int32_t product_idx_major; // XX.--
    int32_t product_idx_minor; // --.XX
    int32_t sn_major;          // XXXXXX/--
    int32_t sn_minor;          // ------/XX
    int32_t readcode;
    int32_t testinstr_major;
    int32_t testinstr_minor;
    BSTR name;
};

// With 8-byte pointers and 4-byte packing, startFreq sits at offset 20, after the two names and
// two 16-bit codes.
struct CorrSet_HeaderType {
    BSTR antennaName;
    BSTR manufacturerName;
    int16_t antennaCode;
    int16_t antennaType;
    double startFreq;   // Hz
    double stopFreq;    // Hz
    // Calibration date parts as three 16-bit integers.
    int16_t year;
    int16_t month;
    int16_t day;
};
#pragma pack(pop)

// The correction-set functions return 0 or 7 themselves and have no err argument.
LUMIVO_EXPORT int16_t AntCorrLoadFile(const char** szStr);
LUMIVO_EXPORT int16_t AntCorrSaveFile(const char** szStr);
LUMIVO_EXPORT int16_t AntCorrCreateNew();
// Writes the file name as a BSTR through pFilename.
LUMIVO_EXPORT int16_t AntCorrGetFileName(BSTR* pFilename);
// Fills the caller's header record.
LUMIVO_EXPORT int16_t AntCorrGetHeader(CorrSet_HeaderType* pHeader);
LUMIVO_EXPORT int16_t AntCorrSetHeader(const CorrSet_HeaderType* pHeader);
LUMIVO_EXPORT int16_t AntCorrGetModIdent(CorrSet_ModIdentType* pModIdent);
LUMIVO_EXPORT int16_t AntCorrSetModIdent(const CorrSet_ModIdentType* pModIdent);
// Takes the address of an array pointer and writes a count of used records through pnUsed.
LUMIVO_EXPORT int16_t AntCorrGetKFactor(oleaut::SafeArray** ppKFactorArray, int16_t* pnUsed);
// Takes the array by the address of its pointer, like the getter.
LUMIVO_EXPORT int16_t AntCorrSetKFactor(oleaut::SafeArray** ppKFactorArray);
// Has the same arguments as the getter, array and used count.
LUMIVO_EXPORT int16_t AntCorrSortKFactor(oleaut::SafeArray** ppKFactorArray, int16_t* pnUsed);
LUMIVO_EXPORT int16_t AntCorrGetOmniphase(oleaut::SafeArray** ppOmniphaseArray, int16_t* pnUsed);
LUMIVO_EXPORT int16_t AntCorrSetOmniphase(oleaut::SafeArray** ppOmniphaseArray);
LUMIVO_EXPORT int16_t AntCorrSortOmniphase(oleaut::SafeArray** ppOmniphaseArray, int16_t* pnUsed);
LUMIVO_EXPORT int16_t AntCorrGetAzimuth(oleaut::SafeArray** ppAzimuthArray, int16_t* pnUsed);
LUMIVO_EXPORT int16_t AntCorrSetAzimuth(oleaut::SafeArray** ppAzimuthArray);
LUMIVO_EXPORT int16_t AntCorrSortAzimuth(oleaut::SafeArray** ppAzimuthArray, int16_t* pnUsed);
// op: high 16 bits 1 sets the dump switch to the low 16 bits; 2 writes the example set to "sample.bin".
LUMIVO_EXPORT int16_t AntCorrDebug(int32_t op);
// Writes a fixed example set to the path (nothing for an empty path); always 0.
LUMIVO_EXPORT int16_t AntCorrCreateSampleBin(const char** szStr);

// ---- level units ----

// value converted from level unit code `unit` to `targetUnit` (low bytes used); the reference
// level and its unit serve dB and percent of a reference. No error code; a missing value
// (1.7976931348623e308) stays missing.
LUMIVO_EXPORT double ConvertQvYvalueToUnit(double value, int32_t unit, int32_t referenceUnit, double reference,
                                           int32_t reserved, int32_t targetUnit);
