#pragma once
// The program's bindings into our own libraries, in one place. Each library is named once,
// by its file in the program folder; the start-up check, the About box's version list and
// every binding read that list. Each export is bound by name on its first call, its address
// then kept for the process (a missing library is looked for again on the next call), and
// typed from the library's public header, so a call that no longer fits the header does not
// compile:
//   auto fn = LUMIVO_BIND(Ombrix, scpiGetConnected);   // decltype(&::scpiGetConnected)
//   const libs::Export<libs::ListClearFn> clear = LUMIVO_EXPORT_OF(Dorvane, MemoryListClear);
// The list library (the editors' work area) is reached the same way, every export as
// lists/include/dorvane.h declares it:
//   int16_t err = 0;
//   libs::AnsiText path(fileName);
//   if (auto load = LUMIVO_BIND(Dorvane, MemoryListLoadFile); load && path) load(&err, path.arg());
//   if (auto get = LUMIVO_BIND(Dorvane, MemoryListGetName)) name = libs::takeUtf16(get(&err));
// Texts cross the boundary here: Windows-1252 in, UTF-16 BSTRs from Dorvane and Ombrix,
// ANSI-byte BSTRs from Fennick and Voxlin.
#include "dynlib/dynlib.h"

#include <QString>

#include <dorvane.h>
#include <fennick.h>
#include <ombrix.h>
#include <pixlor.h>
#include <voxlin.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace libs {

// In the order of the About box's version list.
enum class Library { Fennick, Pixlor, Voxlin, Trazel, Ombrix, Dorvane };

struct LibraryFile {
    Library library;
    const char* file;      // in the program folder; messages show it upper-cased
    int startupCheck;      // position in the start-up check (1 first), 0 when not checked there
    bool reportedPlainly;  // missing at start-up: a plain system box, the program's own needs it
};

inline constexpr std::array<LibraryFile, 6> kLibraries = {{
    {Library::Fennick, "libFennick.so", 1, true},
    {Library::Pixlor, "libPixlor.so", 0, false},
    {Library::Voxlin, "libVoxlin.so", 2, true},
    {Library::Trazel, "libTrazel.so", 5, false},
    {Library::Ombrix, "libOmbrix.so", 3, false},
    {Library::Dorvane, "libDorvane.so", 4, false},
}};

constexpr const char* fileOf(Library library) {
    for (const LibraryFile& l : kLibraries)
        if (l.library == library) return l.file;
    return "";
}

// One export of a library, with the type its public header gives it. A null name binds to
// nothing (a column of a table that a row does not use).
template <class Fn>
struct Export {
    Library library = Library::Fennick;
    const char* name = nullptr;
    Fn bind() const { return name ? dynlib::bind<Fn>(fileOf(library), name) : nullptr; }
};

// An export's name as a template argument, so that each export has one slot of its own.
template <size_t N>
struct ExportName {
    char text[N];
    constexpr ExportName(const char (&name)[N]) { std::copy_n(name, N, text); }
};

// The address of one export, found once: later calls read the slot, without a look-up or
// a lock. A library that is missing leaves the slot empty, so a later call looks again.
template <Library L, ExportName Name, class Fn>
Fn boundExport() {
    static std::atomic<Fn> slot{nullptr};
    Fn fn = slot.load(std::memory_order_acquire);
    if (!fn) {
        fn = Export<Fn>{L, Name.text}.bind();
        if (fn) slot.store(fn, std::memory_order_release);
    }
    return fn;
}

// Families of exports that share one signature (the first of each family stands for it).
using ListStartFindFn = decltype(&::scpiStartFindMemoryListFiles);
using ListDownloadFn = decltype(&::scpiGetMemoryListFile);
using ListUploadFn = decltype(&::scpiPutMemoryListFile);
using ListFindInFn = decltype(&::scpiFindInKfactorTableFiles);
using ListRemoveFn = decltype(&::scpiRemoveKfactorTableFile);
using ListClearFn = decltype(&::MemoryListClear);
using ListTextFn = decltype(&::MemoryListLoadFile);

// A text argument of an export: its Windows-1252 bytes, held while the object lives. A
// text that Windows-1252 cannot hold is refused (false) rather than sent mangled.
class AnsiText {
public:
    explicit AnsiText(const QString& text);
    AnsiText(const AnsiText&) = delete;
    AnsiText& operator=(const AnsiText&) = delete;
    explicit operator bool() const { return exact_; }
    const char* c_str() const { return bytes_.c_str(); }
    // The pointer-to-pointer form the exports take.
    const char** arg() {
        pointer_ = bytes_.c_str();
        return &pointer_;
    }

private:
    std::string bytes_;
    const char* pointer_ = nullptr;
    bool exact_;
};

// A BSTR result taken over and freed: UTF-16 text (Dorvane, Ombrix) or ANSI bytes
// (Fennick, Voxlin). Null gives a null QString.
QString takeUtf16(BSTR s);
// The same into target, which keeps its own text when it already holds this one (a list
// read back again gives mostly the texts it gave before).
void takeUtf16Into(QString& target, BSTR s);
QString takeAnsi(BSTR s);

}  // namespace libs

// The export fn of library (Fennick, Voxlin, Ombrix, Dorvane), typed from its header.
#define LUMIVO_EXPORT_OF(library, fn) (::libs::Export<decltype(&::fn)>{::libs::Library::library, #fn})
// The export bound (null when the library or the export is missing).
#define LUMIVO_BIND(library, fn) (::libs::boundExport<::libs::Library::library, #fn, decltype(&::fn)>())
