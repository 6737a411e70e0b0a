/*
 * Keeps one table for the whole process that maps 32-bit ids to zero-filled heap blocks, each with
 * a size and a lock count, guarded by a single mutex that every function holds for its whole body.
 * lockBlock hands out a block's address and raises its count, and unlockBlock lowers it.
 * reallocBlock refuses while the count is above zero, so an address that has been handed out is
 * not moved by a resize.
 */
#include "element_blocks.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace fennick {
namespace {

struct Block {
    unsigned char* data = nullptr;
    uint64_t size = 0;
    // Number of lockBlock calls not yet matched by unlockBlock.
    int locks = 0;
};

// The table is shared by every thread of the process; one mutex keeps it whole.
struct Table {
    std::mutex mutex;
    std::unordered_map<BlockId, Block> blocks;
    // Starts at 1 because 0 is the value allocBlock returns on failure.
    BlockId next = 1;

    // Ids run upwards and skip 0 and ids still in use, so a freed id is not reused soon.
    BlockId freshId() {
        for (;;) {
            BlockId id = next++;
            // After the largest id the counter wraps to 0, and this sets it back to 1.
            if (next == 0) next = 1;
            if (id != 0 && blocks.find(id) == blocks.end()) return id;
        }
    }
};

Table& table() {
    static Table* t = new Table;  // never destroyed: blocks may be freed during exit
    return *t;
}

}  // namespace

uint64_t roundedBlockSize(uint64_t bytes) {
    if (bytes == 0 || bytes > kMaxBlockBytes) return 0;
    uint64_t size = 1;
    while (size < bytes) size <<= 1;
    return size;
}

BlockId allocBlock(uint64_t bytes) {
    if (bytes == 0 || bytes > kMaxBlockBytes) return 0;
    // Memory is obtained before the mutex is taken, so a failed calloc uses up no id.
    auto* data = static_cast<unsigned char*>(std::calloc(1, bytes));
    if (!data) return 0;
    Table& t = table();
    std::lock_guard lock(t.mutex);
    BlockId id = t.freshId();
    t.blocks.emplace(id, Block{data, bytes, 0});
    return id;
}

bool reallocBlock(BlockId id, uint64_t bytes) {
    if (bytes == 0 || bytes > kMaxBlockBytes) return false;
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.blocks.find(id);
    if (it == t.blocks.end() || it->second.locks > 0) return false;
    Block& b = it->second;
    auto* data = static_cast<unsigned char*>(std::realloc(b.data, bytes));
    // On failure realloc keeps the old pointer valid, so the block is left as it was.
    if (!data) return false;
    // realloc leaves any added tail undefined; growing a block from 16 to 32 bytes zeroes bytes 16
    // to 31 here.
    if (bytes > b.size) std::memset(data + b.size, 0, bytes - b.size);
    b.data = data;
    b.size = bytes;
    return true;
}

bool freeBlock(BlockId id) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.blocks.find(id);
    if (it == t.blocks.end()) return false;
    std::free(it->second.data);
    t.blocks.erase(it);
    return true;
}

uint64_t blockSize(BlockId id) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.blocks.find(id);
    return it == t.blocks.end() ? 0 : it->second.size;
}

void* lockBlock(BlockId id) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.blocks.find(id);
    if (it == t.blocks.end()) return nullptr;
    ++it->second.locks;
    return it->second.data;
}

bool unlockBlock(BlockId id) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.blocks.find(id);
    if (it == t.blocks.end() || it->second.locks == 0) return false;
    --it->second.locks;
    return true;
}

size_t liveBlocks() {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    return t.blocks.size();
}

}  // namespace fennick
