/*
 * Tests the element blocks behind handles: sizes rounded up to powers of two and capped without
 * 32-bit wrap, reuse or replacement on re-allocation, locking, bounds-checked element access and
 * copies, and stale-handle detection.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "element_blocks.h"
#include "fennick.h"

namespace {

// Freeing a zero handle returns 0, so a guard whose allocation failed is destroyed without harm.
struct Block {
    GenElemsHandle h = 0;
    ~Block() { GenElemsFree(&h); }
};

// 630 doubles take 5040 bytes and round up to 8192. A count of zero or below still gets one
// element's size, and 2^27 doubles, exactly 2^30 bytes, is the largest case accepted.
TEST(ElementBlocks, SizesRoundUpToPowersOfTwo) {
    struct Case {
        int32_t count;
        int16_t size;
        uint64_t bytes;
    } cases[] = {{630, 8, 8192}, {512, 8, 4096}, {0, 8, 8}, {-5, 4, 4}, {1, 3, 4}, {1 << 27, 8, 1u << 30}};
    for (const Case& c : cases) {
        Block b;
        ASSERT_EQ(GenElemsAlloc(&b.h, c.count, c.size, 0), 0) << c.count;
        EXPECT_EQ(fennick::blockSize(b.h), c.bytes) << c.count;
    }
}

TEST(ElementBlocks, RefusesOversizeWithoutWrapping) {
    // 2^29 elements of 16 bytes wrap to 0 in 32 bits; the request must fail, not shrink.
    struct Case {
        int32_t count;
        int16_t size;
    } cases[] = {{1 << 29, 16}, {(1 << 27) + 1, 8}, {0x7fffffff, 0x7fff}, {10, 0}, {10, -8}};
    // (2^27 + 1) * 8 bytes would round up to 2^31, above the 2^30 that succeeds. A zero or
    // negative element size is refused too, and every failure leaves the handle 0.
    for (const Case& c : cases) {
        Block b;
        EXPECT_EQ(GenElemsAlloc(&b.h, c.count, c.size, 0), -1) << c.count << "x" << c.size;
        EXPECT_EQ(b.h, 0u);
    }
}

TEST(ElementBlocks, SameSizeKeepsBlockOtherSizeReplacesIt) {
    Block b;
    ASSERT_EQ(GenElemsAllocDbl(&b.h, 630, 0), 0);
    GenElemsDblSet(&b.h, 7, 2.5);
    GenElemsHandle first = b.h;
    // 1000 doubles need 8000 bytes, which fits the 8192-byte block already held, so both the
    // handle and the value at index 7 stay.
    ASSERT_EQ(GenElemsAllocDbl(&b.h, 1000, 0), 0);  // still 8192 bytes
    EXPECT_EQ(b.h, first);
    EXPECT_EQ(GenElemsDblGet(&b.h, 7), 2.5);

    size_t live = fennick::liveBlocks();
    // 10 doubles round to 128 bytes, so the block changes. With the last argument 0 the old block
    // is freed and the new one starts zeroed, so index 7 reads 0.
    ASSERT_EQ(GenElemsAllocDbl(&b.h, 10, 0), 0);
    EXPECT_NE(b.h, first);
    EXPECT_EQ(fennick::liveBlocks(), live);  // the old block went
    EXPECT_EQ(GenElemsDblGet(&b.h, 7), 0.0);
}

TEST(ElementBlocks, ReallocKeepsContentsAndRefusesLockedBlock) {
    Block b;
    ASSERT_EQ(GenElemsAlloc(&b.h, 4, 4, 0), 0);
    for (int i = 0; i < 4; ++i) GenElemsLongSet(&b.h, i, 100 + i);
    // The last argument 1 carries contents over: 100 longs are 400 bytes, rounded to 512, with the
    // first four values kept and the rest reading 0.
    ASSERT_EQ(GenElemsAlloc(&b.h, 100, 4, 1), 0);
    EXPECT_EQ(fennick::blockSize(b.h), 512u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(GenElemsLongGet(&b.h, i), 100 + i);
    EXPECT_EQ(GenElemsLongGet(&b.h, 99), 0);

    void* p = GenElemsLock(&b.h);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(GenElemsAlloc(&b.h, 1000, 4, 1), -1);  // a locked block cannot move
    EXPECT_EQ(fennick::blockSize(b.h), 512u);
    GenElemsUnlock(&b.h);
}

TEST(ElementBlocks, AccessOutsideTheBlockReadsZeroAndWritesNothing) {
    Block b;
    ASSERT_EQ(GenElemsAllocDbl(&b.h, 2, 0), 0);  // 16 bytes
    EXPECT_EQ(GenElemsDblSet(&b.h, 1, 9.0), 0);
    // Double index 2 is the first outside a 16-byte block. That block holds four longs, so index 4
    // is used for the long writes.
    for (int32_t index : {2, -1, 0x7fffffff, int32_t(0x80000000)}) {
        EXPECT_EQ(GenElemsDblSet(&b.h, index, 1.0), -1) << index;
        EXPECT_EQ(GenElemsDblGet(&b.h, index), 0.0) << index;
        EXPECT_EQ(GenElemsLongSet(&b.h, index == 2 ? 4 : index, 1), -1) << index;
    }
    EXPECT_EQ(GenElemsDblGet(&b.h, 1), 9.0);
}

TEST(ElementBlocks, NullAndStaleHandles) {
    EXPECT_EQ(GenElemsLock(nullptr), nullptr);
    EXPECT_EQ(GenElemsAlloc(nullptr, 1, 8, 0), -1);
    GenElemsHandle none = 0;
    EXPECT_EQ(GenElemsFree(&none), 0);
    EXPECT_EQ(GenElemsLock(&none), nullptr);
    EXPECT_EQ(GenElemsDblGet(&none, 0), 0.0);

    GenElemsHandle h = 0;
    ASSERT_EQ(GenElemsAllocDbl(&h, 1, 0), 0);
    // Freeing zeroes only the handle passed in; a copy of the old value must still be recognised
    // as stale.
    GenElemsHandle stale = h;
    EXPECT_EQ(GenElemsFree(&h), 0);
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(GenElemsLock(&stale), nullptr);
    EXPECT_EQ(GenElemsDblSet(&stale, 0, 1.0), -1);
}

TEST(ElementBlocks, CopyStaysInsideBothBlocks) {
    Block a, b;
    ASSERT_EQ(GenElemsAllocDbl(&a.h, 8, 0), 0);  // 64 bytes
    ASSERT_EQ(GenElemsAllocDbl(&b.h, 4, 0), 0);  // 32 bytes
    for (int i = 0; i < 8; ++i) GenElemsDblSet(&a.h, i, i + 0.5);
    // Four doubles fill the 32-byte target exactly; five would need 40 bytes and are refused.
    EXPECT_EQ(GenElemsCopy(&a.h, &b.h, 4, 8), 0);
    EXPECT_EQ(GenElemsDblGet(&b.h, 3), 3.5);
    EXPECT_EQ(GenElemsCopy(&a.h, &b.h, 5, 8), -1);
    EXPECT_EQ(GenElemsCopy(&a.h, &b.h, 1 << 30, 1), -1);
    EXPECT_EQ(GenElemsCopy(&a.h, &b.h, 0x20000001, 8), -1);  // wraps to 8 bytes in 32 bits
}

TEST(ElementBlocks, VbStrToGlobalFitsExactly) {
    Block b;
    ASSERT_EQ(GenElemsAlloc(&b.h, 16, 1, 0), 0);
    const char src[17] = "0123456789abcdef";
    EXPECT_EQ(GenVbStrToGlobal(b.h, 0, src, 16), 0);
    EXPECT_EQ(GenVbStrToGlobal(b.h, 4, "WXYZ", 4), 0);
    // Offset 1 with 16 bytes needs 17 bytes in a 16-byte block, so it returns 1. Refused writes
    // change nothing, as the final contents show.
    EXPECT_EQ(GenVbStrToGlobal(b.h, 1, src, 16), 1);
    EXPECT_EQ(GenVbStrToGlobal(b.h, 0x7fffffff, src, 0x7fffffff), 1);
    EXPECT_EQ(GenVbStrToGlobal(b.h, -1, src, 2), 1);
    EXPECT_EQ(GenVbStrToGlobal(0, 0, src, 1), 1);
    auto* p = static_cast<const char*>(GenElemsLock(&b.h));
    EXPECT_EQ(std::string(p, 16), "0123WXYZ89abcdef");
    GenElemsUnlock(&b.h);
}

}  // namespace
