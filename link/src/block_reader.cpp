/*
 * Reads a definite-length block as a state machine driven byte by byte. feed moves through Hash,
 * Count, Length, Data, End and the optional CrLf, hands data slices to the sink and stops at Done
 * or Failed. tookData lets a caller that stored data bytes itself advance the same written_
 * counter, so both paths reach End the same way.
 */
#include "block_reader.h"

#include <algorithm>

namespace ombrix {

size_t BlockReader::feed(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size() && state_ != State::Done && state_ != State::Failed) {
        char c = bytes[i];
        switch (state_) {
        case State::Hash:
            state_ = c == '#' ? State::Count : State::Failed;
            ++i;
            break;
        case State::Count:
            if (c >= '1' && c <= '9') {
                digitsLeft_ = c - '0';
                length_ = 0;
                state_ = State::Length;
            } else {
                state_ = State::Failed;
            }
            ++i;
            break;
        case State::Length:
            ++i;
            if (c < '0' || c > '9') {
                state_ = State::Failed;
                break;
            }
            length_ = length_ * 10 + uint64_t(c - '0');
            // The limit is checked after every digit, so an oversized announcement fails before
            // any data is read and length_ cannot overflow. With the default 8 MiB limit,
            // "#9999999999" fails at its seventh length digit.
            if (length_ > maxLength_) {
                state_ = State::Failed;
                break;
            }
            // A zero length skips Data and goes straight to the terminator.
            if (--digitsLeft_ == 0) state_ = length_ == 0 ? State::End : State::Data;
            break;
        case State::Data: {
            // n is bounded by both the block's remaining data and the input, so no byte behind the
            // block reaches the sink.
            size_t n = size_t(std::min<uint64_t>(length_ - written_, bytes.size() - i));
            sink_(bytes.substr(i, n));
            written_ += n;
            i += n;
            if (written_ == length_) state_ = State::End;
            break;
        }
        case State::End:
            ++i;
            // Only LF or CR LF ends a block; any other byte fails it.
            state_ = c == '\n' ? State::Done : c == '\r' ? State::CrLf : State::Failed;
            break;
        case State::CrLf:
            ++i;
            state_ = c == '\n' ? State::Done : State::Failed;
            break;
        case State::Done:
        case State::Failed:
            break;
        }
    }
    return i;
}

void BlockReader::tookData(size_t n) {
    if (state_ != State::Data) return;
    // The clamp keeps written_ from passing length_, even when n is larger than dataLeft().
    written_ += std::min<uint64_t>(n, length_ - written_);
    if (written_ == length_) state_ = State::End;
}

}  // namespace ombrix
