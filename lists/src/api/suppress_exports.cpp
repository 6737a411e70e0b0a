// The suppress list family: the process-wide suppress list, its staging record and exports.
#include <algorithm>

#include "api/frame.h"
#include "api/process_objects.h"
#include "dorvane.h"
#include "lists/suppress_list.h"

namespace dorvane {

// Built on first call. BuildAtLoad calls it fifth, the last of the process-wide objects.
Yol::NK::SuppressList& suppressList() {
    static Yol::NK::SuppressList list;
    return list;
}

namespace {

using namespace dorvane::api;
using Yol::Common::ListError;
using Yol::Common::SettingConflict;

// The row the setters fill; SuppressSetData checks and stores it, SuppressGetData refills it.
struct SuppressStagingRecord {
    // SuppressSetData sets this true but does not copy it into the row. SuppressGetData sets it
    // from the row.
    bool used;
    bool include;
    double start;
    double stop;
    // Filled by putText from text capped at 20 characters.
    char16_t description[20];  // no terminator when all 20 are used
};

// SuppressGetData refills this from a row. A get at one index followed by a set at another
// therefore copies a row unless a setter changes it in between.
SuppressStagingRecord gSuppressStaging{};  // all zero at load

// A bad index is paired with code 46, and a conflict, such as between start and stop, with 51.
constexpr Handler kSetDataHandlers[] = {on<ListError>(46), on<SettingConflict>(51)};
constexpr Handler kGetDataHandlers[] = {on<ListError>(46)};

template <class Out, class Get> void getRow(int16_t* err, int16_t index, Out* out, Get get) {
    *err = 0;
    // Uses kNoHandlers, unlike getField in the memory family, so a failing Row gets no code from a
    // table here. *out is left untouched on failure.
    guarded(err, kNoHandlers, [&] {
        const Yol::NK::SuppressItem& row = suppressList().Row(widen(index));
        *out = static_cast<Out>(get(row));
    });
}

}  // namespace
}  // namespace dorvane

using dorvane::gSuppressStaging;
using dorvane::suppressList;
using namespace dorvane::api;
using SuppressRow = Yol::NK::SuppressItem;

LUMIVO_EXPORT void SuppressSetInclude(int16_t* err, int16_t include) {
    *err = 0;
    // Any nonzero value counts as true.
    gSuppressStaging.include = include != 0;
}
LUMIVO_EXPORT void SuppressSetStartFrequency(int16_t* err, double frequency) {
    *err = 0;
    gSuppressStaging.start = frequency;
}
LUMIVO_EXPORT void SuppressSetStopFrequency(int16_t* err, double frequency) {
    *err = 0;
    gSuppressStaging.stop = frequency;
}
LUMIVO_EXPORT void SuppressSetDescription(int16_t* err, const char** text) {
    *err = 0;
    // The text is capped at 20 characters to fit the staging array.
    putText(gSuppressStaging.description, textArgument(text, 20));
}

LUMIVO_EXPORT void SuppressSetData(int16_t* err, int16_t index) {
    *err = 0;
    // Set before the guarded store, so it stays true even when the store is rejected.
    gSuppressStaging.used = true;
    guarded(err, dorvane::kSetDataHandlers, [&] {
        // row.used is not taken from the staging record.
        SuppressRow row;
        row.include = gSuppressStaging.include;
        row.start = gSuppressStaging.start;
        row.stop = gSuppressStaging.stop;
        // takeText reads the array, which may have no terminator.
        row.description = takeText(gSuppressStaging.description);
        suppressList().StoreRow(widen(index), row);
    });
}

LUMIVO_EXPORT void SuppressIsInUse(int16_t* err, int16_t index, int16_t* used) {
    // The bool is returned as 1 or 0.
    dorvane::getRow(err, index, used, [](const SuppressRow& r) { return r.used ? 1 : 0; });
}
LUMIVO_EXPORT void SuppressGetInclude(int16_t* err, int16_t index, int16_t* include) {
    dorvane::getRow(err, index, include, [](const SuppressRow& r) { return r.include ? 1 : 0; });
}
LUMIVO_EXPORT void SuppressGetStartFrequency(int16_t* err, int16_t index, double* frequency) {
    dorvane::getRow(err, index, frequency, [](const SuppressRow& r) { return r.start; });
}
LUMIVO_EXPORT void SuppressGetStopFrequency(int16_t* err, int16_t index, double* frequency) {
    dorvane::getRow(err, index, frequency, [](const SuppressRow& r) { return r.stop; });
}
LUMIVO_EXPORT BSTR SuppressGetDescription(int16_t* err, int16_t index) {
    *err = 0;
    return guardedText(err, kNoHandlers, [&] {
        // Caps the returned text at kSuppressDescriptionChars.
        return suppressList().Row(widen(index)).description.substr(0, Yol::NK::kSuppressDescriptionChars);
    });
}

// Copies a row into the staging record, the reverse of SuppressSetData. A bad index gives code 46
// and leaves the staging record unchanged.
LUMIVO_EXPORT void SuppressGetData(int16_t* err, int16_t index) {
    *err = 0;
    guarded(err, dorvane::kGetDataHandlers, [&] {
        const SuppressRow& row = suppressList().Row(widen(index));
        gSuppressStaging.used = row.used;
        gSuppressStaging.include = row.include;
        gSuppressStaging.start = row.start;
        gSuppressStaging.stop = row.stop;
        putText(gSuppressStaging.description, row.description);
    });
}

LUMIVO_EXPORT void SuppressListGetFirstFreeIndex(int16_t* err, int16_t* index) {
    *err = 0;
    // When guarded reports a failure, *index is set to kSuppressCount.
    if (!guarded(err, kNoHandlers, [&] { *index = static_cast<int16_t>(suppressList().FirstFreeIndex()); }))
        *index = static_cast<int16_t>(Yol::NK::kSuppressCount);
}

// The suppress and antenna lists both hold 100 rows: one function answers for both.
LUMIVO_EXPORT void SuppressListGetMaxNumberOfItems(int16_t* err, int16_t* n) {
    *err = 0;
    *n = 100;
}

LUMIVO_EXPORT void SuppressListClear(int16_t* err) {
    *err = 0;
    guarded(err, kNoHandlers, [] { suppressList().Clear(); });
}

LUMIVO_EXPORT BSTR SuppressListGetName(int16_t* err) {
    *err = 0;
    return guardedText(err, kNoHandlers, [] { return suppressList().Name(); });
}

LUMIVO_EXPORT BSTR SuppressListGetDescription(int16_t* err) {
    *err = 0;
    return guardedText(err, kNoHandlers, [] { return suppressList().Description(); });
}

LUMIVO_EXPORT void SuppressListSetName(int16_t* err, const char** text) {
    *err = isNullText(text) ? 4 : 0;
    guarded(err, kNoHandlers, [&] { suppressList().SetName(textArgument(text, 100)); });
}

LUMIVO_EXPORT void SuppressListSetDescription(int16_t* err, const char** text) {
    *err = isNullText(text) ? 4 : 0;
    guarded(err, kNoHandlers, [&] { suppressList().SetDescription(textArgument(text, 100)); });
}

LUMIVO_EXPORT void SuppressListSort(int16_t* err) {
    *err = 0;
    // Sorts in place with no arguments. SuppressListSortAndMerge below also merges.
    guarded(err, kNoHandlers, [] { suppressList().Sort(); });
}

LUMIVO_EXPORT void SuppressListSortAndMerge(int16_t* err) {
    *err = 0;
    // Sorting and merging may change the number of rows in use.
    guarded(err, kNoHandlers, [] { suppressList().SortAndMerge(); });
}

LUMIVO_EXPORT void SuppressListLoadFile(int16_t* err, const char** path) {
    *err = 0;
    // pathArgument receives err, so it can set a code before the load runs.
    std::string file = pathArgument(err, path);
    // Reads the file's rows member into the shared suppress list.
    guarded(err, kLoadHandlersKeepText, [&] { Sys::Serialization::ReadListFile(file, suppressList(), Yol::NK::SuppressList::kRowsMember); });
}

LUMIVO_EXPORT void SuppressListSaveFile(int16_t* err, const char** path) {
    *err = 0;
    std::string file = pathArgument(err, path);
    // Writes the whole shared suppress list. Failures map through kSaveHandlersKeepText.
    guarded(err, kSaveHandlersKeepText, [&] { Sys::Serialization::WriteListFile(file, suppressList()); });
}
