// The object read and write protocol with its hooks.
#include <algorithm>
#include <exception>
#include <stdexcept>

#include "serialization/errors.h"
#include "serialization/serializeable.h"

namespace Sys::Serialization {

MemberMap::MemberMap(Purpose purpose) : purpose_(purpose) {
    owned_.reserve(24);
    entries_.reserve(24);
}

MemberMap::~MemberMap() {
    // The arena frees the memory; the members only need their destructors.
    for (Member* member : owned_) member->~Member();
}

void MemberMap::insert(uint8_t id, Member* member) {
    if (id == kEndOfObject) throw std::logic_error("Member id 255 is the end mark");
    // A member that cannot move in this direction stays owned but is left out of the map.
    if (purpose_ == Purpose::Read ? !member->readable() : !member->writable()) return;
    auto at = std::lower_bound(entries_.begin(), entries_.end(), id,
                               [](const Entry& e, uint8_t key) { return e.id < key; });
    if (at != entries_.end() && at->id == id) throw std::logic_error("Member id used twice");
    entries_.insert(at, Entry{id, member});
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
