#pragma once
// Codes of memory and antenna list fields as the texts that grids and CSV files show,
// and back. Each code is the position of its text in a run of the string table; the texts
// of a run are fetched in the user-interface language once and kept in a table of the run.
// Reading a text is exact (case, blanks); a text no position holds gives the table's size.
#include <QAnyStringView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include "text_ids.h"

// A run of consecutive string ids: code c is the text of first + c.
struct CodeTextTable {
    uint32_t first;
    int32_t size;
};

namespace codetables {
inline constexpr CodeTextTable Demodulation{txt::DemodulationAm, 8};
inline constexpr CodeTextTable IfBandwidth{txt::IfBandwidth150Hz, 16};
inline constexpr CodeTextTable FrequencySpan{txt::FrequencySpan1kHz, 13};
inline constexpr CodeTextTable DfStep{txt::DfStep625mHz, 34};
inline constexpr CodeTextTable DfBandwidth{txt::DfBandwidthAuto, 33};
}  // namespace codetables

// The text of a code; txt::UnknownValue "Unknown" for a code outside the table.
QString SuCodeToStr(const CodeTextTable& table, int32_t code);
// The code of the first equal text; table.size when none is equal.
int32_t SuStrToCode(const CodeTextTable& table, QAnyStringView text);
// Every text of the table in code order (drop-down lists).
QStringList SuTableTexts(const CodeTextTable& table);

QString SuDemodulationToStr(int16_t code);
int16_t SuStrToDemodulation(QAnyStringView text);
QString SuBandwidthToStr(int16_t code);
int16_t SuStrToBandwidth(QAnyStringView text);
QString SuFrequencySpanToStr(int16_t code);
int16_t SuStrToFrequencySpan(QAnyStringView text);
QString SuDfStepToStr(int16_t code);
int16_t SuStrToDfStep(QAnyStringView text);
QString SuDfBandwidthToStr(int32_t code);
int32_t SuStrToDfBandwidth(QAnyStringView text);

// On/off flag: 0 "Off", anything else "On"; "On" reads 1, every other text 0.
QString SuNumberToBool(uint8_t flag);
uint8_t SuBoolToNumber(const QString& text);
