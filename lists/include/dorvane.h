#pragma once
// Dorvane: the instrument list library's exported functions.
// Codes are ListApiError values written to *err; texts come in as pointers to
// pointers to ANSI (Windows-1252) text and go out as new UTF-16 BSTRs owned by the caller.
#include <cstdint>

#include "lumivo_export.h"

using BSTR = char16_t*;

// ---- frame, limits and checks ----

// ---- memory list ----

// ---- suppress list ----

// ---- antenna list ----

// ---- k-factor table ----

// ---- correction set ----

// ---- level units ----
