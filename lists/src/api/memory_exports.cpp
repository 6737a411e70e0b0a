// The memory list family: the process-wide memory list, its staging record and exports.
#include <algorithm>

#include "api/frame.h"
#include "api/process_objects.h"
#include "dorvane.h"
#include "lists/memory_list.h"

namespace dorvane {

// Built on first call. The BuildAtLoad object in process_objects.cpp calls this fourth at load, so
// every export below shares one list that lives until unload.
Yol::NK::MemoryList& memoryList() {
    static Yol::NK::MemoryList list;
    return list;
}

namespace {

using namespace dorvane::api;
using Yol::Common::ListError;
using Yol::Common::ParameterError;
using Yol::Common::SettingConflict;
namespace Id = Yol::Common::ParameterId;

// The row the setters fill field by field; MemorySetData validates and stores it.
struct MemoryStagingRecord {
    // Set true by MemorySetData. stagedRecord never copies it.
    bool used;
    // MemorySetData overwrites this with its index, so a value from MemorySetMemItemNumber does
    // not survive a store. stagedRecord does not copy it.
    int32_t itemNumber;
    // Filled by MemorySetDescription through putText, from text capped at 32 characters.
    char16_t name[32];  // no terminator when all 32 are used
    bool suppressed;
    double frequency;
    int32_t demodulation, bandwidth, attenuator, afc, squelch;
    double squelchLevel;
    // Unsigned, so a negative setter argument arrives as a large value. For example, -1 becomes
    // 4294967295, and Validate's check against 99 rejects it.
    uint32_t antennaNumber;
    int32_t dfSquelchMode;
    double dfSquelchLevel;
    double dfMeasurementTime;
    int32_t frequencySpan, dfStep;
    // dfBandwidth is filled by MemorySetReserved1 and read by MemoryGetReserved1.
    uint32_t dfBandwidth, reserved2, reserved3;
};

// Nothing resets this between stores. A field not set again keeps the value it had for the
// previous entry, so calling MemorySetFrequency once and then MemorySetData for indexes 3 and 4
// stores the same frequency twice.
MemoryStagingRecord gStaging{};  // all zero at load

// The table for reading rows: a ListError, such as a bad index, is paired with code 30.
constexpr Handler kRowHandlers[] = {on<ListError>(30)};
// ParameterError gets a code per parameter id: squelch level 36, antenna number 40, frequency 33.
// A SettingConflict gets 43, and a ListError 30.
constexpr Handler kSetDataHandlers[] = {
    on<ListError>(30),
    onParameter<ParameterError>(Id::SquelchLevel, 36),
    onParameter<ParameterError>(Id::AntennaNumber, 40),
    onParameter<ParameterError>(Id::Frequency, 33),
    on<SettingConflict>(43),
};

// Copies the staged fields into a MemoryRecord. The integer fields are cast into their enum types
// without any range check, so out-of-set values pass through to StoreEntry unchanged.
Yol::NK::MemoryRecord stagedRecord() {
    Yol::NK::MemoryRecord r;
    // takeText reads the 32-character array, which may have no terminator.
    r.name = takeText(gStaging.name);
    r.suppressed = gStaging.suppressed;
    Yol::NK::VFODataItem& s = r.settings;
    s.frequency = gStaging.frequency;
    s.demodulation = static_cast<ModType>(gStaging.demodulation);
    s.bandwidth = static_cast<BwType>(gStaging.bandwidth);
    s.attenuator = static_cast<OffOnType>(gStaging.attenuator);
    s.afc = static_cast<OffOnType>(gStaging.afc);
    s.squelch = static_cast<OffOnType>(gStaging.squelch);
    s.squelchLevel = gStaging.squelchLevel;
    s.antennaNumber = gStaging.antennaNumber;
    s.dfSquelchMode = static_cast<DfSquelchType>(gStaging.dfSquelchMode);
    s.dfSquelchLevel = gStaging.dfSquelchLevel;
    s.dfMeasurementTime = gStaging.dfMeasurementTime;
    s.frequencySpan = static_cast<IfPanSpanType>(gStaging.frequencySpan);
    s.dfStep = static_cast<IfPanStepType>(gStaging.dfStep);
    // The value comes from MemorySetReserved1.
    s.dfBandwidth = gStaging.dfBandwidth;
    s.reserved2 = gStaging.reserved2;
    s.reserved3 = gStaging.reserved3;
    return r;
}

// Runs get(entry) for entry index and writes its result to *out; nothing written on failure.
// The entry is read in place: a getter runs for every field of every line the editor reads.
template <class Out, class Get> void getField(int16_t* err, int16_t index, Out* out, Get get) {
    *err = 0;
    // If Entry throws, for example a ListError giving code 30, the assignment is skipped and *out
    // keeps its old value.
    guarded(err, kRowHandlers, [&] {
        // The entry is taken by reference. Nothing is copied, so each field read goes back to the
        // list.
        const Yol::NK::MemoryItem& entry = memoryList().Entry(widen(index));
        *out = static_cast<Out>(get(entry));
    });
}

}  // namespace
}  // namespace dorvane

using dorvane::gStaging;
using dorvane::memoryList;
using namespace dorvane::api;

// ---- staging setters ----

LUMIVO_EXPORT void MemorySetMemItemNumber(int16_t* err, int16_t number) { *err = 0; gStaging.itemNumber = number; }
LUMIVO_EXPORT void MemorySetDescription(int16_t* err, const char** text) {
    *err = 0;
    // The text is cut to 32 characters before putText fills the staging array.
    putText(gStaging.name, textArgument(text, 32));
}
// Any nonzero value counts as true.
LUMIVO_EXPORT void MemorySetSuppressed(int16_t* err, int16_t v) { *err = 0; gStaging.suppressed = v != 0; }
LUMIVO_EXPORT void MemorySetFrequency(int16_t* err, double v) { *err = 0; gStaging.frequency = v; }
LUMIVO_EXPORT void MemorySetDemodulation(int16_t* err, int16_t v) { *err = 0; gStaging.demodulation = v; }
LUMIVO_EXPORT void MemorySetBandWidth(int16_t* err, int16_t v) { *err = 0; gStaging.bandwidth = v; }
LUMIVO_EXPORT void MemorySetAttenuatorSetting(int16_t* err, int16_t v) { *err = 0; gStaging.attenuator = v; }
LUMIVO_EXPORT void MemorySetAFCSetting(int16_t* err, int16_t v) { *err = 0; gStaging.afc = v; }
LUMIVO_EXPORT void MemorySetSquelchSetting(int16_t* err, int16_t v) { *err = 0; gStaging.squelch = v; }
LUMIVO_EXPORT void MemorySetSquelchLevel(int16_t* err, double v) { *err = 0; gStaging.squelchLevel = v; }
LUMIVO_EXPORT void MemorySetAntennaNumber(int16_t* err, int16_t v) {
    *err = 0;
    // Sign-extends before the unsigned cast, so -1 becomes 0xFFFFFFFF rather than 0xFFFF.
    gStaging.antennaNumber = static_cast<uint32_t>(static_cast<int32_t>(v));
}
LUMIVO_EXPORT void MemorySetDfSquelchSetting(int16_t* err, int16_t v) { *err = 0; gStaging.dfSquelchMode = v; }
LUMIVO_EXPORT void MemorySetDfSquelchLevel(int16_t* err, double v) { *err = 0; gStaging.dfSquelchLevel = v; }
LUMIVO_EXPORT void MemorySetDfMeasurementTime(int16_t* err, double v) { *err = 0; gStaging.dfMeasurementTime = v; }
LUMIVO_EXPORT void MemorySetFrequencySpan(int16_t* err, int16_t v) { *err = 0; gStaging.frequencySpan = v; }
LUMIVO_EXPORT void MemorySetDfStep(int16_t* err, int16_t v) { *err = 0; gStaging.dfStep = v; }
// Reserved1 is stored as the DF bandwidth.
LUMIVO_EXPORT void MemorySetReserved1(int16_t* err, int32_t v) { *err = 0; gStaging.dfBandwidth = static_cast<uint32_t>(v); }
LUMIVO_EXPORT void MemorySetReserved2(int16_t* err, int32_t v) { *err = 0; gStaging.reserved2 = static_cast<uint32_t>(v); }
LUMIVO_EXPORT void MemorySetReserved3(int16_t* err, int32_t v) { *err = 0; gStaging.reserved3 = static_cast<uint32_t>(v); }

// Stores the staged record at index. The setters must be called first, since the record is read
// only here.
LUMIVO_EXPORT void MemorySetData(int16_t* err, int16_t index) {
    *err = 0;
    // These two writes happen before the guarded store, so a rejected store still leaves used true
    // and itemNumber equal to index.
    gStaging.used = true;
    gStaging.itemNumber = index;
    // Failures map through kSetDataHandlers. A record that fails validation leaves the list entry
    // as it was only if StoreEntry throws before writing.
    guarded(err, dorvane::kSetDataHandlers,
            [&] { memoryList().StoreEntry(widen(index), dorvane::stagedRecord()); });
}

// ---- entry getters ----

using Item = Yol::NK::MemoryItem;
using dorvane::getField;

LUMIVO_EXPORT void MemoryListItemIsInUse(int16_t* err, int16_t i, int16_t* out) {
    // The bool is returned as 1 or 0.
    getField(err, i, out, [](const Item& e) { return e.used ? 1 : 0; });
}
LUMIVO_EXPORT void MemoryGetSuppressed(int16_t* err, int16_t i, int16_t* out) {
    getField(err, i, out, [](const Item& e) { return e.suppressed ? 1 : 0; });
}
LUMIVO_EXPORT void MemoryGetFrequency(int16_t* err, int16_t i, double* out) {
    getField(err, i, out, [](const Item& e) { return e.settings.frequency; });
}
LUMIVO_EXPORT void MemoryGetDemodulation(int16_t* err, int16_t i, int16_t* out) {
    getField(err, i, out, [](const Item& e) { return e.settings.demodulation; });
}
LUMIVO_EXPORT void MemoryGetBandWidth(int16_t* err, int16_t i, int16_t* out) {
    getField(err, i, out, [](const Item& e) { return e.settings.bandwidth; });
}
LUMIVO_EXPORT void MemoryGetAttenuatorSetting(int16_t* err, int16_t i, int16_t* out) {
    getField(err, i, out, [](const Item& e) { return e.settings.attenuator; });
}
LUMIVO_EXPORT void MemoryGetAFCSetting(int16_t* err, int16_t i, int16_t* out) {
    getField(err, i, out, [](const Item& e) { return e.settings.afc; });
}
LUMIVO_EXPORT void MemoryGetSquelchSetting(int16_t* err, int16_t i, int16_t* out) {
    getField(err, i, out, [](const Item& e) { return e.settings.squelch; });
}
LUMIVO_EXPORT void MemoryGetSquelchLevel(int16_t* err, int16_t i, double* out) {
    getField(err, i, out, [](const Item& e) { return e.settings.squelchLevel; });
}
LUMIVO_EXPORT void MemoryGetAntennaNumber(int16_t* err, int16_t i, int16_t* out) {
    // The unsigned number is narrowed to int16 by getField's cast.
    getField(err, i, out, [](const Item& e) { return e.settings.antennaNumber; });
}
LUMIVO_EXPORT void MemoryGetDfSquelchSetting(int16_t* err, int16_t i, int16_t* out) {
    getField(err, i, out, [](const Item& e) { return e.settings.dfSquelchMode; });
}
LUMIVO_EXPORT void MemoryGetDfSquelchLevel(int16_t* err, int16_t i, double* out) {
    getField(err, i, out, [](const Item& e) { return e.settings.dfSquelchLevel; });
}
LUMIVO_EXPORT void MemoryGetDfMeasurementTime(int16_t* err, int16_t i, double* out) {
    getField(err, i, out, [](const Item& e) { return e.settings.dfMeasurementTime; });
}
LUMIVO_EXPORT void MemoryGetFrequencySpan(int16_t* err, int16_t i, int16_t* out) {
    getField(err, i, out, [](const Item& e) { return e.settings.frequencySpan; });
}
LUMIVO_EXPORT void MemoryGetDfStep(int16_t* err, int16_t i, int16_t* out) {
    getField(err, i, out, [](const Item& e) { return e.settings.dfStep; });
}
LUMIVO_EXPORT void MemoryGetReserved1(int16_t* err, int16_t i, int32_t* out) {
    // Reads dfBandwidth, the field MemorySetReserved1 writes.
    getField(err, i, out, [](const Item& e) { return e.settings.dfBandwidth; });
}
LUMIVO_EXPORT void MemoryGetReserved2(int16_t* err, int16_t i, int32_t* out) {
    getField(err, i, out, [](const Item& e) { return e.settings.reserved2; });
}
LUMIVO_EXPORT void MemoryGetReserved3(int16_t* err, int16_t i, int32_t* out) {
    getField(err, i, out, [](const Item& e) { return e.settings.reserved3; });
}
LUMIVO_EXPORT BSTR MemoryGetDescription(int16_t* err, int16_t i) {
    *err = 0;
    // Caps the returned name at 32 characters. A bad index is paired with code 30.
    return guardedText(err, dorvane::kRowHandlers,
                       [&] { return std::u16string_view(memoryList().Entry(widen(i)).name).substr(0, 32); });
}
// Only looks the entry up, so its one effect is reporting a bad index as code 30. Unlike
// SuppressGetData, nothing is copied into gStaging.
LUMIVO_EXPORT void MemoryGetData(int16_t* err, int16_t i) {
    *err = 0;
    guarded(err, dorvane::kRowHandlers, [&] { memoryList().Entry(widen(i)); });
}

// ---- the whole list ----

LUMIVO_EXPORT void MemoryGetMemItemNumber(int16_t* err, int16_t line, int16_t* number) {
    *err = 0;
    // Reads the item number shown at a display line. *number is untouched when the lookup throws.
    guarded(err, dorvane::kRowHandlers, [&] {
        *number = static_cast<int16_t>(memoryList().ItemNumberAtLine(widen(line)));
    });
}

LUMIVO_EXPORT void MemoryListClear(int16_t* err) {
    *err = 0;
    guarded(err, kNoHandlers, [] { memoryList().Clear(); });
}

// No guard is used, since only a constant is read.
LUMIVO_EXPORT void MemoryListGetMaxNumberOfItems(int16_t* err, int16_t* n) {
    *err = 0;
    *n = static_cast<int16_t>(Yol::NK::kMemoryCount);
}

LUMIVO_EXPORT BSTR MemoryListGetName(int16_t* err) {
    *err = 0;
    // The list name is returned as text. No exception type is given a code here.
    return guardedText(err, kNoHandlers, [] { return memoryList().Name(); });
}

LUMIVO_EXPORT BSTR MemoryListGetDescription(int16_t* err) {
    *err = 0;
    return guardedText(err, kNoHandlers, [] { return memoryList().Description(); });
}

LUMIVO_EXPORT void MemoryListSetName(int16_t* err, const char** text) {
    *err = isNullText(text) ? 4 : 0;
    // The name is capped at 100 characters.
    guarded(err, kNoHandlers, [&] { memoryList().SetName(textArgument(text, 100)); });
}

LUMIVO_EXPORT void MemoryListSetDescription(int16_t* err, const char** text) {
    *err = 0;
    guarded(err, kNoHandlers, [&] { memoryList().SetDescription(textArgument(text, 100)); });
}

// Type 0 leaves the order unchanged and returns code 0. Any type outside 0 to 6 gives code 76 and
// does no sorting.
LUMIVO_EXPORT void MemoryListSort(int16_t* err, int16_t type) {
    *err = 0;
    if (type < 0 || type > 6) {
        *err = 76;
        return;
    }
    if (type == 0) return;
    // For example, type 4 gives key (4-1)/2 = 1, which is frequency, and 4 % 2 = 0, which is
    // descending. Type 5 gives key 2, which is name, ascending.
    int key = (type - 1) / 2;          // 1,2 number; 3,4 frequency; 5,6 name
    bool ascending = (type % 2) == 1;
    guarded(err, kNoHandlers, [&] { memoryList().Sort(key, ascending); });
}

LUMIVO_EXPORT void MemoryListLoadFile(int16_t* err, const char** path) {
    *err = 0;
    // pathArgument receives err, so it can set a code before the load runs.
    std::string file = pathArgument(err, path);
    // Reads the file's rows member into the shared list. Failures map through
    // kLoadHandlersKeepText.
    guarded(err, kLoadHandlersKeepText, [&] { Sys::Serialization::ReadListFile(file, memoryList(), Yol::NK::MemoryList::kRowsMember); });
}

LUMIVO_EXPORT void MemoryListSaveFile(int16_t* err, const char** path) {
    *err = 0;
    std::string file = pathArgument(err, path);
    // Writes the whole shared list. Failures map through kSaveHandlersKeepText.
    guarded(err, kSaveHandlersKeepText, [&] { Sys::Serialization::WriteListFile(file, memoryList()); });
}
