#pragma once
// The process's one table of movable memory blocks. Blocks are known by 32-bit ids so
// that records shared with the program can hold them; the program, Fennick and Trazel
// all reach this table through Fennick's exports.
#include <cstddef>
#include <cstdint>

namespace fennick {

using BlockId = uint32_t;

constexpr uint64_t kMaxBlockBytes = uint64_t(1) << 30;

// Smallest power of two holding bytes; 0 when that exceeds kMaxBlockBytes.
uint64_t roundedBlockSize(uint64_t bytes);

// New zeroed block of bytes; 0 when it cannot be made.
BlockId allocBlock(uint64_t bytes);
// Resizes keeping the contents (new bytes zeroed); false leaves the block as it was.
// A locked block is never moved, so it cannot be resized.
bool reallocBlock(BlockId id, uint64_t bytes);
// False for an unknown id.
bool freeBlock(BlockId id);
// Size of a live block, 0 for an unknown id.
uint64_t blockSize(BlockId id);
// Address of the block, counted as one lock; null for an unknown id.
void* lockBlock(BlockId id);
bool unlockBlock(BlockId id);

// Count of live blocks (tests look for leaks with it).
size_t liveBlocks();

}  // namespace fennick
