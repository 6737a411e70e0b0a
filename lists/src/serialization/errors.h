#pragma once
// Failures of the serialization framework; the exported load and save functions turn them
// into the codes 52 (TypeMismatch), 53 (WriteError), 54 (ReadError) and 55 (PointerError).
#include <stdexcept>
#include <string>

namespace Sys::Serialization {

class SerializationError : public std::runtime_error {
public:
    explicit SerializationError(const std::string& text) : std::runtime_error(text) {}
};

class ReadError : public SerializationError {
public:
    explicit ReadError(const std::string& text) : SerializationError(text) {}
};

class WriteError : public SerializationError {
public:
    explicit WriteError(const std::string& text) : SerializationError(text) {}
};

class TypeMismatch : public SerializationError {
public:
    explicit TypeMismatch(const std::string& text) : SerializationError(text) {}
};

class PointerError : public SerializationError {
public:
    explicit PointerError(const std::string& text) : SerializationError(text) {}
};

// A begin or end hook failed. Deliberately not a SerializationError: the exported functions
// report it as a plain failure (code 7) with the hook's own text instead of ending the process.
class HookFailure : public std::runtime_error {
public:
    explicit HookFailure(const std::string& text) : std::runtime_error(text) {}
};

// The texts the framework raises; callers and tests compare against these.
namespace Text {
inline constexpr const char* OpenForReading = "Error opening file for reading";
inline constexpr const char* OpenForWriting = "Error opening file for writing";
inline constexpr const char* ReadingStream = "Error reading from stream";
inline constexpr const char* WritingStream = "Error writing to stream";
inline constexpr const char* UnexpectedType = "Unexpected type found in the source";
inline constexpr const char* UnknownType = "Found an unknown type.";
inline constexpr const char* SizeMismatch = "Size mismatch after unserializing collection";
inline constexpr const char* TooManyItems = "Too many items for static array";
inline constexpr const char* NotZephraFile = "File not recognized as an Zephra file";
inline constexpr const char* NullPointer = "Can not serialize to or from null pointers";
inline constexpr const char* NestedTooDeep = "Objects nested too deeply in the source";
inline constexpr const char* OtherListKind = "File holds a list of another kind";
// A list with room for a fixed number of entries: the text the user is shown for a file that
// holds more.
inline constexpr const char* TooManyEntries = "File holds more entries than the list can take";
}  // namespace Text

}  // namespace Sys::Serialization
