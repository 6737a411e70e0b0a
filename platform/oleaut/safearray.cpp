/*
 * Manages one-dimensional arrays of plain values or records. createArray callocs both descriptor
 * and data, so new records own nothing. A record array keeps its RecordInfo, and clearRange walks
 * it through clearRecord, which frees each record's strings and, through destroy, its nested
 * arrays. resize and destroy clear only the elements they drop, and both leave kFixedSize arrays
 * alone.
 */
#include "oleaut/safearray.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace oleaut {
namespace {

void clearRange(SafeArray* a, uint32_t from, uint32_t to) {
    if (!a->record || !a->data) return;
    auto* base = static_cast<unsigned char*>(a->data);
    for (uint32_t i = from; i < to; ++i) clearRecord(*a->record, base + size_t(i) * a->elementSize);
}

SafeArray* createArray(uint32_t elementSize, uint32_t count, const RecordInfo* info) {
    // Zero-sized elements and counts whose byte size would overflow size_t give null.
    if (elementSize == 0 || count > std::numeric_limits<size_t>::max() / elementSize) return nullptr;
    auto* a = static_cast<SafeArray*>(std::calloc(1, sizeof(SafeArray)));
    if (!a) return nullptr;
    const size_t bytes = size_t(count) * elementSize;
    // An empty array has no data block, and element() then returns null for every index.
    a->data = bytes ? std::calloc(count, elementSize) : nullptr;
    if (bytes && !a->data) {
        std::free(a);
        return nullptr;
    }
    a->dims = 1;
    a->features = info ? kRecord : 0;
    a->elementSize = elementSize;
    a->record = info;
    a->bounds[0] = {count, 0};
    return a;
}

}  // namespace

void clearRecord(const RecordInfo& info, void* record) {
    auto* base = static_cast<unsigned char*>(record);
    for (uint32_t f = 0; f < info.fieldCount; ++f) {
        const RecordField& field = info.fields[f];
        // Any kind other than Bstr is read as a nested array pointer.
        if (field.kind == FieldKind::Bstr) {
            BSTR s;
            std::memcpy(&s, base + field.offset, sizeof s);
            freeString(s);
        } else {
            SafeArray* nested;
            std::memcpy(&nested, base + field.offset, sizeof nested);
            destroy(nested);
        }
    }
    // Zeroing leaves null pointers behind, so clearing the same record again frees nothing twice.
    std::memset(record, 0, info.size);
}

SafeArray* createRecordVector(const RecordInfo& info, uint32_t count) { return createArray(info.size, count, &info); }

SafeArray* createVector(uint32_t elementSize, uint32_t count) { return createArray(elementSize, count, nullptr); }

void destroy(SafeArray* a) {
    if (!a || isFixedSize(a)) return;
    clearRange(a, 0, elementCount(a));
    std::free(a->data);
    std::free(a);
}

uint32_t dimensions(const SafeArray* a) { return a ? a->dims : 0; }

uint32_t elementSize(const SafeArray* a) { return a ? a->elementSize : 0; }

uint32_t elementCount(const SafeArray* a) { return a && a->dims == 1 ? a->bounds[0].elements : 0; }

bool isFixedSize(const SafeArray* a) { return a && (a->features & kFixedSize); }

bool isLocked(const SafeArray* a) { return a && a->locks > 0; }

bool resize(SafeArray* a, uint32_t count) {
    if (!a || a->dims != 1 || isFixedSize(a) || isLocked(a) || a->elementSize == 0) return false;
    if (count > std::numeric_limits<size_t>::max() / a->elementSize) return false;
    const uint32_t old = a->bounds[0].elements;
    if (count == old) return true;
    if (count == 0) {
        clearRange(a, 0, old);
        std::free(a->data);
        a->data = nullptr;
        a->bounds[0].elements = 0;
        return true;
    }
    // The new block is allocated first, so running out of memory leaves the array untouched.
    void* grown = std::calloc(count, a->elementSize);
    if (!grown) return false;
    const uint32_t kept = count < old ? count : old;
    // Kept records move by byte copy and take their owned pointers with them, so only the dropped
    // range is cleared. Shrinking 5 to 2 copies records 0 and 1 and clears 2 to 4; growing clears
    // nothing.
    if (kept) std::memcpy(grown, a->data, size_t(kept) * a->elementSize);
    clearRange(a, kept, old);
    std::free(a->data);
    a->data = grown;
    a->bounds[0].elements = count;
    return true;
}

void* element(SafeArray* a, uint32_t i) {
    if (!a || a->dims != 1 || i >= a->bounds[0].elements || !a->data) return nullptr;
    return static_cast<unsigned char*>(a->data) + size_t(i) * a->elementSize;
}

}  // namespace oleaut
