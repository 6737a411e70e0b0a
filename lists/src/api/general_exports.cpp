// Exports that belong to no list family: the load probe, the last failure's text, the
// version, the three combination checks and the instrument's value limits.
#include "dorvane.h"

#include "api/frame.h"
#include "api/last_exception.h"
#include "common/receiver_settings.h"
#include "text/cp1252.h"

// The body is empty, so a call has no effect beyond the library being loaded.
LUMIVO_EXPORT void VbLoad() {}

// Clearing *err first means it changes only when guardedText reports a failure.
LUMIVO_EXPORT BSTR GetExceptionStringQV(int16_t* err) {
    *err = 0;
    // Turns the buffer kept by setLastExceptionText, at most 99 ANSI bytes, into UTF-16.
    // kNoHandlers gives no exception type a code from a table here.
    return dorvane::api::guardedText(err, dorvane::api::kNoHandlers,
                                     [] { return text::ansiToUtf16(dorvane::lastExceptionText()); });
}

LUMIVO_EXPORT BSTR GetQvFwVersion(int16_t* err) {
    *err = 0;
    return dorvane::api::guardedText(err, dorvane::api::kNoHandlers, [] {
        // The version text is built from fixed parts and reads 5.40.0000.
        return std::u16string(u"5") + u"." + u"40" + u"." + u"0000";
    });
}

LUMIVO_EXPORT int16_t CheckBandwidthAndDemodulation(int16_t bandwidth, int16_t demodulation) {
    // Forwards the 16-bit arguments to the 32-bit check. For example, bandwidth 9 with
    // demodulation 2 reads row 9, column 2 of the table, which is 0, so the pair is refused.
    return Yol::Common::CheckBandwidthAndDemodulation(bandwidth, demodulation);
}

LUMIVO_EXPORT int16_t CheckAutoFreqControlAndDemodulation(int16_t afc, int16_t demodulation) {
    // AFC 0 passes with any demodulation. AFC 1 passes only with demodulation 0, 1, 5, 6, 7 or 8,
    // so afc 1 with demodulation 3 gives 0.
    return Yol::Common::CheckAutoFreqControlAndDemodulation(afc, demodulation);
}

LUMIVO_EXPORT int16_t CheckIfPanSpanAndIfPanStep(int16_t span, int16_t step) {
    // Span 12 allows steps 21 to 33, so step 23 gives 1 and step 20 gives 0.
    return Yol::Common::CheckIfPanSpanAndIfPanStep(span, step);
}

// The limits the editors check before they call the library.
#define DORVANE_LIMIT(name, type, value)       \
    LUMIVO_EXPORT void name(int16_t* err, type* v) { \
        *err = 0;                              \
        *v = (value);                          \
    }

// Each line below defines an export that clears *err and writes a constant. The squelch, DF
// squelch, DF time and antenna number limits match the bounds in VFODataItem::Validate. The
// k-factor limits pass through float, so they hold float's nearest value to 99.9 rather than the
// double literal.
DORVANE_LIMIT(GetMinFrequencyApplication, double, 0.0)
DORVANE_LIMIT(GetMaxFrequencyApplication, double, 99999999999.0)
DORVANE_LIMIT(GetMinAntennaConverterOffset, double, -99999999990.0)
DORVANE_LIMIT(GetMaxAntennaConverterOffset, double, 99999999990.0)
DORVANE_LIMIT(GetMinSquelchLevel, double, -30.0)
DORVANE_LIMIT(GetMaxSquelchLevel, double, 110.0)
DORVANE_LIMIT(GetMinDfSquelchLevel, double, -50.0)
DORVANE_LIMIT(GetMaxDfSquelchLevel, double, 110.0)
DORVANE_LIMIT(GetMinDfMeasTimeInSec, double, 0.1)
DORVANE_LIMIT(GetMaxDfMeasTimeInSec, double, 10.0)
DORVANE_LIMIT(GetMinKFactorLevel, double, static_cast<double>(-99.9f))
DORVANE_LIMIT(GetMaxKFactorLevel, double, static_cast<double>(99.9f))
DORVANE_LIMIT(GetMinNorthOffset, double, 0.0)
DORVANE_LIMIT(GetMaxNorthOffset, double, 359.9)
DORVANE_LIMIT(GetMinAntennaNr, int16_t, 0)
DORVANE_LIMIT(GetMaxAntennaNr, int16_t, 99)
DORVANE_LIMIT(GetMaxAntennasIncluded, int16_t, 9)
DORVANE_LIMIT(GetMinAntennaBitPattern, int16_t, 0)
DORVANE_LIMIT(GetMaxAntennaBitPattern, int16_t, 3)
DORVANE_LIMIT(GetMinAntennaCode, int16_t, 0)
DORVANE_LIMIT(GetMaxAntennaCode, int16_t, 512)
DORVANE_LIMIT(GetMinMemoryNr, int16_t, 0)
DORVANE_LIMIT(GetMaxMemoryNr, int16_t, 1023)

#undef DORVANE_LIMIT
