#pragma once
// Serializeable objects, their members and the abstract source and destination.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "serialization/type_codes.h"

namespace Sys::Serialization {

class Source;
class Destination;
class MemberMap;

// Base of every stored object. A class names its fields in BuildMembers; the hooks let it
// check itself before a write and repair itself after a read.
class Serializeable {
public:
    virtual ~Serializeable() = default;
    virtual void BuildMembers(MemberMap& map) = 0;
    virtual void AddReadMembers(MemberMap&) {}
    virtual void AddWriteMembers(MemberMap&) {}
    virtual void PreWrite() {}
    virtual void PostWrite() {}
    virtual void PreRead() {}
    virtual void PostRead() {}
    virtual void BeginRead() {}
    virtual void BeginWrite() {}
    virtual void EndRead(bool /*ok*/) {}
    virtual void EndWrite(bool /*ok*/) {}

protected:
    Serializeable() = default;
    Serializeable(const Serializeable&) = default;
    Serializeable& operator=(const Serializeable&) = default;
};

// One stored member: knows its type code and payload, bound to a field it does not own.
class Member {
public:
    virtual ~Member() = default;
    virtual void Read(Source& source) = 0;
    virtual void Write(Destination& destination) = 0;
    virtual bool readable() const { return true; }
    virtual bool writable() const { return true; }
};

template <class T> class MemberVar;

// Members of one object by ascending id. Lives for one object read or write; its members
// live in an inline buffer, since a full memory list builds some twenty thousand of them.
class MemberMap {
public:
    enum class Purpose { Read, Write };
    struct Entry {
        uint8_t id;
        Member* member;
    };
    // More members than this in one class is a programming error (std::logic_error).
    static constexpr size_t kMaxMembers = 64;

    explicit MemberMap(Purpose purpose) : purpose_(purpose) {}
    ~MemberMap();
    MemberMap(const MemberMap&) = delete;
    MemberMap& operator=(const MemberMap&) = delete;

    // The usual way to declare a member: map.add(id, field_).
    template <class T> void add(uint8_t id, T& field) { emplace<MemberVar<T>>(id, field); }

    // A member of a class of its own (a container with its own rules, a capped vector).
    template <class M, class... Args> void emplace(uint8_t id, Args&&... args) {
        void* place = allocate(sizeof(M), alignof(M));
        M* member = new (place) M(std::forward<Args>(args)...);
        owned_[ownedCount_++] = member;
        insert(id, member);
    }

    const Entry* begin() const { return entries_; }
    const Entry* end() const { return entries_ + size_; }
    size_t size() const { return size_; }
    const Entry& operator[](size_t i) const { return entries_[i]; }
    Purpose purpose() const { return purpose_; }

private:
    void* allocate(size_t size, size_t align);
    void insert(uint8_t id, Member* member);

    Purpose purpose_;
    Entry entries_[kMaxMembers];
    size_t size_ = 0;
    Member* owned_[kMaxMembers];
    size_t ownedCount_ = 0;
    alignas(std::max_align_t) std::byte buffer_[1024];
    size_t used_ = 0;
    std::vector<std::unique_ptr<std::byte[]>> spill_;  // members that did not fit the buffer
};

// Reads typed values from an encoded byte stream.
class Source {
public:
    virtual ~Source() = default;
    virtual uint8_t readTypeCode() = 0;
    // Versioned read of an object body into the map's members.
    virtual void readMembers(MemberMap& map) = 0;
    virtual void readWideString(std::u16string& value) = 0;
    virtual void readByteString(std::string& value) = 0;
    virtual void readDouble(double& value) = 0;
    virtual void readFloat(float& value) = 0;
    virtual void readUInt32(uint32_t& value) = 0;
    virtual void readInt32(int32_t& value) = 0;
    virtual void readUInt8(uint8_t& value) = 0;
    virtual void readBool(bool& value) = 0;
    // Reads and drops one payload of the type.
    virtual void skipValue(uint8_t code) = 0;
    // Refuses a stored element count that the data left cannot hold (ReadError).
    virtual void checkCount(uint32_t count, uint8_t elementCode) = 0;

    // Reads a type code and refuses any other than the expected one (TypeMismatch).
    void expectType(TypeCode code);
};

// Writes typed values to an encoded byte stream.
class Destination {
public:
    virtual ~Destination() = default;
    virtual void writeTypeCode(TypeCode code) = 0;
    virtual void writeMembers(MemberMap& map) = 0;
    virtual void writeWideString(const std::u16string& value) = 0;
    virtual void writeByteString(const std::string& value) = 0;
    virtual void writeDouble(double value) = 0;
    virtual void writeFloat(float value) = 0;
    virtual void writeUInt32(uint32_t value) = 0;
    virtual void writeInt32(int32_t value) = 0;
    virtual void writeUInt8(uint8_t value) = 0;
    virtual void writeBool(bool value) = 0;
};

// Move one object's members (not its own type code, which its container writes).
void WriteObject(Serializeable& object, Destination& destination);
void ReadObject(Serializeable& object, Source& source);

}  // namespace Sys::Serialization
