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

// value converted from level unit code `unit` to `targetUnit` (low bytes used); the reference
// level and its unit serve dB and percent of a reference. No error code; a missing value
// (1.7976931348623e308) stays missing.
LUMIVO_EXPORT double ConvertQvYvalueToUnit(double value, int32_t unit, int32_t referenceUnit, double reference,
                                           int32_t reserved, int32_t targetUnit);
