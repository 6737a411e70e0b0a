/*
 * Two link calls, each bound by name on first use; an unbound export counts as not connected.
 */
#include "shell/link_state.h"

#include <dynlib/dynlib.h>

namespace {
constexpr const char* kLinkLibrary = "libOmbrix.so";
}

int16_t LinkGetConnected() {
    using Fn = int16_t (*)();
    // A function-local static: bound on the first call, and its result, null included, is kept
    // after that.
    static const Fn fn = dynlib::bind<Fn>(kLinkLibrary, "scpiGetConnected");
    return fn ? fn() : int16_t{1};
}

void LinkDisconnect() {
    using Fn = void (*)();
    static const Fn fn = dynlib::bind<Fn>(kLinkLibrary, "scpiDisconnect");
    if (fn) fn();
}
