#pragma once
// Test support: a FIFO takes a file's place at the very moment the file is opened, so that a
// reader which looks at a path and then opens it meets that race every time, not once in
// thousands of runs. The C library's open functions are interposed for the whole test
// program and pass every call through unchanged until a swap is armed; the swap happens
// once. Include this header in one source file of a test program only, and arm it only in
// a child process that the test waits for (a reader that opens the FIFO may wait for good).
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace fifoswap {

inline std::atomic<bool> gArmed{false};
inline char gTarget[4096];
inline char gFifo[4096];

// The next open of target (exactly this path text) first renames fifo over it.
inline void arm(const char* target, const char* fifo) {
    std::snprintf(gTarget, sizeof gTarget, "%s", target);
    std::snprintf(gFifo, sizeof gFifo, "%s", fifo);
    gArmed = true;
}

inline void swapIfArmed(const char* path) {
    if (!gArmed.load() || !path || std::strcmp(path, gTarget) != 0) return;
    gArmed = false;
    std::rename(gFifo, gTarget);
}

template <class Fn> Fn next(const char* name) { return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name)); }

inline mode_t modeOf(int flags, va_list args) {
    return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(args, unsigned)) : 0;
}

}  // namespace fifoswap

// Named by their symbols, whatever the system headers map open and fopen to, and visible to
// the shared libraries (the C++ and Qt libraries open files too).
#define FIFOSWAP_EXPORT __attribute__((visibility("default")))
extern "C" FIFOSWAP_EXPORT int fifoswap_open(const char* path, int flags, ...) __asm__("open");
extern "C" FIFOSWAP_EXPORT int fifoswap_open64(const char* path, int flags, ...) __asm__("open64");
extern "C" FIFOSWAP_EXPORT FILE* fifoswap_fopen(const char* path, const char* mode) __asm__("fopen");
extern "C" FIFOSWAP_EXPORT FILE* fifoswap_fopen64(const char* path, const char* mode) __asm__("fopen64");

extern "C" int fifoswap_open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = fifoswap::modeOf(flags, args);
    va_end(args);
    fifoswap::swapIfArmed(path);
    static const auto real = fifoswap::next<int (*)(const char*, int, ...)>("open");
    return real(path, flags, mode);
}

extern "C" int fifoswap_open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = fifoswap::modeOf(flags, args);
    va_end(args);
    fifoswap::swapIfArmed(path);
    static const auto real = fifoswap::next<int (*)(const char*, int, ...)>("open64");
    return real(path, flags, mode);
}

extern "C" FILE* fifoswap_fopen(const char* path, const char* mode) {
    fifoswap::swapIfArmed(path);
    static const auto real = fifoswap::next<FILE* (*)(const char*, const char*)>("fopen");
    return real(path, mode);
}

extern "C" FILE* fifoswap_fopen64(const char* path, const char* mode) {
    fifoswap::swapIfArmed(path);
    static const auto real = fifoswap::next<FILE* (*)(const char*, const char*)>("fopen64");
    return real(path, mode);
}
