#pragma once
// Arrays of records as the list library exchanges them with the program: a descriptor with
// dimensions, bounds and element size in front of the element data, and a record
// description that names the fields the array owns (strings and nested arrays), so that
// clearing, resizing and destroying an array frees what its records hold.
//
// Layout (shared with callers outside C++, which may build descriptors of their own):
//   uint16 dims, uint16 features, uint32 elementSize, uint32 locks, [4 pad],
//   void* data, const RecordInfo* record, then dims bounds of {uint32 elements, int32 lowerBound}.
// Arrays that this layer did not allocate must carry kFixedSize: they are never resized or freed.
#include <cstddef>
#include <cstdint>

#include "oleaut/bstr.h"

namespace oleaut {

enum class FieldKind : uint32_t { Bstr = 1, Array = 2 };

// One owned field of a record: a BSTR or a SafeArray* at this byte offset.
struct RecordField {
    uint32_t offset;
    FieldKind kind;
};

struct RecordInfo {
    const char* name;
    uint32_t size;  // bytes per record
    const RecordField* fields;
    uint32_t fieldCount;
};

struct SafeArrayBound {
    uint32_t elements;
    int32_t lowerBound;
};

enum ArrayFeature : uint16_t {
    kFixedSize = 0x0010,  // neither resized nor freed by this layer
    kRecord = 0x0020,     // elements are records described by `record`
};

struct SafeArray {
    uint16_t dims;
    uint16_t features;
    uint32_t elementSize;
    uint32_t locks;
    void* data;
    const RecordInfo* record;
    SafeArrayBound bounds[1];  // dims entries
};

// Frees the owned fields of one record and zeroes it.
void clearRecord(const RecordInfo& info, void* record);

// New one-dimensional array of zeroed records (lower bound 0); null when out of memory.
SafeArray* createRecordVector(const RecordInfo& info, uint32_t count);
// New one-dimensional array of zeroed plain elements (doubles and the like).
SafeArray* createVector(uint32_t elementSize, uint32_t count);
// Frees the records' fields, the data and the descriptor; fixed-size arrays are left alone.
void destroy(SafeArray* a);

uint32_t dimensions(const SafeArray* a);
uint32_t elementSize(const SafeArray* a);
// Element count of a one-dimensional array; 0 otherwise.
uint32_t elementCount(const SafeArray* a);
bool isFixedSize(const SafeArray* a);
bool isLocked(const SafeArray* a);

// New element count of a one-dimensional array: dropped records are cleared, new ones zero.
// False for a fixed-size or locked array, or when memory runs out (the array is then unchanged).
bool resize(SafeArray* a, uint32_t count);

// Element i (from 0) of a one-dimensional array, null when out of range.
void* element(SafeArray* a, uint32_t i);
template <class T>
T* elementAs(SafeArray* a, uint32_t i) {
    return static_cast<T*>(element(a, i));
}

}  // namespace oleaut
