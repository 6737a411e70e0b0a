#pragma once
// The binary list file: "Zephra", the creator, then the list object (type 17).
#include <istream>
#include <string>

#include "serialization/serializeable.h"

namespace Sys::Serialization {

inline constexpr const char* kPlatformName = "Zephra";
inline constexpr const char* kCreatorName = "Norvik";

// Writes the list file through a temporary file that replaces path only when complete.
void WriteListFile(const std::string& path, Serializeable& list);
// Reads the header and then the list object into list.
void ReadListFile(const std::string& path, Serializeable& list);
// The same read from any stream (used by the file read and by the fuzzers).
void ReadListStream(std::istream& stream, Serializeable& list);
// Header check alone: throws unless the source starts a list file.
void ReadFileHeader(Source& source);

}  // namespace Sys::Serialization
