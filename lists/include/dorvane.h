#pragma once
// Dorvane: the instrument list library's exported functions.
// Codes are ListApiError values written to *err; texts come in as pointers to
// pointers to ANSI (Windows-1252) text and go out as new UTF-16 BSTRs owned by the caller.
#include <cstdint>

#include "lumivo_export.h"

using BSTR = char16_t*;

// ---- frame, limits and checks ----
LUMIVO_EXPORT void VbLoad();
LUMIVO_EXPORT BSTR GetExceptionStringQV(int16_t* err);
LUMIVO_EXPORT BSTR GetQvFwVersion(int16_t* err);
LUMIVO_EXPORT int16_t CheckBandwidthAndDemodulation(int16_t bandwidth, int16_t demodulation);
LUMIVO_EXPORT int16_t CheckAutoFreqControlAndDemodulation(int16_t afc, int16_t demodulation);
LUMIVO_EXPORT int16_t CheckIfPanSpanAndIfPanStep(int16_t span, int16_t step);
LUMIVO_EXPORT void GetMinFrequencyApplication(int16_t* err, double* value);
LUMIVO_EXPORT void GetMaxFrequencyApplication(int16_t* err, double* value);
LUMIVO_EXPORT void GetMinAntennaConverterOffset(int16_t* err, double* value);
LUMIVO_EXPORT void GetMaxAntennaConverterOffset(int16_t* err, double* value);
LUMIVO_EXPORT void GetMinSquelchLevel(int16_t* err, double* value);
LUMIVO_EXPORT void GetMaxSquelchLevel(int16_t* err, double* value);
LUMIVO_EXPORT void GetMinDfSquelchLevel(int16_t* err, double* value);
LUMIVO_EXPORT void GetMaxDfSquelchLevel(int16_t* err, double* value);
LUMIVO_EXPORT void GetMinDfMeasTimeInSec(int16_t* err, double* value);
LUMIVO_EXPORT void GetMaxDfMeasTimeInSec(int16_t* err, double* value);
LUMIVO_EXPORT void GetMinKFactorLevel(int16_t* err, double* value);
LUMIVO_EXPORT void GetMaxKFactorLevel(int16_t* err, double* value);
LUMIVO_EXPORT void GetMinNorthOffset(int16_t* err, double* value);
LUMIVO_EXPORT void GetMaxNorthOffset(int16_t* err, double* value);
LUMIVO_EXPORT void GetMinAntennaNr(int16_t* err, int16_t* value);
LUMIVO_EXPORT void GetMaxAntennaNr(int16_t* err, int16_t* value);
LUMIVO_EXPORT void GetMaxAntennasIncluded(int16_t* err, int16_t* value);
LUMIVO_EXPORT void GetMinAntennaBitPattern(int16_t* err, int16_t* value);
LUMIVO_EXPORT void GetMaxAntennaBitPattern(int16_t* err, int16_t* value);
LUMIVO_EXPORT void GetMinAntennaCode(int16_t* err, int16_t* value);
LUMIVO_EXPORT void GetMaxAntennaCode(int16_t* err, int16_t* value);
LUMIVO_EXPORT void GetMinMemoryNr(int16_t* err, int16_t* value);
LUMIVO_EXPORT void GetMaxMemoryNr(int16_t* err, int16_t* value);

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
