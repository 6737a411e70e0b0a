/*
 * Checks that BlockReader reads a block framed as '#', one digit giving how many length digits
 * follow, the length, that many data bytes passed to the sink, then '\n' or '\r\n'. run() slices
 * each wire into pieces of a fixed size and sums what feed() reports taken. Every case must end
 * the same way at step sizes 1, 2, 3 and 64. The second test follows length() and written() while
 * the data arrives split across feeds.
 */
#include "block_reader.h"

#include <gtest/gtest.h>

#include <string>

using ombrix::BlockReader;

namespace {

struct BlockCase {
    std::string wire;
    bool done;
    std::string data;
    size_t consumed;  // bytes the reader took when done
};

// Feeds the wire in pieces of `step` bytes as a socket might deliver them.
BlockReader::State run(const std::string& wire, size_t step, std::string& data, size_t& consumed) {
    data.clear();
    consumed = 0;
    BlockReader r([&](std::string_view d) { data.append(d); });
    // Feeding stops once the reader is done or failed, so bytes behind the terminator are never
    // offered. The sum therefore counts only the block itself.
    for (size_t i = 0; i < wire.size() && !r.done() && !r.failed(); i += step) {
        size_t n = std::min(step, wire.size() - i);
        // feed() may take less than it is given: for "#13a\nb\nrest" at step 64 the whole wire is
        // offered once, and 7 bytes are taken.
        consumed += r.feed(std::string_view(wire).substr(i, n));
    }
    return r.state();
}

}  // namespace

TEST(BlockReader, CasesWholeAndInPieces) {
    // "#15hello\r\n" is '#', one length digit, length 5, five data bytes and a two-byte
    // terminator, so 10 bytes are taken. Failing cases check only that Done is never reached and
    // what data reached the sink first.
    const BlockCase cases[] = {
        {"#15hello\n", true, "hello", 9},
        {"#15hello\r\n", true, "hello", 10},
        {"#10\n", true, "", 4},
        {"#13a\nb\nrest", true, "a\nb", 7},          // bytes behind the terminator are left
        {"#211#0123456789\n", true, "#0123456789", 16},
        {"#15helloX", false, "hello", 0},
        {"#15hello\r\r", false, "hello", 0},
        {"#05hello\n", false, "", 0},                   // indefinite length is not taken
        {"x15hello\n", false, "", 0},
        {"#1ahello\n", false, "", 0},
        {"#9999999999", false, "", 0},
        {"#9300000000", false, "", 0},                  // beyond the cap
        {"#15hel", false, "hel", 0},                    // still waiting: not done
    };
    for (const auto& c : cases) {
        for (size_t step : {size_t(1), size_t(2), size_t(3), size_t(64)}) {
            std::string data;
            size_t consumed;
            auto state = run(c.wire, step, data, consumed);
            EXPECT_EQ(state == BlockReader::State::Done, c.done) << c.wire << " step " << step;
            EXPECT_EQ(data, c.data) << c.wire << " step " << step;
            if (c.done) {
                EXPECT_EQ(consumed, c.consumed) << c.wire;
            }
        }
    }
}

TEST(BlockReader, CountsLengthAndWrittenBytes) {
    std::string data;
    BlockReader r([&](std::string_view d) { data.append(d); });
    // '#', three length digits and length 100: the header alone is 5 bytes.
    EXPECT_EQ(r.feed("#3100"), 5u);
    EXPECT_EQ(r.feed(std::string(40, 'x')), 40u);
    EXPECT_EQ(r.length(), 100u);
    EXPECT_EQ(r.written(), 40u);
    EXPECT_EQ(r.state(), BlockReader::State::Data);
    // 60 bytes complete the 100 and '\n' ends the block, so 61 are taken and "next" is left.
    EXPECT_EQ(r.feed(std::string(60, 'y') + "\nnext"), 61u);
    EXPECT_TRUE(r.done());
    EXPECT_EQ(data.size(), 100u);
}
