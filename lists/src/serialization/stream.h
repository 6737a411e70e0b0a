#pragma once
// The binary, versioned encoding over a byte stream that the source or destination does not own.
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

#include "serialization/serializeable.h"

namespace Sys::Serialization {

class StreamSource : public Source {
public:
    // Deepest nesting of objects, collections and pairs a stream may hold; the lists need
    // three levels, foreign members a few more.
    static constexpr int kMaxDepth = 64;

    explicit StreamSource(std::istream& stream);

    uint8_t readTypeCode() override;
    void readMembers(MemberMap& map) override;
    void readWideString(std::u16string& value) override;
    void readByteString(std::string& value) override;
    void readDouble(double& value) override;
    void readFloat(float& value) override;
    void readUInt32(uint32_t& value) override;
    void readInt32(int32_t& value) override;
    void readUInt8(uint8_t& value) override;
    void readBool(bool& value) override;
    void skipValue(uint8_t code) override;
    void checkCount(uint32_t count, uint8_t elementCode) override;

    // Bytes not yet read; the stream's own size bounds every stored count.
    uint64_t bytesLeft() const { return size_ - position_; }

    // Where the next byte comes from, and a return to such a place: a reader may look ahead
    // and come back. A place still in the read-ahead costs nothing; one before it needs a
    // seekable stream (ReadError otherwise).
    uint64_t tell() const { return position_; }
    void seekTo(uint64_t position);

private:
    class Nesting;
    void readRaw(void* target, size_t n);
    void refill();
    void skipBytes(uint64_t n);

    std::streambuf* buffer_;
    std::streampos start_ = std::streampos(-1);  // where the stream stood; -1: not seekable
    uint64_t size_;
    uint64_t position_ = 0;
    int depth_ = 0;
    std::string scratch_;
    // Read-ahead: values are a few bytes each, so the stream is read in chunks.
    std::string chunk_;
    size_t chunkPos_ = 0;
};

class StreamDestination : public Destination {
public:
    explicit StreamDestination(std::ostream& stream);
    // Hands what is still buffered to the stream (WriteError when it refuses); the
    // destructor does the same and ignores a failure.
    void flush();
    ~StreamDestination() override;

    void writeTypeCode(TypeCode code) override;
    void writeMembers(MemberMap& map) override;
    void writeWideString(const std::u16string& value) override;
    void writeByteString(const std::string& value) override;
    void writeDouble(double value) override;
    void writeFloat(float value) override;
    void writeUInt32(uint32_t value) override;
    void writeInt32(int32_t value) override;
    void writeUInt8(uint8_t value) override;
    void writeBool(bool value) override;

private:
    void writeRaw(const void* data, size_t n);

    std::streambuf* buffer_;
    std::string scratch_;
    std::string pending_;  // written to the stream in large pieces
};

}  // namespace Sys::Serialization
