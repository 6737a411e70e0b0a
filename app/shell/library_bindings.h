#pragma once
// The program's bindings into our own libraries, in one place. Each library is named once,
// by its file in the program folder; the start-up check, the About box's version list and
// every binding read that list. Each export is bound by name on first use and typed from
// the library's public header, so a call that no longer fits the header does not compile:
//   auto fn = LUMIVO_BIND(Ombrix, scpiGetConnected);   // decltype(&::scpiGetConnected)
//   const libs::Export<libs::ListClearFn> clear = LUMIVO_EXPORT_OF(Dorvane, MemoryListClear);
#include "dynlib/dynlib.h"

#include <dorvane.h>
#include <fennick.h>
#include <ombrix.h>
#include <pixlor.h>
#include <voxlin.h>

#include <array>
#include <cstdint>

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

// Families of exports that share one signature (the first of each family stands for it).
using ListStartFindFn = decltype(&::scpiStartFindMemoryListFiles);
using ListDownloadFn = decltype(&::scpiGetMemoryListFile);
using ListUploadFn = decltype(&::scpiPutMemoryListFile);
using ListFindInFn = decltype(&::scpiFindInKfactorTableFiles);
using ListRemoveFn = decltype(&::scpiRemoveKfactorTableFile);
using ListClearFn = decltype(&::MemoryListClear);
using ListTextFn = decltype(&::MemoryListLoadFile);

}  // namespace libs

// The export fn of library (Fennick, Voxlin, Ombrix, Dorvane), typed from its header.
#define LUMIVO_EXPORT_OF(library, fn) (::libs::Export<decltype(&::fn)>{::libs::Library::library, #fn})
// The export bound (null when the library or the export is missing).
#define LUMIVO_BIND(library, fn) (LUMIVO_EXPORT_OF(library, fn).bind())
