#pragma once
// The one reader of IEEE 488.2 definite-length blocks: "#", a digit n (1-9), n length
// digits, the data, then LF or CR LF. Bytes are fed as they arrive; data goes to a sink.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace ombrix {

class BlockReader {
public:
    // Longest list file. The largest the instrument holds is a correction set with full
    // tables, about 350 KB (two antenna factor blocks and an omniphase block of 1000 points,
    // 1000 azimuth blocks of 72 values); a memory list of 1024 entries stays below 250 KB.
    static constexpr uint64_t kMaxListLength = 1024ull * 1024;
    // Longest screen picture: a PNG of the largest screen, even uncompressed, is far below it.
    static constexpr uint64_t kMaxScreenLength = 8ull * 1024 * 1024;
    // Longest instrument file taken: the instrument's files are its lists and the screen
    // pictures it saves, so the largest screen bounds them all. Larger announcements are
    // refused before any data is read.
    static constexpr uint64_t kMaxLength = kMaxScreenLength;

    enum class State { Hash, Count, Length, Data, End, CrLf, Done, Failed };
    using Sink = std::function<void(std::string_view)>;

    explicit BlockReader(Sink sink, uint64_t maxLength = kMaxLength) : sink_(std::move(sink)), maxLength_(maxLength) {}

    // Consumes bytes up to the end of the block (or the first fault) and returns how many
    // were used; bytes behind the terminator are left to the caller.
    size_t feed(std::string_view bytes);
    // Data bytes that went straight to their destination, not through feed and the sink;
    // at most dataLeft().
    void tookData(size_t n);
    uint64_t dataLeft() const { return state_ == State::Data ? length_ - written_ : 0; }

    State state() const { return state_; }
    bool done() const { return state_ == State::Done; }
    bool failed() const { return state_ == State::Failed; }
    uint64_t length() const { return length_; }
    uint64_t written() const { return written_; }
    uint64_t maxLength() const { return maxLength_; }

private:
    Sink sink_;
    uint64_t maxLength_;
    State state_ = State::Hash;
    int digitsLeft_ = 0;
    uint64_t length_ = 0;
    uint64_t written_ = 0;
};

}  // namespace ombrix
