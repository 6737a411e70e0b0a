#pragma once
// The one-byte type codes that stand before every stored value.
#include <cstddef>
#include <cstdint>

namespace Sys::Serialization {

enum class TypeCode : uint8_t {
    Bool = 0,
    Int8 = 1,
    UInt8 = 2,
    Int16 = 3,
    UInt16 = 4,
    Char16 = 5,
    Int32 = 6,
    UInt32 = 7,
    Long = 8,
    ULong = 9,
    Int64 = 10,
    UInt64 = 11,
    Float = 12,
    Double = 13,
    Extended = 14,
    ByteString = 15,
    WideString = 16,
    Object = 17,
    Collection = 18,
    Pair = 19,
    Enum = 20,
};

inline constexpr uint8_t kLastTypeCode = 20;
// Member id byte that ends an object body; never a member id.
inline constexpr uint8_t kEndOfObject = 0xFF;

// Fewest bytes a payload of the type can take; bounds stored counts against the data left.
constexpr size_t minPayloadSize(uint8_t code) {
    switch (code) {
    case 0: case 1: case 2: return 1;
    case 3: case 4: case 5: return 2;
    case 6: case 7: case 8: case 9: case 12: case 20: return 4;
    case 10: case 11: case 13: case 14: return 8;
    case 15: case 16: return 4;   // the byte count
    case 17: return 1;            // the end byte
    case 18: return 5;            // count and element type
    case 19: return 2;            // two type codes
    default: return 1;
    }
}

}  // namespace Sys::Serialization
