// The object read and write protocol with its hooks.
#include <algorithm>
#include <memory>
#include <exception>
#include <stdexcept>

#include "serialization/errors.h"
#include "serialization/serializeable.h"

namespace Sys::Serialization {

MemberMap::~MemberMap() {
    for (size_t i = 0; i < ownedCount_; ++i) owned_[i]->~Member();
}

void* MemberMap::allocate(size_t size, size_t align) {
    if (ownedCount_ == kMaxMembers) throw std::logic_error("Too many members in one class");
    size_t at = (used_ + align - 1) / align * align;
    if (at + size <= sizeof(buffer_)) {
        used_ = at + size;
        return buffer_ + at;
    }
    spill_.push_back(std::make_unique<std::byte[]>(size + align));
    void* p = spill_.back().get();
    size_t space = size + align;
    return std::align(align, size, p, space);
}

void MemberMap::insert(uint8_t id, Member* member) {
    if (id == kEndOfObject) throw std::logic_error("Member id 255 is the end mark");
    // A member that cannot move in this direction stays owned but is left out of the map.
    if (purpose_ == Purpose::Read ? !member->readable() : !member->writable()) return;
    size_t at = size_;
    while (at > 0 && entries_[at - 1].id > id) --at;  // ids usually come in order
    if (at > 0 && entries_[at - 1].id == id) throw std::logic_error("Member id used twice");
    for (size_t i = size_; i > at; --i) entries_[i] = entries_[i - 1];
    entries_[at] = Entry{id, member};
    ++size_;
}

namespace {

// A begin or end hook that throws must not take the host process down: its failure is
// passed on as a HookFailure, which the exported functions report as code 7.
template <class Hook> void guardHook(Hook&& hook) {
    try {
        hook();
    } catch (const std::exception& e) {
        throw HookFailure(e.what());
    } catch (...) {
        throw HookFailure("Unknown failure in a serialization hook");
    }
}

}  // namespace

void WriteObject(Serializeable& object, Destination& destination) {
    guardHook([&] { object.BeginWrite(); });
    try {
        object.PreWrite();
        MemberMap map(MemberMap::Purpose::Write);
        object.AddWriteMembers(map);
        object.BuildMembers(map);
        destination.writeMembers(map);
        object.PostWrite();
    } catch (...) {
        guardHook([&] { object.EndWrite(false); });
        throw;
    }
    guardHook([&] { object.EndWrite(true); });
}

void ReadObject(Serializeable& object, Source& source) {
    guardHook([&] { object.BeginRead(); });
    try {
        object.PreRead();
        MemberMap map(MemberMap::Purpose::Read);
        object.AddReadMembers(map);
        object.BuildMembers(map);
        source.readMembers(map);
        object.PostRead();
    } catch (...) {
        guardHook([&] { object.EndRead(false); });
        throw;
    }
    guardHook([&] { object.EndRead(true); });
}

}  // namespace Sys::Serialization
