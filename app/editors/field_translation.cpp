#include "editors/field_translation.h"

#include "shell/text_service.h"
#include "text_ids.h"

#include <type_traits>
#include <vector>

namespace {

// The texts of a run of string ids, so that a code or a text is translated without asking
// the string table.
QStringList fetch(const CodeTextTable& table) {
    QStringList texts;
    for (int32_t code = 0; code < table.size; ++code) texts << LangGetString(table.first + static_cast<uint32_t>(code));
    return texts;
}

// Built once per run of ids and kept: the user-interface language does not change while
// the program runs. Texts with a placeholder (which may expand differently later) or none
// at all (no string library yet) are fetched again on every call instead.
const QStringList& runTexts(const CodeTextTable& table) {
    struct Kept {
        uint32_t first;
        int32_t size;
        QStringList texts;
    };
    static std::vector<Kept> kept;  // a handful of runs: a scan beats a hash
    static QStringList fresh;
    for (const Kept& k : kept)
        if (k.first == table.first && k.size == table.size) return k.texts;
    fresh = fetch(table);
    bool keep = false;
    for (const QString& text : fresh) {
        if (text.contains(QLatin1Char('@'))) return fresh;
        keep = keep || !text.isEmpty();
    }
    if (!keep) return fresh;
    kept.push_back({table.first, table.size, std::move(fresh)});
    return kept.back().texts;
}

}  // namespace

QString SuCodeToStr(const CodeTextTable& table, int32_t code) {
    if (code < 0 || code >= table.size) return LangGetString(txt::UnknownValue);
    return runTexts(table)[code];
}

int32_t SuStrToCode(const CodeTextTable& table, QAnyStringView text) {
    const QStringList& texts = runTexts(table);
    return text.visit([&](auto view) {
        for (int32_t code = 0; code < table.size; ++code) {
            const QString& t = texts[code];
            bool same;
            if constexpr (std::is_same_v<decltype(view), QStringView>) {
                // Texts of a few characters: compared in place, most differ in size or at once.
                same = t.size() == view.size();
                const QChar* a = t.constData();
                const QChar* b = view.data();
                for (qsizetype i = 0; same && i < view.size(); ++i) same = a[i] == b[i];
            } else
                same = QAnyStringView::equal(t, view);
            if (same) return code;
        }
        return table.size;
    });
}

QStringList SuTableTexts(const CodeTextTable& table) { return runTexts(table); }

QString SuDemodulationToStr(int16_t code) { return SuCodeToStr(codetables::Demodulation, code); }
int16_t SuStrToDemodulation(QAnyStringView text) {
    return static_cast<int16_t>(SuStrToCode(codetables::Demodulation, text));
}
QString SuBandwidthToStr(int16_t code) { return SuCodeToStr(codetables::IfBandwidth, code); }
int16_t SuStrToBandwidth(QAnyStringView text) {
    return static_cast<int16_t>(SuStrToCode(codetables::IfBandwidth, text));
}
QString SuFrequencySpanToStr(int16_t code) { return SuCodeToStr(codetables::FrequencySpan, code); }
int16_t SuStrToFrequencySpan(QAnyStringView text) {
    return static_cast<int16_t>(SuStrToCode(codetables::FrequencySpan, text));
}
QString SuDfStepToStr(int16_t code) { return SuCodeToStr(codetables::DfStep, code); }
int16_t SuStrToDfStep(QAnyStringView text) { return static_cast<int16_t>(SuStrToCode(codetables::DfStep, text)); }
QString SuDfBandwidthToStr(int32_t code) { return SuCodeToStr(codetables::DfBandwidth, code); }
int32_t SuStrToDfBandwidth(QAnyStringView text) { return SuStrToCode(codetables::DfBandwidth, text); }

QString SuNumberToBool(uint8_t flag) { return LangGetString(flag == 0 ? txt::FlagOff : txt::FlagOn); }

uint8_t SuBoolToNumber(const QString& text) {
    // Anything but "On" reads as "Off"; the diagnostic reporter this once called is empty.
    return text == LangGetString(txt::FlagOn) ? 1 : 0;
}
