// The correction-set functions of the type library "dorvaneAPI": the program's correction set
// editor loads and saves ".BIN" files through them, reads and writes the identification and
// module blocks and exchanges the three tables as arrays of records. Each returns 0 or 7.
#include <cstddef>
#include <cstring>
#include <exception>

#include "api/last_exception.h"
#include "correction/correction_objects.h"
#include "correction/corrset_dump.h"
#include "correction/corrset_item.h"
#include "correction/corrset_sample.h"
#include "dorvane.h"
#include "oleaut/safearray.h"
#include "text/cp1252.h"

namespace {

using Yol::NK::LumivoCorrectionSetItem;
using oleaut::SafeArray;

// Every exported function returns one of these two values; Guard turns any exception into kFailed.
constexpr int16_t kOk = 0;
constexpr int16_t kFailed = 7;

// Debug command selectors (high 16 bits of AntCorrDebug's argument).
constexpr uint16_t kDebugSetDumpSwitch = 1;
// Makes AntCorrDebug write the sample set to the relative path sample.bin.
constexpr uint16_t kDebugWriteSample = 2;

// Incoming arrays are checked against each record's element size. Only the azimuth record lists a
// field: its nested values array, at the offset of values.
const oleaut::RecordInfo kKFactorRecord = {"CorrSet_KFactorType", sizeof(CorrSet_KFactorType), nullptr, 0};
const oleaut::RecordInfo kOmniPhaseRecord = {"CorrSet_OmniPhaseType", sizeof(CorrSet_OmniPhaseType), nullptr, 0};
const oleaut::RecordField kAzimuthFields[] = {{offsetof(CorrSet_AzimType, values), oleaut::FieldKind::Array}};
const oleaut::RecordInfo kAzimuthRecord = {"CorrSet_AzimType", sizeof(CorrSet_AzimType), kAzimuthFields, 1};

LumivoCorrectionSetItem& Set() { return dorvane::correctionSet(); }

// A null pointer, a null string and an empty string all give an empty path. Load and save then
// fail, while the sample writer just writes nothing.
std::u16string AnsiArgument(const char* const* text) {
    return text && *text ? text::ansiToUtf16(*text) : std::u16string();
}

// Replaces the caller's string, as a reallocation in place does.
void Reassign(BSTR* target, std::u16string_view value) {
    // The new string is allocated before the old one is freed, so if allocation fails the caller's
    // string stays as it was and bad_alloc reaches Guard.
    BSTR fresh = oleaut::allocUtf16(value);
    if (!fresh) throw std::bad_alloc();
    oleaut::freeString(*target);
    *target = fresh;
}

std::u16string FromBstr(BSTR s) { return std::u16string(oleaut::utf16View(s)); }

// The caller's array made ready for n records: created when missing, grown when it may be.
// Arrays of another shape or element size are refused rather than written past.
bool EnsureRecordArray(SafeArray** array, const oleaut::RecordInfo& info, uint32_t n) {
    // A null pointer to the array fails. A missing array is created with exactly n records.
    if (!array) return false;
    if (!*array) {
        *array = oleaut::createRecordVector(info, n);
        return *array != nullptr;
    }
    SafeArray* a = *array;
    if (oleaut::dimensions(a) != 1 || oleaut::elementSize(a) != info.size || oleaut::isLocked(a)) return false;
    // A caller array of 10 records with 8 usable rows is kept at 10 and records 8 and 9 are
    // cleared by the getter; an array of 5 is resized to 8.
    if (oleaut::elementCount(a) >= n) return true;
    return oleaut::resize(a, n);
}

// The caller's array of records to read from; null when it is missing or malformed.
SafeArray* RecordArrayArgument(SafeArray** array, const oleaut::RecordInfo& info) {
    if (!array || !*array) return nullptr;
    SafeArray* a = *array;
    if (oleaut::dimensions(a) != 1 || oleaut::elementSize(a) != info.size) return nullptr;
    // A non-empty array without storage would leave nothing to copy records from.
    if (oleaut::elementCount(a) > 0 && !a->data) return nullptr;
    return a;
}

template <class Body>
int16_t Guard(Body&& body) noexcept {
    // noexcept at the export boundary: ListError, bad_alloc, range errors and any other exception
    // all end as kFailed.
    try {
        return body();
    } catch (...) {
        return kFailed;
    }
}

template <class Table>
uint32_t UsableRows(const Table& table) {
    // A table that fails IsValid (fewer than two rows, or frequencies not strictly ascending) is
    // reported as having no rows at all, not as a partial list.
    return table.IsValid() ? table.Count() : 0;
}

void SetUsed(int16_t* pnUsed, uint32_t n) {
    // Counts are at most the table capacity of 1000, so they fit the 16-bit field.
    if (pnUsed) *pnUsed = int16_t(n);
}

int16_t GetKFactor(SafeArray** array, int16_t* pnUsed) {
    auto& table = Set().KFactors();
    const uint32_t n = UsableRows(table);
    if (!EnsureRecordArray(array, kKFactorRecord, n)) return kFailed;
    SafeArray* a = *array;
    // The loop covers the whole array, not just n, so every record past n is overwritten with a
    // zeroed record whose used flag is 0.
    for (uint32_t i = 0; i < oleaut::elementCount(a); ++i) {
        auto* r = oleaut::elementAs<CorrSet_KFactorType>(a, i);
        CorrSet_KFactorType v{};
        if (i < n) {
            const auto& row = table.At(i);
            // The record takes the used flag 1, then the frequency, then active before passive.
            v = {1, row.Frequency(), row.Active(), row.Passive()};
        }
        std::memcpy(static_cast<void*>(r), &v, sizeof v);
    }
    SetUsed(pnUsed, n);
    return kOk;
}

int16_t GetOmniPhase(SafeArray** array, int16_t* pnUsed) {
    auto& table = Set().OmniPhases();
    const uint32_t n = UsableRows(table);
    if (!EnsureRecordArray(array, kOmniPhaseRecord, n)) return kFailed;
    SafeArray* a = *array;
    for (uint32_t i = 0; i < oleaut::elementCount(a); ++i) {
        auto* r = oleaut::elementAs<CorrSet_OmniPhaseType>(a, i);
        CorrSet_OmniPhaseType v{};
        if (i < n) {
            const auto& row = table.At(i);
            v = {1, row.Frequency(), row.OmniPhase()};
        }
        std::memcpy(static_cast<void*>(r), &v, sizeof v);
    }
    SetUsed(pnUsed, n);
    return kOk;
}

// A record's values array holding exactly count doubles; false when it cannot be made so.
bool PrepareValues(CorrSet_AzimType* r, uint32_t count) {
    // A missing values array is created with count doubles. An existing one must be
    // one-dimensional with 8-byte elements, and it is resized to exactly count, which may shrink
    // it.
    SafeArray* values = r->values;
    if (!values) {
        values = oleaut::createVector(sizeof(double), count);
        r->values = values;
        return values != nullptr;
    }
    if (oleaut::dimensions(values) != 1 || oleaut::elementSize(values) != sizeof(double)) return false;
    return oleaut::resize(values, count);
}

int16_t GetAzimuth(SafeArray** array, int16_t* pnUsed) {
    auto& table = Set().Azimuths();
    const uint32_t n = UsableRows(table);
    if (!EnsureRecordArray(array, kAzimuthRecord, n)) return kFailed;
    SafeArray* a = *array;
    for (uint32_t i = 0; i < oleaut::elementCount(a); ++i) {
        auto* r = oleaut::elementAs<CorrSet_AzimType>(a, i);
        if (i >= n) {
            // Further records keep their values arrays.
            r->used = 0;
            r->freq = 0.0;
            continue;
        }
        const auto& row = table.At(i);
        r->used = 1;
        r->freq = row.Frequency();
        // A failure here returns after earlier records were already filled, and pnUsed is left
        // unwritten.
        if (!PrepareValues(r, row.ValueCount())) return kFailed;
        for (uint32_t k = 0; k < row.ValueCount(); ++k) {
            // Each float value is widened to double for the caller's array.
            const double v = row.Value(k);
            std::memcpy(oleaut::element(r->values, k), &v, sizeof v);
        }
    }
    SetUsed(pnUsed, n);
    return kOk;
}

int16_t SetKFactor(SafeArray** array) {
    SafeArray* a = RecordArrayArgument(array, kKFactorRecord);
    if (!a) return kFailed;
    auto& table = Set().KFactors();
    // Clear runs before any record is read, so an early return leaves the table with only the rows
    // appended so far and with an empty name and description.
    table.Clear();
    for (uint32_t i = 0; i < oleaut::elementCount(a); ++i) {
        CorrSet_KFactorType v;
        std::memcpy(&v, oleaut::element(a, i), sizeof v);
        // Records whose used flag is 0 are skipped, so the caller's array may have gaps.
        if (!v.used) continue;
        Yol::NK::KFactorItem row;
        // The frequency is stored without the range test; only the two k-factors are checked.
        row.SetFrequencyUnchecked(v.frequency);
        try {
            // Values outside the instrument's range would save but never load again.
            row.SetPassive(float(v.passive));
            row.SetActive(float(v.active));
        } catch (const std::exception& e) {
            // Only these range errors store their text before returning; other failures reach
            // Guard without it.
            dorvane::setLastExceptionText(e);
            return kFailed;
        }
        // AppendUnique drops a row whose frequency is within 10 ULPs of one already kept, so the
        // first of two near-duplicates wins. A full table throws ListError, which Guard turns into
        // kFailed.
        table.AppendUnique(row);
    }
    // Reached only when every record was taken; any early return above skips this refresh.
    Set().RefreshBlocks(uint32_t(Yol::NK::BlockKind::KFactor));
    return kOk;
}

int16_t SetOmniPhase(SafeArray** array) {
    SafeArray* a = RecordArrayArgument(array, kOmniPhaseRecord);
    if (!a) return kFailed;
    auto& table = Set().OmniPhases();
    table.Clear();
    for (uint32_t i = 0; i < oleaut::elementCount(a); ++i) {
        CorrSet_OmniPhaseType v;
        std::memcpy(&v, oleaut::element(a, i), sizeof v);
        if (!v.used) continue;
        Yol::NK::OmniPhaseItem row;
        row.SetFrequencyUnchecked(v.frequency);
        // No range test: a phase outside 0 to 360 is stored as given.
        row.SetOmniPhaseUnchecked(float(v.value));
        table.AppendUnique(row);
    }
    Set().RefreshBlocks(uint32_t(Yol::NK::BlockKind::OmniPhase));
    return kOk;
}

int16_t SetAzimuth(SafeArray** array) {
    SafeArray* a = RecordArrayArgument(array, kAzimuthRecord);
    if (!a) return kFailed;
    auto& table = Set().Azimuths();
    table.Clear();
    for (uint32_t i = 0; i < oleaut::elementCount(a); ++i) {
        auto* r = oleaut::elementAs<CorrSet_AzimType>(a, i);
        if (!r->used) continue;
        Yol::NK::AzimuthItem row;
        // Unlike the other two setters, this one range-checks the frequency, and AppendValue
        // refuses angles outside 0 to 360 and more than 72 values. Either failure reaches Guard as
        // kFailed without stored text.
        row.SetFrequency(r->freq);
        SafeArray* values = r->values;
        if (values) {
            if (oleaut::dimensions(values) != 1 || oleaut::elementSize(values) != sizeof(double)) return kFailed;
            const uint32_t count = oleaut::elementCount(values);
            // A non-empty values array without storage is refused before any element is read.
            if (count > 0 && !values->data) return kFailed;
            for (uint32_t k = 0; k < count; ++k) {
                double v;
                std::memcpy(&v, oleaut::element(values, k), sizeof v);
                row.AppendValue(float(v));
            }
        }
        table.AppendUnique(row);
    }
    Set().RefreshBlocks(uint32_t(Yol::NK::BlockKind::Azimuth));
    return kOk;
}

}  // namespace

LUMIVO_EXPORT int16_t AntCorrLoadFile(const char** szStr) {
    return Guard([&] {
        if (!szStr) return kFailed;
        // The path is stored before it is checked or loaded, so AntCorrGetFileName reports the
        // attempted path even after a failed load.
        std::u16string& path = dorvane::correctionSetPath();
        path = AnsiArgument(szStr);
        if (path.empty()) return kFailed;
        if (!Set().LoadCorrectionSet(path)) return kFailed;
        // For a set loaded from a.BIN, the dump goes to a.BIN_load.asc.
        if (dorvane::dumpSwitch() & 1) Yol::NK::WriteSetTextDump(Set(), path + u"_load.asc");
        return kOk;
    });
}

LUMIVO_EXPORT int16_t AntCorrSaveFile(const char** szStr) {
    return Guard([&] {
        // Saving does not change the path that AntCorrGetFileName reports.
        const std::u16string path = AnsiArgument(szStr);
        if (path.empty()) return kFailed;
        if (!Set().SaveCorrectionSet(path)) return kFailed;
        if (dorvane::dumpSwitch() & 1) Yol::NK::WriteSetTextDump(Set(), path + u"_save.asc");
        return kOk;
    });
}

LUMIVO_EXPORT int16_t AntCorrCreateNew() {
    return Guard([] {
        Set().ResetCorrectionSet();
        return kOk;
    });
}

LUMIVO_EXPORT int16_t AntCorrGetFileName(BSTR* pFilename) {
    return Guard([&] {
        if (!pFilename) return kFailed;
        // This frees the caller's previous string and hands back a new one.
        Reassign(pFilename, dorvane::correctionSetPath());
        return kOk;
    });
}

LUMIVO_EXPORT int16_t AntCorrGetHeader(CorrSet_HeaderType* pHeader) {
    return Guard([&] {
        if (!pHeader) return kFailed;
        LumivoCorrectionSetItem& set = Set();
        // Each string field is replaced only once its new string exists. If the second allocation
        // fails, the name has already been replaced, while the manufacturer and the numeric fields
        // keep their old values.
        BSTR name = pHeader->antennaName;
        BSTR maker = pHeader->manufacturerName;
        Reassign(&name, set.ModelName());
        pHeader->antennaName = name;
        Reassign(&maker, set.ManufacturerName());
        pHeader->manufacturerName = maker;
        // Codes above 32767 come out as negative numbers in the 16-bit fields.
        pHeader->antennaCode = int16_t(set.AntennaCode());
        pHeader->antennaType = int16_t(set.AntennaType());
        pHeader->startFreq = set.BeginFrequency();
        pHeader->stopFreq = set.EndFrequency();
        pHeader->year = int16_t(set.Year());
        pHeader->month = int16_t(set.Month());
        pHeader->day = int16_t(set.Day());
        return kOk;
    });
}

LUMIVO_EXPORT int16_t AntCorrSetHeader(const CorrSet_HeaderType* pHeader) {
    return Guard([&] {
        if (!pHeader) return kFailed;
        LumivoCorrectionSetItem& set = Set();
        set.SetModelName(FromBstr(pHeader->antennaName));
        set.SetManufacturerName(FromBstr(pHeader->manufacturerName));
        set.SetAntennaCode(uint16_t(pHeader->antennaCode));
        set.SetAntennaType(uint16_t(pHeader->antennaType));
        set.SetBeginFrequency(pHeader->startFreq);
        set.SetEndFrequency(pHeader->stopFreq);
        set.SetDate(uint16_t(pHeader->year), uint16_t(pHeader->month), uint16_t(pHeader->day));
        return kOk;
    });
}

LUMIVO_EXPORT int16_t AntCorrGetModIdent(CorrSet_ModIdentType* pModIdent) {
    return Guard([&] {
        if (!pModIdent) return kFailed;
        LumivoCorrectionSetItem& set = Set();
        CorrSet_ModIdentType& m = *pModIdent;
        BSTR name = m.name;
        Reassign(&name, set.ModuleName());
        m.name = name;
        // Part number 12345678 splits into 1234 and 5678; serial number 123456789 splits into
        // 123456 and 789.
        m.partnumber_0 = int32_t(set.PartNumber() / 10000);
        m.partnumber_1 = int32_t(set.PartNumber() % 10000);
        m.partnumber_2 = set.PartNumberGroup3();
        m.hwcode = set.HardwareCode();
        m.product_idx_major = set.ProductIndex() / 100;
        m.product_idx_minor = set.ProductIndex() % 100;
        m.sn_major = int32_t(set.SerialNumber() / 1000);
        m.sn_minor = int32_t(set.SerialNumber() % 1000);
        m.readcode = set.ReadCode();
        m.testinstr_major = set.TestInstruction() / 100;
        m.testinstr_minor = set.TestInstruction() % 100;
        return kOk;
    });
}

LUMIVO_EXPORT int16_t AntCorrSetModIdent(const CorrSet_ModIdentType* pModIdent) {
    return Guard([&] {
        if (!pModIdent) return kFailed;
        LumivoCorrectionSetItem& set = Set();
        const CorrSet_ModIdentType& m = *pModIdent;
        // Each group keeps the digits its field holds.
        auto mod = [](int32_t v, uint32_t base) { return uint32_t(v) % base; };
        // A negative field is converted to uint32_t before the modulo, so -1 becomes 4294967295 %
        // 10000 = 7295; a first group of 12345 keeps 2345.
        set.SetPartNumber(mod(m.partnumber_0, 10000) * 10000 + mod(m.partnumber_1, 10000));
        set.SetPartNumberGroup3(uint8_t(mod(m.partnumber_2, 100)));
        // The hardware code and read code are cut to their low 8 and 16 bits, with no modulo step.
        set.SetHardwareCode(uint8_t(m.hwcode));
        set.SetProductIndex(uint16_t(mod(m.product_idx_major, 100) * 100 + mod(m.product_idx_minor, 100)));
        // The largest result is 999999 * 1000 + 999, which fits in 32 bits.
        set.SetSerialNumber(mod(m.sn_major, 1000000) * 1000 + mod(m.sn_minor, 1000));
        set.SetReadCode(uint16_t(m.readcode));
        set.SetTestInstruction(uint16_t(mod(m.testinstr_major, 100) * 100 + mod(m.testinstr_minor, 100)));
        set.SetModuleName(FromBstr(m.name));
        return kOk;
    });
}

LUMIVO_EXPORT int16_t AntCorrGetKFactor(SafeArray** ppKFactorArray, int16_t* pnUsed) {
    return Guard([&] { return GetKFactor(ppKFactorArray, pnUsed); });
}

LUMIVO_EXPORT int16_t AntCorrSetKFactor(SafeArray** ppKFactorArray) {
    return Guard([&] { return SetKFactor(ppKFactorArray); });
}

// Imports the caller's array, sorts the table by frequency and writes the table back into the same
// array. The set's blocks were refreshed inside SetKFactor, before this sort.
LUMIVO_EXPORT int16_t AntCorrSortKFactor(SafeArray** ppKFactorArray, int16_t* pnUsed) {
    return Guard([&] {
        const int16_t status = SetKFactor(ppKFactorArray);
        if (status != kOk) return status;
        Set().KFactors().Sort();
        return GetKFactor(ppKFactorArray, pnUsed);
    });
}

LUMIVO_EXPORT int16_t AntCorrGetOmniphase(SafeArray** ppOmniphaseArray, int16_t* pnUsed) {
    return Guard([&] { return GetOmniPhase(ppOmniphaseArray, pnUsed); });
}

LUMIVO_EXPORT int16_t AntCorrSetOmniphase(SafeArray** ppOmniphaseArray) {
    return Guard([&] { return SetOmniPhase(ppOmniphaseArray); });
}

LUMIVO_EXPORT int16_t AntCorrSortOmniphase(SafeArray** ppOmniphaseArray, int16_t* pnUsed) {
    return Guard([&] {
        const int16_t status = SetOmniPhase(ppOmniphaseArray);
        if (status != kOk) return status;
        Set().OmniPhases().Sort();
        return GetOmniPhase(ppOmniphaseArray, pnUsed);
    });
}

LUMIVO_EXPORT int16_t AntCorrGetAzimuth(SafeArray** ppAzimuthArray, int16_t* pnUsed) {
    return Guard([&] { return GetAzimuth(ppAzimuthArray, pnUsed); });
}

LUMIVO_EXPORT int16_t AntCorrSetAzimuth(SafeArray** ppAzimuthArray) {
    return Guard([&] { return SetAzimuth(ppAzimuthArray); });
}

LUMIVO_EXPORT int16_t AntCorrSortAzimuth(SafeArray** ppAzimuthArray, int16_t* pnUsed) {
    return Guard([&] {
        const int16_t status = SetAzimuth(ppAzimuthArray);
        if (status != kOk) return status;
        Set().Azimuths().Sort();
        return GetAzimuth(ppAzimuthArray, pnUsed);
    });
}

LUMIVO_EXPORT int16_t AntCorrCreateSampleBin(const char** szStr) {
    return Guard([&] {
        const std::u16string path = AnsiArgument(szStr);
        // An empty or missing path writes nothing and still returns kOk.
        if (!path.empty()) Yol::NK::WriteSampleSet(path);
        return kOk;
    });
}

LUMIVO_EXPORT int16_t AntCorrDebug(int32_t op) {
    return Guard([&] {
        // The high 16 bits select the command and the low 16 bits carry its argument. For example,
        // 0x00010001 sets the dump switch to 1, and 0x00020000 writes the sample set.
        const uint16_t selector = uint16_t(uint32_t(op) >> 16);
        if (selector == kDebugSetDumpSwitch) {
            dorvane::dumpSwitch() = uint16_t(op);
            return kOk;
        }
        if (selector == kDebugWriteSample) {
            const char* path = "sample.bin";
            // This goes through the exported function, whose own Guard runs inside this one.
            return AntCorrCreateSampleBin(&path);
        }
        return kFailed;
    });
}
