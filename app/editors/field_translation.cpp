#include "editors/field_translation.h"

#include "shell/text_service.h"
#include "text_ids.h"

namespace {

}  // namespace

QString SuCodeToStr(const CodeTextTable& table, int32_t code) {
    if (code < 0 || code >= table.size) return LangGetString(txt::UnknownValue);
    return LangGetString(table.first + static_cast<uint32_t>(code));
}

int32_t SuStrToCode(const CodeTextTable& table, const QString& text) {
    for (int32_t code = 0; code < table.size; ++code)
        if (LangGetString(table.first + static_cast<uint32_t>(code)) == text) return code;
    return table.size;
}

QStringList SuTableTexts(const CodeTextTable& table) {
    QStringList texts;
    for (int32_t code = 0; code < table.size; ++code) texts << LangGetString(table.first + static_cast<uint32_t>(code));
    return texts;
}

QString SuDemodulationToStr(int16_t code) { return SuCodeToStr(codetables::Demodulation, code); }
int16_t SuStrToDemodulation(const QString& text) {
    return static_cast<int16_t>(SuStrToCode(codetables::Demodulation, text));
}
QString SuBandwidthToStr(int16_t code) { return SuCodeToStr(codetables::IfBandwidth, code); }
int16_t SuStrToBandwidth(const QString& text) {
    return static_cast<int16_t>(SuStrToCode(codetables::IfBandwidth, text));
}
QString SuFrequencySpanToStr(int16_t code) { return SuCodeToStr(codetables::FrequencySpan, code); }
int16_t SuStrToFrequencySpan(const QString& text) {
    return static_cast<int16_t>(SuStrToCode(codetables::FrequencySpan, text));
}
QString SuDfStepToStr(int16_t code) { return SuCodeToStr(codetables::DfStep, code); }
int16_t SuStrToDfStep(const QString& text) { return static_cast<int16_t>(SuStrToCode(codetables::DfStep, text)); }
QString SuDfBandwidthToStr(int32_t code) { return SuCodeToStr(codetables::DfBandwidth, code); }
int32_t SuStrToDfBandwidth(const QString& text) { return SuStrToCode(codetables::DfBandwidth, text); }

QString SuNumberToBool(uint8_t flag) { return LangGetString(flag == 0 ? txt::FlagOff : txt::FlagOn); }

uint8_t SuBoolToNumber(const QString& text) {
    // Anything but "On" reads as "Off"; the diagnostic reporter this once called is empty.
    return text == LangGetString(txt::FlagOn) ? 1 : 0;
}
