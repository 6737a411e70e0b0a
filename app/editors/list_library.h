#pragma once
// Calls into the list library for the editors, bound through the program's typed bindings
// (shell/library_bindings.h): an export whose signature no longer fits dorvane.h does not
// compile. Most exports write an error code through their first argument; these helpers
// return it. An export that cannot be bound answers code 7, like any failure inside the
// library.
#include "shell/library_bindings.h"
#include "shell/list_kinds.h"

#include <QString>

#include <cstdint>
#include <utility>

namespace listlib {

inline constexpr int16_t kUnbound = 7;

// Calls a bound export whose first argument is the error code; returns that code.
template <class Fn, class... Args>
int16_t call(Fn fn, Args&&... args) {
    if (!fn) return kUnbound;
    int16_t err = 0;
    fn(&err, std::forward<Args>(args)...);
    return err;
}

// Calls a text export with the error code first; a missing export gives "" and code 7.
template <class Fn, class... Args>
QString callText(int16_t& err, Fn fn, Args&&... args) {
    err = kUnbound;
    if (!fn) return QString();
    err = 0;
    return libs::takeUtf16(fn(&err, std::forward<Args>(args)...));
}

// The same into target, which keeps its text when the export gives the same one.
template <class Fn, class... Args>
int16_t callTextInto(QString& target, Fn fn, Args&&... args) {
    if (!fn) {
        target = QString();
        return kUnbound;
    }
    int16_t err = 0;
    libs::takeUtf16Into(target, fn(&err, std::forward<Args>(args)...));
    return err;
}

// Runs the calls in order until one returns a code other than 0; returns that code.
template <class... Calls>
int16_t firstError(Calls&&... calls) {
    int16_t err = 0;
    ((err == 0 ? (void)(err = calls()) : void()), ...);
    return err;
}

// The calls every list kind of the versioned files has (clear, load, name, save), from the
// kind's row of the kind table; a kind without a row answers code 7.
inline int16_t clearList(FileKind kind) {
    const ListKind* k = ListOf(kind);
    return k ? call(k->listLibrary.clear.bind()) : kUnbound;
}
inline int16_t loadList(FileKind kind, const char** path) {
    const ListKind* k = ListOf(kind);
    return k ? call(k->listLibrary.load.bind(), path) : kUnbound;
}
inline int16_t setListName(FileKind kind, const char** name) {
    const ListKind* k = ListOf(kind);
    return k ? call(k->listLibrary.setName.bind(), name) : kUnbound;
}
inline int16_t saveList(FileKind kind, const char** path) {
    const ListKind* k = ListOf(kind);
    return k ? call(k->listLibrary.save.bind(), path) : kUnbound;
}

}  // namespace listlib

#define LISTLIB_CALL(name, ...) ::listlib::call(LUMIVO_BIND(Dorvane, name) __VA_OPT__(, ) __VA_ARGS__)
#define LISTLIB_TEXT_INTO(target, name, ...) \
    ::listlib::callTextInto(target, LUMIVO_BIND(Dorvane, name) __VA_OPT__(, ) __VA_ARGS__)
#define LISTLIB_TEXT(err, name, ...) ::listlib::callText(err, LUMIVO_BIND(Dorvane, name) __VA_OPT__(, ) __VA_ARGS__)
// Calls an export without an error code (the combination checks); 0 when unbound.
#define LISTLIB_PLAIN(name, ...)                                               \
    [&]() -> decltype(::name(__VA_ARGS__)) {                                   \
        const auto fn = LUMIVO_BIND(Dorvane, name);                            \
        return fn ? fn(__VA_ARGS__) : decltype(::name(__VA_ARGS__)){};         \
    }()
