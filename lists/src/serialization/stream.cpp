/*
 * Implements the little-endian binary encoding over a std::streambuf. StreamSource reads through a
 * 64 KiB read-ahead chunk and tracks its position against the stream's measured size, so every
 * stored length and count the remaining bytes cannot hold is refused before allocating, while a
 * scoped depth counter bounds nesting. readMembers walks the stored ids and the map's ascending
 * ids together, reading matches, skipping unknown members and leaving absent ones untouched.
 * StreamDestination gathers output in a pending string and hands it to the stream in 64 KiB
 * pieces, at flush or on destruction.
 */
#include "serialization/stream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "serialization/errors.h"
#include "text/cp1252.h"

// Values are copied byte for byte from memory, so the host byte order must match the file's.
static_assert(std::endian::native == std::endian::little, "list files are little-endian");

namespace Sys::Serialization {

void Source::expectType(TypeCode code) {
    if (readTypeCode() != static_cast<uint8_t>(code)) throw TypeMismatch(Text::UnexpectedType);
}

// Counts one level of nesting for as long as it lives.
class StreamSource::Nesting {
public:
    explicit Nesting(StreamSource& source) : source_(source) {
        // Increments first and undoes it before throwing, because no destructor runs for a
        // constructor that throws.
        if (++source_.depth_ > kMaxDepth) {
            --source_.depth_;
            throw ReadError(Text::NestedTooDeep);
        }
    }
    ~Nesting() { --source_.depth_; }

private:
    StreamSource& source_;
};

StreamSource::StreamSource(std::istream& stream) : buffer_(stream.rdbuf()) {
    // The size of a seekable stream bounds every count; others are trusted to end.
    size_ = std::numeric_limits<uint64_t>::max();
    if (!buffer_) return;
    // Measures from the current place to the end and seeks back, so positions count from where the
    // stream stood: a stream at 10 that ends at 110 gives size_ 100 and start_ 10. An unseekable
    // stream keeps the maximum size, so bytesLeft bounds nothing there.
    auto here = buffer_->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
    auto end = buffer_->pubseekoff(0, std::ios_base::end, std::ios_base::in);
    if (here != std::streampos(-1) && end != std::streampos(-1)) {
        buffer_->pubseekpos(here, std::ios_base::in);
        size_ = static_cast<uint64_t>(end - here);
        start_ = here;
    }
}

void StreamSource::seekTo(uint64_t position) {
    const uint64_t chunkStart = position_ - chunkPos_;
    // The chunk covers positions chunkStart to chunkStart plus its size; a target inside, end
    // included, only moves chunkPos_, which is what lets a look-ahead return work on an unseekable
    // stream.
    if (position >= chunkStart && position - chunkStart <= chunk_.size()) {
        chunkPos_ = static_cast<size_t>(position - chunkStart);
        position_ = position;
        return;
    }
    if (start_ == std::streampos(-1) || position > size_ ||
        buffer_->pubseekpos(start_ + std::streamoff(position), std::ios_base::in) == std::streampos(-1))
        throw ReadError(Text::ReadingStream);
    // The chunk is dropped so the next read refills from the new place.
    chunk_.clear();
    chunkPos_ = 0;
    position_ = position;
}

namespace {
constexpr size_t kChunk = 64 * 1024;
}

void StreamSource::refill() {
    // Keeps the unread bytes at the front and fills the rest; sgetn may return fewer, and a zero
    // or negative result leaves only the kept bytes, which readRaw treats as the end of data.
    chunk_.erase(0, chunkPos_);
    chunkPos_ = 0;
    size_t have = chunk_.size();
    chunk_.resize(kChunk);
    std::streamsize got = buffer_ ? buffer_->sgetn(chunk_.data() + have, static_cast<std::streamsize>(kChunk - have)) : 0;
    chunk_.resize(have + static_cast<size_t>(got > 0 ? got : 0));
}

void StreamSource::readRaw(void* target, size_t n) {
    // The size check comes first, so a read past the known end fails before any byte is copied.
    if (n > bytesLeft()) throw ReadError(Text::ReadingStream);
    char* out = static_cast<char*>(target);
    while (n > 0) {
        if (chunkPos_ == chunk_.size()) {
            refill();
            if (chunk_.empty()) throw ReadError(Text::ReadingStream);
        }
        size_t step = std::min(n, chunk_.size() - chunkPos_);
        std::memcpy(out, chunk_.data() + chunkPos_, step);
        chunkPos_ += step;
        out += step;
        n -= step;
        position_ += step;
    }
}

void StreamSource::skipBytes(uint64_t n) {
    char chunk[512];
    while (n > 0) {
        size_t step = n < sizeof(chunk) ? static_cast<size_t>(n) : sizeof(chunk);
        readRaw(chunk, step);
        n -= step;
    }
}

uint8_t StreamSource::readTypeCode() {
    uint8_t code;
    readRaw(&code, 1);
    return code;
}

void StreamSource::readUInt8(uint8_t& value) { readRaw(&value, 1); }

void StreamSource::readBool(bool& value) {
    uint8_t raw;
    readRaw(&raw, 1);
    value = raw != 0;
}

void StreamSource::readUInt32(uint32_t& value) { readRaw(&value, 4); }
void StreamSource::readInt32(int32_t& value) { readRaw(&value, 4); }
void StreamSource::readFloat(float& value) { readRaw(&value, 4); }
void StreamSource::readDouble(double& value) { readRaw(&value, 8); }

void StreamSource::readByteString(std::string& value) {
    uint32_t count;
    readUInt32(count);
    // Refused before resize, so a stored length of four billion with 100 bytes left throws instead
    // of allocating.
    if (count > bytesLeft()) throw ReadError(Text::ReadingStream);
    value.resize(count);
    if (count) readRaw(value.data(), count);
}

void StreamSource::readWideString(std::u16string& value) {
    readByteString(scratch_);
    value = text::utf8ToUtf16(scratch_);
}

void StreamSource::checkCount(uint32_t count, uint8_t elementCode) {
    // Multiplied in 64 bits, so a huge count times an element size cannot wrap past the check.
    if (static_cast<uint64_t>(count) * minPayloadSize(elementCode) > bytesLeft())
        throw ReadError(Text::ReadingStream);
}

void StreamSource::skipValue(uint8_t code) {
    switch (code) {
    case 0: case 1: case 2: skipBytes(1); return;
    case 3: case 4: case 5: skipBytes(2); return;
    case 6: case 7: case 8: case 9: case 12: case 20: skipBytes(4); return;
    case 10: case 11: case 13: case 14: skipBytes(8); return;
    case 15: case 16: {
        uint32_t count;
        readUInt32(count);
        if (count > bytesLeft()) throw ReadError(Text::ReadingStream);
        skipBytes(count);
        return;
    }
    case 17: {
        // Each nested body holds a Nesting level while skipped, so deeper than kMaxDepth throws
        // ReadError instead of recursing without bound.
        Nesting level(*this);
        for (;;) {
            uint8_t id;
            readUInt8(id);
            if (id == kEndOfObject) return;
            skipValue(readTypeCode());
        }
    }
    case 18: {
        Nesting level(*this);
        uint32_t count;
        readUInt32(count);
        uint8_t element = readTypeCode();
        // An empty collection returns before its element code is checked.
        if (count == 0) return;
        if (element > kLastTypeCode) throw TypeMismatch(Text::UnknownType);
        checkCount(count, element);
        for (uint32_t i = 0; i < count; ++i) skipValue(element);
        return;
    }
    case 19: {
        Nesting level(*this);
        skipValue(readTypeCode());
        skipValue(readTypeCode());
        return;
    }
    default:
        throw TypeMismatch(Text::UnknownType);
    }
}

void StreamSource::readMembers(MemberMap& map) {
    Nesting level(*this);
    const MemberMap& entries = map;
    size_t current = 0;
    uint8_t id;
    readUInt8(id);
    for (;;) {
        // With map ids 0 and 2 and stored ids 0, 1, 3, 255: 0 is read, 1 is skipped, 3 passes over
        // member 2, which keeps its value, then 3 is skipped and 255 ends the body. An early end
        // mark is above every id, so the remaining members are passed over the same way.
        if (current == entries.size() && id == kEndOfObject) return;
        if (current == entries.size() || id < entries[current].id) {
            // A member this class does not know (or one out of order): skip it whole.
            skipValue(readTypeCode());
            readUInt8(id);
        } else if (id == entries[current].id) {
            entries[current].member->Read(*this);
            readUInt8(id);
            ++current;
        } else {
            // The stored object lacks this member: it keeps its value.
            ++current;
        }
    }
}

StreamDestination::StreamDestination(std::ostream& stream) : buffer_(stream.rdbuf()) { pending_.reserve(kChunk); }

StreamDestination::~StreamDestination() {
    try {
        flush();
    } catch (...) {
        // Nothing to report to: whoever needed the bytes called flush() and saw the failure.
    }
}

void StreamDestination::flush() {
    if (pending_.empty()) return;
    // pending_ is cleared even on failure, so neither a later flush nor the destructor writes the
    // same bytes again.
    bool ok = buffer_ && buffer_->sputn(pending_.data(), static_cast<std::streamsize>(pending_.size())) ==
                             static_cast<std::streamsize>(pending_.size());
    pending_.clear();
    if (!ok) throw WriteError(Text::WritingStream);
}

void StreamDestination::writeRaw(const void* data, size_t n) {
    pending_.append(static_cast<const char*>(data), n);
    // Flushing here means any write may throw WriteError in the middle of an object.
    if (pending_.size() >= kChunk) flush();
}

void StreamDestination::writeTypeCode(TypeCode code) {
    uint8_t raw = static_cast<uint8_t>(code);
    writeRaw(&raw, 1);
}

void StreamDestination::writeUInt8(uint8_t value) { writeRaw(&value, 1); }

void StreamDestination::writeBool(bool value) {
    uint8_t raw = value ? 1 : 0;
    writeRaw(&raw, 1);
}

void StreamDestination::writeUInt32(uint32_t value) { writeRaw(&value, 4); }
void StreamDestination::writeInt32(int32_t value) { writeRaw(&value, 4); }
void StreamDestination::writeFloat(float value) { writeRaw(&value, 4); }
void StreamDestination::writeDouble(double value) { writeRaw(&value, 8); }

void StreamDestination::writeByteString(const std::string& value) {
    if (value.size() > std::numeric_limits<uint32_t>::max()) throw WriteError(Text::WritingStream);
    writeUInt32(static_cast<uint32_t>(value.size()));
    if (!value.empty()) writeRaw(value.data(), value.size());
}

void StreamDestination::writeWideString(const std::u16string& value) {
    scratch_ = text::utf16ToUtf8(value);
    writeByteString(scratch_);
}

void StreamDestination::writeMembers(MemberMap& map) {
    for (const auto& entry : map) {
        writeUInt8(entry.id);
        entry.member->Write(*this);
    }
    writeUInt8(kEndOfObject);
}

}  // namespace Sys::Serialization
