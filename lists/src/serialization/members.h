#pragma once
// MemberVar<T>: a member bound to a field of type T, for every type the lists store.
// Each writes its type code and payload and, when read, refuses any other type code.
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "serialization/errors.h"
#include "serialization/serializeable.h"
#include "serialization/static_vector.h"

namespace Sys::Serialization {

// How a value of T is encoded: its type code and its bare payload (no type code).
template <class T, class Enable = void> struct Codec;

template <> struct Codec<bool> {
    static constexpr TypeCode code = TypeCode::Bool;
    static void read(Source& s, bool& v) { s.readBool(v); }
    static void write(Destination& d, const bool& v) { d.writeBool(v); }
};
template <> struct Codec<uint32_t> {
    static constexpr TypeCode code = TypeCode::UInt32;
    static void read(Source& s, uint32_t& v) { s.readUInt32(v); }
    static void write(Destination& d, const uint32_t& v) { d.writeUInt32(v); }
};
template <> struct Codec<float> {
    static constexpr TypeCode code = TypeCode::Float;
    static void read(Source& s, float& v) { s.readFloat(v); }
    static void write(Destination& d, const float& v) { d.writeFloat(v); }
};
template <> struct Codec<double> {
    static constexpr TypeCode code = TypeCode::Double;
    static void read(Source& s, double& v) { s.readDouble(v); }
    static void write(Destination& d, const double& v) { d.writeDouble(v); }
};
template <> struct Codec<std::u16string> {
    static constexpr TypeCode code = TypeCode::WideString;
    static void read(Source& s, std::u16string& v) { s.readWideString(v); }
    static void write(Destination& d, const std::u16string& v) { d.writeWideString(v); }
};
template <> struct Codec<std::string> {
    static constexpr TypeCode code = TypeCode::ByteString;
    static void read(Source& s, std::string& v) { s.readByteString(v); }
    static void write(Destination& d, const std::string& v) { d.writeByteString(v); }
};
// Enumerations travel as four bytes.
template <class E> struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr TypeCode code = TypeCode::Enum;
    static void read(Source& s, E& v) {
        int32_t raw;
        s.readInt32(raw);
        v = static_cast<E>(raw);
    }
    static void write(Destination& d, const E& v) { d.writeInt32(static_cast<int32_t>(v)); }
};
// Objects travel as their member body.
template <class T> struct Codec<T, std::enable_if_t<std::is_base_of_v<Serializeable, T>>> {
    static constexpr TypeCode code = TypeCode::Object;
    static void read(Source& s, T& v) { ReadObject(v, s); }
    static void write(Destination& d, T& v) { WriteObject(v, d); }
};

template <class T> class MemberVar : public Member {
public:
    explicit MemberVar(T& field) : field_(field) {}
    void Read(Source& source) override {
        source.expectType(Codec<T>::code);
        Codec<T>::read(source, field_);
    }
    void Write(Destination& destination) override {
        destination.writeTypeCode(Codec<T>::code);
        Codec<T>::write(destination, field_);
    }

private:
    T& field_;
};

namespace detail {
// Reads a collection's count and element type. The caller bounds the count by the data left
// (checkCount) once it has emptied its field, so a refused count still leaves it emptied.
inline uint32_t readCollectionHead(Source& source, TypeCode element) {
    source.expectType(TypeCode::Collection);
    uint32_t count;
    source.readUInt32(count);
    source.expectType(element);
    return count;
}
inline void checkCollectionCount(Source& source, uint32_t count, TypeCode element) {
    source.checkCount(count, static_cast<uint8_t>(element));
}
inline void writeCollectionHead(Destination& d, uint32_t count, TypeCode element) {
    d.writeTypeCode(TypeCode::Collection);
    d.writeUInt32(count);
    d.writeTypeCode(element);
}
}  // namespace detail

// A vector of plain values or objects; a stored count above atMost is refused (ReadError)
// once the vector is emptied.
template <class T> class VectorMember : public Member {
public:
    explicit VectorMember(std::vector<T>& field, size_t atMost = std::numeric_limits<size_t>::max())
        : field_(field), atMost_(atMost) {}
    void Read(Source& source) override {
        uint32_t count = detail::readCollectionHead(source, Codec<T>::code);
        field_.clear();
        if (count > atMost_) throw ReadError(Text::TooManyEntries);
        detail::checkCollectionCount(source, count, Codec<T>::code);
        field_.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            T element{};
            Codec<T>::read(source, element);
            field_.push_back(std::move(element));
        }
    }
    void Write(Destination& destination) override {
        detail::writeCollectionHead(destination, static_cast<uint32_t>(field_.size()), Codec<T>::code);
        for (T& element : field_) Codec<T>::write(destination, element);
    }

private:
    std::vector<T>& field_;
    size_t atMost_;
};

template <class T> class MemberVar<std::vector<T>> : public VectorMember<T> {
public:
    explicit MemberVar(std::vector<T>& field) : VectorMember<T>(field) {}
};

// A fixed array: always written whole, read back only from exactly N elements.
template <class T, size_t N> class MemberVar<std::array<T, N>> : public Member {
public:
    explicit MemberVar(std::array<T, N>& field) : field_(field) {}
    void Read(Source& source) override {
        uint32_t count = detail::readCollectionHead(source, Codec<T>::code);
        detail::checkCollectionCount(source, count, Codec<T>::code);
        for (uint32_t i = 0; i < count; ++i) {
            T element{};
            Codec<T>::read(source, element);
            if (i >= N) throw ReadError(Text::TooManyItems);
            field_[i] = std::move(element);
        }
        if (count != N) throw ReadError(Text::SizeMismatch);
    }
    void Write(Destination& destination) override {
        detail::writeCollectionHead(destination, static_cast<uint32_t>(N), Codec<T>::code);
        for (T& element : field_) Codec<T>::write(destination, element);
    }

private:
    std::array<T, N>& field_;
};

// A capacity-bounded vector: never holds more than N elements, whatever a file says.
template <class T, size_t N> class MemberVar<StaticVector<T, N>> : public Member {
public:
    explicit MemberVar(StaticVector<T, N>& field) : field_(field) {}
    void Read(Source& source) override {
        uint32_t count = detail::readCollectionHead(source, Codec<T>::code);
        field_.clear();
        detail::checkCollectionCount(source, count, Codec<T>::code);
        for (uint32_t i = 0; i < count; ++i) {
            T element{};
            Codec<T>::read(source, element);
            if (field_.full()) throw ReadError(Text::TooManyEntries);
            field_.push_back(std::move(element));
        }
        if (field_.size() != count) throw ReadError(Text::SizeMismatch);
    }
    void Write(Destination& destination) override {
        detail::writeCollectionHead(destination, static_cast<uint32_t>(field_.size()), Codec<T>::code);
        for (T& element : field_) Codec<T>::write(destination, element);
    }

private:
    StaticVector<T, N>& field_;
};

}  // namespace Sys::Serialization
