#pragma once
// The binary list file: "Zephra", the creator, then the list object (type 17).
#include <cstdint>
#include <istream>
#include <string>

#include "serialization/serializeable.h"
#include "serialization/stream.h"

namespace Sys::Serialization {

inline constexpr const char* kPlatformName = "Zephra";
inline constexpr const char* kCreatorName = "Norvik";

// Writes the list file through a temporary file that replaces path only when complete.
void WriteListFile(const std::string& path, Serializeable& list);
// Reads the header and then the list object into list. The file names no kind: every list
// kind writes its rows under a member id of its own (rowsMember), and a list object without
// that member is a list of another kind, refused (TypeMismatch) before list changes.
void ReadListFile(const std::string& path, Serializeable& list, uint8_t rowsMember);
// The same read from any stream (used by the file read and by the fuzzers).
void ReadListStream(std::istream& stream, Serializeable& list, uint8_t rowsMember);
// Header check alone: throws unless the source starts a list file.
void ReadFileHeader(Source& source);

}  // namespace Sys::Serialization
