#include "editors/field_translation.h"

#include "shell/text_service.h"
#include "text_ids.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// The texts of a run of string ids, so that a code or a text is translated without asking
// the string table.
QStringList fetch(const CodeTextTable& table) {
    QStringList texts;
    for (int32_t code = 0; code < table.size; ++code) texts << LangGetString(table.first + static_cast<uint32_t>(code));
    return texts;
}

// A text's length and three of its characters in one number: texts of a run that differ
// there (nearly all) are told apart without comparing them.
uint64_t signature(const QChar* text, qsizetype size) {
    if (size == 0) return 0;
    return uint64_t(uint16_t(size)) | uint64_t(text[0].unicode()) << 16 | uint64_t(text[size / 2].unicode()) << 32 |
           uint64_t(text[size - 1].unicode()) << 48;
}

struct Run {
    QStringList texts;
    std::vector<uint64_t> signatures;  // of texts, by code
};

// Built once per run of ids and kept: the user-interface language does not change while
// the program runs. Texts with a placeholder (which may expand differently later) or none
// at all (no string library yet) are fetched again on every call instead.
const Run& runOf(const CodeTextTable& table) {
    struct Runs {
        std::vector<uint64_t> keys;  // a handful of runs: a scan of their keys beats a hash
        std::vector<std::unique_ptr<Run>> kept;
        // The run last found under each of a few slots: a reader asks for the same runs
        // on every line.
        std::array<std::pair<uint64_t, const Run*>, 32> recent{};
        Run fresh;
    };
    static Runs runs;
    const uint64_t key = uint64_t(table.first) << 32 | uint32_t(table.size);
    auto& recent = runs.recent[(table.first + uint32_t(table.size)) % runs.recent.size()];
    if (recent.second && recent.first == key) return *recent.second;
    for (size_t i = 0; i < runs.keys.size(); ++i)
        if (runs.keys[i] == key) {
            recent = {key, runs.kept[i].get()};
            return *runs.kept[i];
        }
    Run& fresh = runs.fresh;
    fresh.texts = fetch(table);
    fresh.signatures.clear();
    for (const QString& text : fresh.texts) fresh.signatures.push_back(signature(text.constData(), text.size()));
    bool keep = false;
    for (const QString& text : fresh.texts) {
        if (text.contains(QLatin1Char('@'))) return fresh;
        keep = keep || !text.isEmpty();
    }
    if (!keep) return fresh;
    runs.keys.push_back(key);
    runs.kept.push_back(std::make_unique<Run>(std::move(fresh)));
    return *runs.kept.back();
}

const QStringList& runTexts(const CodeTextTable& table) { return runOf(table).texts; }

}  // namespace

QString SuCodeToStr(const CodeTextTable& table, int32_t code) {
    if (code < 0 || code >= table.size) return LangGetString(txt::UnknownValue);
    return runTexts(table)[code];
}

int32_t SuStrToCode(const CodeTextTable& table, QAnyStringView text) {
    const Run& run = runOf(table);
    return text.visit([&](auto view) {
        if constexpr (std::is_same_v<decltype(view), QStringView>) {
            const uint64_t wanted = signature(view.data(), view.size());
            for (int32_t code = 0; code < table.size; ++code) {
                if (run.signatures[size_t(code)] != wanted) continue;
                const QString& t = run.texts[code];
                if (t.size() == view.size() && std::equal(t.constData(), t.constData() + t.size(), view.data()))
                    return code;
            }
        } else {
            for (int32_t code = 0; code < table.size; ++code)
                if (QAnyStringView::equal(run.texts[code], view)) return code;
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
