#pragma once
// The two link calls the shell makes itself, bound by name in libOmbrix.so: the connection
// state its menus poll, and the disconnect at the end. A library or export that cannot be
// bound counts as "not connected".
#include <cstdint>

int16_t LinkGetConnected();  // 0 connected, else 1
void LinkDisconnect();
