#pragma once
// Instrument > Display Screen: the instrument's current display fetched as a PNG over the
// link into a numbered temporary file beside the program and shown in a new screen window.
#include <cstdint>

void ScDisplayScreen();
void ScFetchScreen();

// The pause between the query and the reading of the answer (2000 ms), in which the
// instrument prepares its picture; a benchmark may shorten it.
void ScSetFetchPause(int32_t ms);
