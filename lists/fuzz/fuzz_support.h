#pragma once
// Shared by the list-file fuzzers: read bytes as a list file into an object, and when that
// succeeds, check that writing the object and reading it back succeeds as well.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "serialization/serialization.h"

namespace fuzz {

template <class List> bool readListBytes(const uint8_t* data, size_t size, List& list) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try {
        Sys::Serialization::ReadListStream(in, list, List::kRowsMember);
        return true;
    } catch (const std::exception&) {
        return false;  // every failure must be an exception, never a crash
    }
}

template <class List> void roundTrip(List& list) {
    std::ostringstream out;
    Sys::Serialization::StreamDestination destination(out);
    try {
        Sys::Serialization::WriteObject(list, destination);
        destination.flush();
    } catch (const Sys::Serialization::WriteError&) {
        return;  // a list that refuses to be written (a hook's own check)
    }
    std::istringstream in(out.str());
    Sys::Serialization::StreamSource source(in);
    List again;
    Sys::Serialization::ReadObject(again, source);  // what we wrote must read back
}

}  // namespace fuzz
