#pragma once
// Voxlin: texts of the program by numeric string id.
// Results are new BSTRs holding the ANSI (Windows-1252) bytes of the text, not UTF-16;
// the caller owns and frees them. A missing id is never an error: the look-ups return the
// caller's default text unformatted, LngGetCtrlSize returns 0.
#include <cstdint>

#include "lumivo_export.h"

using BSTR = char16_t*;

// One formatting argument: a number (its low 32 bits are used) or the address of an ANSI
// text for "%s", passed as a machine word.
using LngArg = uintptr_t;

// The text of id (a text ending in "_" continues with the next id), else the default.
LUMIVO_EXPORT BSTR LngGetStr(uint32_t id, const char* defaultText);

// The text of id used as a printf-style format with the arguments (output at most 1023
// characters), else the default unformatted.
LUMIVO_EXPORT BSTR LngGetStr1Arg(uint32_t id, const char* defaultText, LngArg a1);
LUMIVO_EXPORT BSTR LngGetStr2Arg(uint32_t id, const char* defaultText, LngArg a1, LngArg a2);
LUMIVO_EXPORT BSTR LngGetStr3Arg(uint32_t id, const char* defaultText, LngArg a1, LngArg a2, LngArg a3);
LUMIVO_EXPORT BSTR LngGetStrArgs(uint32_t id, const char* defaultText, LngArg a1, LngArg a2, LngArg a3,
                                 LngArg a4, LngArg a5, LngArg a6, LngArg a7, LngArg a8, LngArg a9,
                                 LngArg a10);

// Up to four comma-separated integers of the text of id (layout deltas of a control),
// stored in order into a, b, c, d; returns how many were read (0 to 4). Outputs beyond
// the count are left alone.
LUMIVO_EXPORT int16_t LngGetCtrlSize(uint32_t id, int32_t* a, int32_t* b, int32_t* c, int32_t* d);

// Called by the program's start-up library check; does nothing.
LUMIVO_EXPORT void VbLoad(void);
