#pragma once
// The frame every exported function shares: run the operation, turn the first matching
// failure into its ListApiError code, keep the failure's text for GetExceptionStringQV.
//
// Usage in an export:
//   LUMIVO_EXPORT void MemoryListLoadFile(int16_t* err, const char** path) {
//       *err = 0;
//       std::string file = dorvane::api::pathArgument(err, path);
//       dorvane::api::guarded(err, dorvane::api::kLoadHandlersKeepText, [&] { ... });
//   }
// Handlers are tried in order; a failure no handler takes is code 7 with its text kept.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <span>
#include <string>
#include <typeinfo>

#include "api/last_exception.h"
#include "common/exceptions.h"
#include "oleaut/bstr.h"
#include "serialization/errors.h"

namespace dorvane::api {

struct Handler {
    // Whether this handler takes the failure.
    bool (*takes)(const std::exception& e, int32_t parameterId);
    int32_t parameterId;  // for the parameter-id handlers; unused otherwise
    int16_t code;
    bool keepText;        // also replace the last-exception text
};

// Takes every failure of class E (and of classes derived from it).
template <class E> constexpr Handler on(int16_t code, bool keepText = false) {
    return Handler{[](const std::exception& e, int32_t) { return dynamic_cast<const E*>(&e) != nullptr; },
                   0, code, keepText};
}

// Takes a ParameterError (or RangeError) of class E about one parameter id.
template <class E> constexpr Handler onParameter(int32_t id, int16_t code, bool keepText = false) {
    return Handler{[](const std::exception& e, int32_t wanted) {
                       auto* p = dynamic_cast<const E*>(&e);
                       return p != nullptr && p->parameterId() == wanted;
                   },
                   id, code, keepText};
}

using Handlers = std::span<const Handler>;

// Code of a failure: the first handler that takes it, else 7 with the text kept.
int16_t classify(const std::exception& e, Handlers handlers);

// Runs body; on failure writes the code to *err and returns false. Never throws.
template <class Body> bool guarded(int16_t* err, Handlers handlers, Body&& body) noexcept {
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        *err = classify(e, handlers);
    } catch (...) {
        setLastExceptionText(std::string("Unknown exception"));
        *err = 7;
    }
    return false;
}

// Runs body that makes a UTF-16 text (a string, or a view into a list's own text); returns
// it as a new BSTR, or null after a failure.
template <class Body> BSTR guardedText(int16_t* err, Handlers handlers, Body&& body) noexcept {
    BSTR result = nullptr;
    guarded(err, handlers, [&] {
        const auto& text = body();
        result = oleaut::allocUtf16(std::u16string_view(text));
        if (!result) throw std::bad_alloc();
    });
    return result;
}

// The handlers of the load and save functions: 52, 53 or 54, 55, else 7.
inline constexpr Handler kLoadHandlersKeepText[] = {
    on<Sys::Serialization::TypeMismatch>(52, true),
    on<Sys::Serialization::ReadError>(54, true),
    on<Sys::Serialization::PointerError>(55, true),
};
inline constexpr Handler kSaveHandlersKeepText[] = {
    on<Sys::Serialization::TypeMismatch>(52, true),
    on<Sys::Serialization::WriteError>(53, true),
    on<Sys::Serialization::PointerError>(55, true),
};
// Only the catch-all: any failure is 7.
inline constexpr Handlers kNoHandlers{};

// A short index is widened with its sign: -1 becomes a large index that fails every test.
inline uint32_t widen(int16_t index) { return static_cast<uint32_t>(static_cast<int32_t>(index)); }

// Text fields of the staging records: UTF-16 characters padded with zeros, without a
// terminator when all are used.
template <size_t N> void putText(char16_t (&field)[N], const std::u16string& text) {
    std::fill(std::begin(field), std::end(field), u'\0');
    std::copy_n(text.begin(), std::min(text.size(), N), field);
}
template <size_t N> std::u16string takeText(const char16_t (&field)[N]) {
    return std::u16string(field, std::find(field, field + N, u'\0'));
}

// Text arguments: a pointer to a pointer to ANSI text. A null inner pointer is an empty text
// (the caller decides whether that is code 4). At most maxChars UTF-16 characters are kept.
std::u16string textArgument(const char* const* text, size_t maxChars);
bool isNullText(const char* const* text);
// A path argument in the file system's encoding; a null inner pointer sets *err to 4 and
// gives the empty path, which then fails to open.
std::string pathArgument(int16_t* err, const char* const* path);

}  // namespace dorvane::api
