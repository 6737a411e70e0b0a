// The k-factor family: the program's k-factor editor fills the process-wide table row by
// row, sorts it and saves it as a ".KFCTAB" list file, or loads one and reads it back.
#include "api/frame.h"
#include "correction/correction_objects.h"
#include "correction/kfactor_table.h"
#include "dorvane.h"
#include "serialization/list_file.h"

namespace {

using namespace dorvane::api;
using Sys::Serialization::PointerError;
using Sys::Serialization::ReadError;
using Sys::Serialization::TypeMismatch;
using Sys::Serialization::WriteError;
using Yol::Common::ListError;
using Yol::Common::ParameterError;
using Yol::Common::RangeError;

// Every export works on the one process-wide table, so rows added, edited and sorted through
// separate calls build up there.
Yol::NK::KFactorTable& Table() { return dorvane::kFactorTable(); }

// Names and descriptions arrive cut to the 100 characters a list text holds.
constexpr size_t kListTextChars = 100;

constexpr Handler kNameHandlers[] = {onParameter<ParameterError>(234, 22, true)};
constexpr Handler kDescriptionHandlers[] = {onParameter<ParameterError>(235, 23, true)};
constexpr Handler kRowHandlers[] = {on<ListError>(24, true)};
constexpr Handler kFrequencyHandlers[] = {on<ListError>(24, true), onParameter<RangeError>(236, 25, true)};
constexpr Handler kKFactorHandlers[] = {on<ListError>(24, true), onParameter<RangeError>(237, 26, true),
                                        onParameter<RangeError>(238, 26, true)};
// A type mismatch on save leaves the previous text.
constexpr Handler kTableSaveHandlers[] = {on<TypeMismatch>(52, false), on<WriteError>(53, true),
                                          on<PointerError>(55, true)};

template <class Read>
void GetRowValue(int16_t* err, int16_t index, double* value, Read read) {
    *err = 0;
    // The row is read even when value is null, so an index outside the table is still reported
    // through the row handlers.
    guarded(err, kRowHandlers, [&] {
        const double v = read(Table().At(widen(index)));
        if (value) *value = v;
    });
}

}  // namespace

LUMIVO_EXPORT void KfactorTableClear(int16_t* err) {
    *err = 0;
    guarded(err, kNoHandlers, [] { Table().Clear(); });
}

LUMIVO_EXPORT void KfactorInsert(int16_t* err) {
    *err = 0;
    // Appends a default row at the end; its fields are set afterwards by index, and the order is
    // restored only by KfactorTableSort.
    guarded(err, kNoHandlers, [] { Table().Append(Yol::NK::KFactorItem()); });
}

LUMIVO_EXPORT void KfactorTableGetNumberOfKFactors(int16_t* err, int16_t* count) {
    *err = 0;
    guarded(err, kNoHandlers, [&] {
        // Row indexes in these exports are int16_t, so the count is narrowed to that type.
        if (count) *count = int16_t(Table().Count());
    });
}

LUMIVO_EXPORT BSTR KfactorTableGetName(int16_t* err) {
    *err = 0;
    return guardedText(err, kNoHandlers, [] { return Table().Name(); });
}

LUMIVO_EXPORT BSTR KfactorTableGetDescription(int16_t* err) {
    *err = 0;
    return guardedText(err, kNoHandlers, [] { return Table().Description(); });
}

LUMIVO_EXPORT void KfactorTableSetName(int16_t* err, const char** text) {
    *err = isNullText(text) ? 4 : 0;
    // Text longer than 100 characters is cut by textArgument, not refused.
    guarded(err, kNameHandlers, [&] { Table().SetName(textArgument(text, kListTextChars)); });
}

LUMIVO_EXPORT void KfactorTableSetDescription(int16_t* err, const char** text) {
    *err = 0;
    guarded(err, kDescriptionHandlers, [&] { Table().SetDescription(textArgument(text, kListTextChars)); });
}

LUMIVO_EXPORT void KfactorGetFrequency(int16_t* err, int16_t index, double* value) {
    GetRowValue(err, index, value, [](const Yol::NK::KFactorItem& row) { return row.Frequency(); });
}

LUMIVO_EXPORT void KfactorGetPassive(int16_t* err, int16_t index, double* value) {
    GetRowValue(err, index, value, [](const Yol::NK::KFactorItem& row) { return double(row.Passive()); });
}

LUMIVO_EXPORT void KfactorGetActive(int16_t* err, int16_t index, double* value) {
    GetRowValue(err, index, value, [](const Yol::NK::KFactorItem& row) { return double(row.Active()); });
}

LUMIVO_EXPORT void KfactorSetFrequency(int16_t* err, int16_t index, double value) {
    *err = 0;
    // The range check is left to the table's SetFrequency; a RangeError it throws is handled
    // through the list above.
    guarded(err, kFrequencyHandlers, [&] { Table().SetFrequency(widen(index), value); });
}

LUMIVO_EXPORT void KfactorSetPassive(int16_t* err, int16_t index, double value) {
    *err = 0;
    guarded(err, kKFactorHandlers, [&] {
        // The index is judged before the value; the row changes only when the value passes.
        Yol::NK::KFactorItem row = Table().At(widen(index));
        row.SetPassive(float(value));
        Table().MutableAt(widen(index)) = row;
    });
}

// Same copy, set and store order as KfactorSetPassive, for the active column.
LUMIVO_EXPORT void KfactorSetActive(int16_t* err, int16_t index, double value) {
    *err = 0;
    guarded(err, kKFactorHandlers, [&] {
        Yol::NK::KFactorItem row = Table().At(widen(index));
        row.SetActive(float(value));
        Table().MutableAt(widen(index)) = row;
    });
}

LUMIVO_EXPORT void KfactorTableSort(int16_t* err) {
    *err = 0;
    guarded(err, kNoHandlers, [] { Table().Sort(); });
}

LUMIVO_EXPORT void KfactorTableLoadFile(int16_t* err, const char** path) {
    *err = 0;
    // pathArgument also receives err, so a bad path can be reported before any read.
    const std::string file = pathArgument(err, path);
    // Rows replaced by the read make the table look for its validity again through PostRead or
    // EndRead.
    guarded(err, kLoadHandlersKeepText, [&] { Sys::Serialization::ReadListFile(file, Table(), Yol::NK::KFactorTable::kRowsMember); });
}

LUMIVO_EXPORT void KfactorTableSaveFile(int16_t* err, const char** path) {
    *err = 0;
    const std::string file = pathArgument(err, path);
    guarded(err, kTableSaveHandlers, [&] {
        // An invalid table is refused before any file is touched.
        if (!Table().IsValid()) throw WriteError("Cannot write an invalid Kfactor table");
        Sys::Serialization::WriteListFile(file, Table());
    });
}
