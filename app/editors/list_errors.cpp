/*
 * Maps list-library error codes to message string ids through a fixed table and shows the matching
 * message. EdShowListError chooses the form of the message: a code without a table row shows the
 * unspecified message filled with the library's last exception text, and a mapped code shows its
 * message with or without a line number. EdShowListFileError puts the library's exception text
 * after the message for the serialisation codes 52 to 55 when that text is not empty. Every other
 * case goes through EdShowListError with show set.
 */
#include "editors/list_errors.h"

#include "editors/list_library.h"
#include "shell/message_service.h"
#include "shell/text_service.h"
#include "text_ids.h"

namespace {

// One table row: a list-library error code and the string id of its message.
struct CodeMessage {
    int16_t code;
    int16_t id;
};
// Rows are in ascending code order with gaps (for example 15, 17, 21, 58 and 59 have no row). No
// code appears twice, so the first match found by the search is the only one.
constexpr CodeMessage kMessages[] = {
    {8, txt::MsgIoInvalidAntennaListName},
    {9, txt::MsgIoInvalidAntennaListDescription},
    {10, txt::MsgIoInvalidAntennaIndex},
    {11, txt::MsgIoInvalidAntennaKFactorTableName},
    {12, txt::MsgIoInvalidAntennaName},
    {13, txt::MsgIoInvalidAntennaStartFrequency},
    {14, txt::MsgIoInvalidAntennaStopFrequency},
    {16, txt::MsgIoInvalidAntennaConverterFrequencyOffset},
    {18, txt::MsgIoAntennaPassiveBitPatternOutOfRange},
    {19, txt::MsgIoAntennaActiveBitPatternOutOfRange},
    {20, txt::MsgIoAntennaStartFrequencyGreaterThenStopFrequency},
    {22, txt::MsgIoInvalidKFactorTableName},
    {23, txt::MsgIoInvalidKFactorTableDescription},
    {24, txt::MsgIoInvalidKFactorTableIndex},
    {25, txt::MsgIoInvalidFrequencyKFactor},
    {26, txt::MsgIoInvalidPassiveKFactor},
    {27, txt::MsgIoInvalidActiveKFactor},
    {28, txt::MsgIoInvalidMemoryListName},
    {29, txt::MsgIoInvalidMemoryListDescription},
    {30, txt::MsgIoInvalidMemoryListIndex},
    {31, txt::MsgIoInvalidMemoryNumber},
    {32, txt::MsgIoMemoryInvalidSuppressed},
    {33, txt::MsgIoMemoryInvalidFrequency},
    {34, txt::MsgIoMemoryInvalidDemodulation},
    {35, txt::MsgIoMemoryInvalidBandWidth},
    {36, txt::MsgIoMemoryInvalidSquelchLevel},
    {37, txt::MsgIoMemoryInvalidSquelchSetting},
    {38, txt::MsgIoMemoryInvalidAFCSetting},
    {39, txt::MsgIoMemoryInvalidAttenuatorSetting},
    {40, txt::MsgIoMemoryInvalidAntennaNumber},
    {41, txt::MsgIoMemoryInvalidDescription},
    {42, txt::MsgIoMemoryItemNotInUse},
    {43, txt::MsgIoMemoryInvalidCombinationBandWidthAndDemodulation},
    {44, txt::MsgIoInvalidSuppressListName},
    {45, txt::MsgIoInvalidSuppressListDescription},
    {46, txt::MsgIoSuppressInvalidSuppressListIndex},
    {47, txt::MsgIoSuppressInvalidSuppressItemNumber},
    {48, txt::MsgIoSuppressInvalidSuppressStartFrequency},
    {49, txt::MsgIoSuppressInvalidSuppressStopFrequency},
    {50, txt::MsgIoSuppressInvalidSuppressDescription},
    {51, txt::MsgIoSuppressStartFrequencyGreaterThenStopFrequency},
    {52, txt::MsgIoSerialisationTypeMismatch},
    {53, txt::MsgIoSerialisationWriteError},
    {54, txt::MsgIoSerialisationReadError},
    {55, txt::MsgIoSerialisationPointerError},
    {56, txt::MsgIoInvalidChannelTableName},
    {57, txt::MsgIoInvalidChannelTableDescription},
    {60, txt::MsgIoInvalidCableModelName},
    {61, txt::MsgIoInvalidCableModelDescription},
    {65, txt::MsgIoInvalidTransducerName},
    {66, txt::MsgIoInvalidTransducerDescription},
    {70, txt::MsgIoInvalidStandardName},
    {71, txt::MsgIoInvalidStandardDescription},
    {72, txt::MsgIoInvalidUnit},
    {73, txt::MsgIoInvalidNumberOfDirections},
    {74, txt::MsgIoInvalidNumberOfTranducerFactors},
    {75, txt::MsgIoInvalidAscendingOrder},
    {77, txt::MsgIoMemoryInvalidDFSquelchSetting},
    {78, txt::MsgIoMemoryInvalidDFSquelchLevel},
    {79, txt::MsgIoMemoryInvalidDFMeasurementTime},
    {80, txt::MsgIoMemoryInvalidFrequencySpan},
    {81, txt::MsgIoMemoryInvalidDFStep},
    {82, txt::MsgIoMemoryInvalidCombinationSpanAndStep},
};

}  // namespace

// Linear search through the table. For example, code 33 gives MsgIoMemoryInvalidFrequency, while
// code 15 or a negative code gives MsgListIoUnspecified.
int16_t EdListErrorMessageId(int16_t code) {
    for (const CodeMessage& m : kMessages)
        if (m.code == code) return m.id;
    return txt::MsgListIoUnspecified;
}

// Asks the library for the text of its last exception through callText. An export that cannot be
// bound gives an empty string.
QString EdGetExceptionText() {
    int16_t err = 0;
    return LISTLIB_TEXT(err, GetExceptionStringQV);
}

void EdShowListFileError(int16_t code, int16_t line) {
    // Only codes 52 to 55 fetch the exception text. For example, code 53 with a non-empty reason
    // shows the MsgIoSerialisationWriteError text, a blank line, then the reason.
    const QString reason = code >= 52 && code <= 55 ? EdGetExceptionText() : QString();
    // An empty reason comes from any other code or from a library with no text. It takes the
    // ordinary path, which always shows because show is passed as true.
    if (reason.isEmpty()) return EdShowListError(code, line, true);
    const int16_t id = EdListErrorMessageId(code);
    MsgShowText(LangGetString(id) + QStringLiteral("\n\n") + reason, id);
}

void EdShowListError(int16_t code, int16_t line, bool show) {
    // With show false the call does nothing, so callers can pass their own flag instead of testing
    // it first.
    if (!show) return;
    const int16_t id = EdListErrorMessageId(code);
    if (id == txt::MsgListIoUnspecified) MsgShow1(id, EdGetExceptionText());
    else if (line >= 0) MsgShowNum(id, line);
    else MsgShow(id);
}
