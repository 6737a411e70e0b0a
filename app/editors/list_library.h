#pragma once
// The list library's exports that the editors call, bound by name in libDorvane.so on
// first use and typed from its public header, so a changed signature fails to compile.
// An export that cannot be bound answers code 7, like any failure inside the library.
#include "dorvane.h"
#include "dynlib/dynlib.h"

#include <QString>

#include <cstdint>
#include <string>

namespace listlib {

inline constexpr const char* kLibraryFile = "libDorvane.so";
inline constexpr int16_t kUnbound = 7;

template <class Fn>
Fn bound(const char* exportName) {
    return dynlib::bind<Fn>(kLibraryFile, exportName);
}

// Calls an export whose first argument is the error code; returns that code.
template <class Fn, class... Args>
int16_t call(const char* exportName, Args&&... args) {
    const Fn fn = bound<Fn>(exportName);
    if (!fn) return kUnbound;
    int16_t err = 0;
    fn(&err, std::forward<Args>(args)...);
    return err;
}

// Takes a text result of the library (UTF-16) and frees it.
QString takeText(BSTR text);
// Calls a text export with the error code first; a null result reads as "".
template <class Fn, class... Args>
QString callText(int16_t& err, const char* exportName, Args&&... args) {
    const Fn fn = bound<Fn>(exportName);
    err = kUnbound;
    if (!fn) return QString();
    err = 0;
    return takeText(fn(&err, std::forward<Args>(args)...));
}

// Windows-1252 bytes of a text argument.
std::string ansi(const QString& text);

}  // namespace listlib

// Binds an export by its own name with the type its declaration in dorvane.h has.
#define LISTLIB_CALL(name, ...) ::listlib::call<decltype(&::name)>(#name __VA_OPT__(,) __VA_ARGS__)
#define LISTLIB_TEXT(err, name, ...) ::listlib::callText<decltype(&::name)>(err, #name __VA_OPT__(,) __VA_ARGS__)
// Calls an export without an error code (the combination checks); 0 when unbound.
#define LISTLIB_PLAIN(name, ...)                                                          \
    [&]() -> decltype(::name(__VA_ARGS__)) {                                              \
        const auto fn = ::listlib::bound<decltype(&::name)>(#name);                       \
        return fn ? fn(__VA_ARGS__) : decltype(::name(__VA_ARGS__)){};                    \
    }()
