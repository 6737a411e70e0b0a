// The antenna list family: the process-wide antenna list, its staging record and exports.
#include <algorithm>

#include "api/frame.h"
#include "api/process_objects.h"
#include "common/receiver_settings.h"
#include "dorvane.h"
#include "lists/antenna_list.h"

namespace dorvane {

// One list for the whole process, created on first call; C++ makes that first creation run once
// even under concurrent calls.
Yol::NK::AntennaList& antennaList() {
    static Yol::NK::AntennaList list;
    return list;
}

namespace {

using namespace dorvane::api;
using Yol::Common::RangeError;
using Yol::Common::SettingConflict;
namespace Id = Yol::Common::ParameterId;

// The antenna the setters fill; AntennaSetData stores it, some getters refill it from a row.
struct AntennaStagingRecord {
    // Set from the index by AntennaSetData, overwritten by stageRow.
    int32_t number;
    // Set only by AntennaSetData and stageRow; no exported setter touches it.
    bool used;
    bool include;
    int32_t code;
    char16_t name[32];  // no terminator when all 32 are used
    char16_t kFactorTableName[32];
    char16_t correctionSetName[32];
    double start;
    double stop;
    double converterOffset;
    // Kept signed so the 16-bit setter value is sign-extended; stagedRecord converts it to
    // unsigned.
    int32_t passiveBits;
    int32_t activeBits;
    double northOffset;
};

AntennaStagingRecord gAntennaStaging{};  // all zero at load

// Tried in order, first match wins. None keeps text, so a store rejected with one of these codes
// leaves GetExceptionStringQV showing an older failure. A failure matching none of them becomes 7
// with its text kept.
constexpr Handler kSetDataHandlers[] = {
    onParameter<RangeError>(Id::AntennaStart, 13),
    onParameter<RangeError>(Id::AntennaStop, 14),
    onParameter<RangeError>(Id::AntennaConverterOffset, 16),
    onParameter<RangeError>(Id::AntennaPassiveBits, 18),
    onParameter<RangeError>(Id::AntennaActiveBits, 19),
    on<SettingConflict>(20),
};

// Builds the row AntennaSetData stores. Signed fields become unsigned: passive bits staged as -1
// are stored as 4294967295. takeText stops at the first zero or after 32 units.
Yol::NK::AntennaItem stagedRecord() {
    const AntennaStagingRecord& s = gAntennaStaging;
    Yol::NK::AntennaItem r;
    r.number = static_cast<uint32_t>(s.number);
    r.used = s.used;
    r.include = s.include;
    r.code = static_cast<uint32_t>(s.code);
    r.name = takeText(s.name);
    r.kFactorTableName = takeText(s.kFactorTableName);
    r.correctionSetName = takeText(s.correctionSetName);
    r.start = s.start;
    r.stop = s.stop;
    r.converterOffset = s.converterOffset;
    r.passiveBits = static_cast<uint32_t>(s.passiveBits);
    r.activeBits = static_cast<uint32_t>(s.activeBits);
    r.northOffset = s.northOffset;
    return r;
}

// Overwrites every staged field, including number and used, so any setter values not yet stored
// are lost.
void stageRow(const Yol::NK::AntennaItem& row) {
    AntennaStagingRecord& s = gAntennaStaging;
    s.number = static_cast<int32_t>(row.number);
    s.used = row.used;
    s.include = row.include;
    s.code = static_cast<int32_t>(row.code);
    putText(s.name, row.name);
    putText(s.kFactorTableName, row.kFactorTableName);
    putText(s.correctionSetName, row.correctionSetName);
    s.start = row.start;
    s.stop = row.stop;
    s.converterOffset = row.converterOffset;
    s.passiveBits = static_cast<int32_t>(row.passiveBits);
    s.activeBits = static_cast<int32_t>(row.activeBits);
    s.northOffset = row.northOffset;
}

// Reads one field of row index; copying getters also leave the row in the staging record.
template <class Out, class Get>
void getRow(int16_t* err, int16_t index, Out* out, Get get, bool copyToStaging = false) {
    *err = 0;
    // The output and the staging copy are written only when Row succeeds; any failure is code 7
    // with its text kept.
    guarded(err, kNoHandlers, [&] {
        const Yol::NK::AntennaItem& row = antennaList().Row(widen(index));
        *out = static_cast<Out>(get(row));
        // Copies after reading the field, so a failing Row leaves the staging record unchanged.
        if (copyToStaging) stageRow(row);
    });
}

// Returns null after a failure, with code 7 in err.
template <class Get> BSTR getText(int16_t* err, int16_t index, Get get, bool copyToStaging = false) {
    *err = 0;
    return guardedText(err, kNoHandlers, [&] {
        const Yol::NK::AntennaItem& row = antennaList().Row(widen(index));
        // Caps the text at 32 units, the staging field's size: a 40-unit name comes back as its
        // first 32.
        std::u16string text = get(row).substr(0, 32);
        if (copyToStaging) stageRow(row);
        return text;
    });
}

}  // namespace
}  // namespace dorvane

using dorvane::gAntennaStaging;
using dorvane::antennaList;
using namespace dorvane::api;
using Antenna = Yol::NK::AntennaItem;

// ---- staging setters ----

LUMIVO_EXPORT void AntennaSetInclude(int16_t* err, int16_t include) {
    *err = 0;
    // Any nonzero value counts as included: 1 and -1 both give true.
    gAntennaStaging.include = include != 0;
}
LUMIVO_EXPORT void AntennaSetName(int16_t* err, const char** text) {
    *err = 0;
    // A null text gives an empty name with code 0; longer text is cut to 32 units before putText
    // pads the rest with zeros.
    putText(gAntennaStaging.name, textArgument(text, 32));
}
LUMIVO_EXPORT void AntennaSetKFactorTableName(int16_t* err, const char** text) {
    *err = 0;
    putText(gAntennaStaging.kFactorTableName, textArgument(text, 32));
}
LUMIVO_EXPORT void AntennaSetCorrectionSetName(int16_t* err, const char** text) {
    *err = 0;
    putText(gAntennaStaging.correctionSetName, textArgument(text, 32));
}
// These setters check nothing; range and conflict failures surface only when AntennaSetData stores
// the record.
LUMIVO_EXPORT void AntennaSetStartFrequency(int16_t* err, double v) { *err = 0; gAntennaStaging.start = v; }
LUMIVO_EXPORT void AntennaSetStopFrequency(int16_t* err, double v) { *err = 0; gAntennaStaging.stop = v; }
LUMIVO_EXPORT void AntennaSetDefFrequencyOffset(int16_t* err, double v) { *err = 0; gAntennaStaging.converterOffset = v; }
LUMIVO_EXPORT void AntennaSetNorthOffset(int16_t* err, double v) { *err = 0; gAntennaStaging.northOffset = v; }
LUMIVO_EXPORT void AntennaSetPassiveBits(int16_t* err, int16_t v) { *err = 0; gAntennaStaging.passiveBits = v; }
LUMIVO_EXPORT void AntennaSetActiveBits(int16_t* err, int16_t v) { *err = 0; gAntennaStaging.activeBits = v; }
LUMIVO_EXPORT void AntennaSetAntennaCode(int16_t* err, int16_t v) { *err = 0; gAntennaStaging.code = v; }

// Code 0 unless the store fails, in which case kSetDataHandlers picks the code.
LUMIVO_EXPORT void AntennaSetData(int16_t* err, int16_t index) {
    *err = 0;
    // Written before the store, so they stay staged even when the store fails.
    gAntennaStaging.used = true;
    gAntennaStaging.number = index;
    guarded(err, dorvane::kSetDataHandlers,
            [&] { antennaList().StoreAntenna(widen(index), dorvane::stagedRecord()); });
}

// ---- row getters ----

using dorvane::getRow;
using dorvane::getText;

// The bool becomes 1 or 0 before the cast to the output type.
LUMIVO_EXPORT void AntennaGetUsed(int16_t* err, int16_t i, int16_t* out) {
    getRow(err, i, out, [](const Antenna& a) { return a.used ? 1 : 0; });
}
LUMIVO_EXPORT void AntennaGetInclude(int16_t* err, int16_t i, int16_t* out) {
    getRow(err, i, out, [](const Antenna& a) { return a.include ? 1 : 0; });
}
// The true argument copies the row into the staging record as a side effect.
LUMIVO_EXPORT BSTR AntennaGetName(int16_t* err, int16_t i) {
    return getText(err, i, [](const Antenna& a) { return a.name; }, true);
}
LUMIVO_EXPORT BSTR AntennaGetKFactorTableName(int16_t* err, int16_t i) {
    return getText(err, i, [](const Antenna& a) { return a.kFactorTableName; });
}
LUMIVO_EXPORT BSTR AntennaGetCorrectionSetName(int16_t* err, int16_t i) {
    return getText(err, i, [](const Antenna& a) { return a.correctionSetName; });
}
LUMIVO_EXPORT void AntennaGetStartFrequency(int16_t* err, int16_t i, double* out) {
    getRow(err, i, out, [](const Antenna& a) { return a.start; }, true);
}
LUMIVO_EXPORT void AntennaGetStopFrequency(int16_t* err, int16_t i, double* out) {
    getRow(err, i, out, [](const Antenna& a) { return a.stop; }, true);
}
LUMIVO_EXPORT void AntennaGetDefFrequencyOffset(int16_t* err, int16_t i, double* out) {
    getRow(err, i, out, [](const Antenna& a) { return a.converterOffset; }, true);
}
LUMIVO_EXPORT void AntennaGetNorthOffset(int16_t* err, int16_t i, double* out) {
    getRow(err, i, out, [](const Antenna& a) { return a.northOffset; }, true);
}
// The unsigned bits are cast down to 16 bits: 65535 comes back as -1.
LUMIVO_EXPORT void AntennaGetPassiveBits(int16_t* err, int16_t i, int16_t* out) {
    getRow(err, i, out, [](const Antenna& a) { return a.passiveBits; });
}
LUMIVO_EXPORT void AntennaGetActiveBits(int16_t* err, int16_t i, int16_t* out) {
    getRow(err, i, out, [](const Antenna& a) { return a.activeBits; });
}
LUMIVO_EXPORT void AntennaGetAntennaCode(int16_t* err, int16_t i, int16_t* out) {
    getRow(err, i, out, [](const Antenna& a) { return a.code; });
}
// Copies the whole row into the staging record, the usual first step before editing a row with the
// setters.
LUMIVO_EXPORT void AntennaGetData(int16_t* err, int16_t i) {
    *err = 0;
    guarded(err, kNoHandlers, [&] { dorvane::stageRow(antennaList().Row(widen(i))); });
}

// ---- the whole list ----

LUMIVO_EXPORT void AntennaListClear(int16_t* err) {
    *err = 0;
    // Any failure from Clear becomes code 7.
    guarded(err, kNoHandlers, [] { antennaList().Clear(); });
}

// Same answer as SuppressListGetMaxNumberOfItems: both lists hold 100 rows.
LUMIVO_EXPORT void AntennaListGetMaxNumberOfItems(int16_t* err, int16_t* n) {
    *err = 0;
    *n = static_cast<int16_t>(Yol::NK::kAntennaCount);
}

// The name may be a string or a view into the list's own text; guardedText copies it into a new
// BSTR.
LUMIVO_EXPORT BSTR AntennaListGetName(int16_t* err) {
    *err = 0;
    return guardedText(err, kNoHandlers, [] { return antennaList().Name(); });
}

LUMIVO_EXPORT BSTR AntennaListGetDescription(int16_t* err) {
    *err = 0;
    return guardedText(err, kNoHandlers, [] { return antennaList().Description(); });
}

LUMIVO_EXPORT void AntennaListSetName(int16_t* err, const char** text) {
    *err = isNullText(text) ? 4 : 0;
    guarded(err, kNoHandlers, [&] { antennaList().SetName(textArgument(text, 100)); });
}

LUMIVO_EXPORT void AntennaListSetDescription(int16_t* err, const char** text) {
    *err = 0;
    // A null text gives an empty description with code 0.
    guarded(err, kNoHandlers, [&] { antennaList().SetDescription(textArgument(text, 100)); });
}

LUMIVO_EXPORT void AntennaListLoadFile(int16_t* err, const char** path) {
    *err = 0;
    // A null path sets 4 and gives an empty path; if the read then fails, its code replaces the 4.
    std::string file = pathArgument(err, path);
    // The load handlers keep the failure text for 52, 54 and 55 as well as for 7.
    guarded(err, kLoadHandlersKeepText, [&] { Sys::Serialization::ReadListFile(file, antennaList(), Yol::NK::AntennaList::kRowsMember); });
}

LUMIVO_EXPORT void AntennaListSaveFile(int16_t* err, const char** path) {
    *err = 0;
    std::string file = pathArgument(err, path);
    // The save handlers map type, write and pointer failures to 52, 53 and 55, keeping each
    // failure's text.
    guarded(err, kSaveHandlersKeepText, [&] { Sys::Serialization::WriteListFile(file, antennaList()); });
}
