#pragma once
// Numbers typed into editor fields and read from the editors' CSV cells. "," and "." are
// both taken as the decimal point, whatever the regional settings: with a "," present every
// "." is dropped (a thousands mark) and the "," is the point, else the "." is. The result is
// then read by the regional-settings conversion (blanks around it and an exponent allowed).
// Values outside the limits are clamped without a message; only an empty field
// (txt::MsgFieldEmpty) and a text that is no number (txt::MsgNotNumeric) are refused, each
// only when the caller asks.
#include <QString>

#include <cstdint>

class QLineEdit;

// The regional decimal separator, one character.
QChar EdDecimalSeparator();
// The number of a text; ok false when the conversion refuses it.
double EdParseNumber(const QString& text, bool* ok);
// True and the number; false leaves value untouched.
bool EdTryParseNumber(QStringView text, double& value);

// Whether a character can stand in a number typed into a field: a digit, a sign, "." or ","
// (and the regional decimal point and thousands mark), an exponent mark or a blank.
bool EdIsNumberCharacter(QChar c);
// A number field refuses a character no number can hold as it is typed or pasted, so that
// a stray letter never reaches the check that runs when the field is left.
void EdAcceptNumbersOnly(QLineEdit* box);

// A number as the regional settings write it, without group separators (up to 15 digits).
QString EdRegionalText(double v);
// v / scale formatted by a number pattern ("#0.000000").
QString EdFormatScaled(double v, double scale, const QString& pattern);
// Frequencies are kept in Hz and shown in MHz with six decimals.
inline constexpr double kMHz = 1e6;
inline const QString kMHzPattern = QStringLiteral("#0.000000");
QString EdFormatMHz(double hz);

// Integer value of a clamped number: nearest, halves to the even neighbour.
int16_t EdRoundInteger(double v);

bool EdParseClampedText(QStringView text, double& value, double min, double max);
bool EdParseScaledText(QStringView text, double& value, double min, double max, double scale);

// CSV cells: a text that is no number shows the caller's message with the line number.
bool EdCsvReadDouble(const QString& text, double& value, double min, double max, int16_t messageId, int16_t line);
bool EdCsvReadInteger(const QString& text, int16_t& value, int16_t min, int16_t max, int16_t messageId, int16_t line);

// How a checked number goes back into its box.
enum class NumberShow {
    Pattern,         // the clamped value (÷ scale) by a number pattern
    Unrounded,       // the clamped number as typed, with any fraction
    Rounded,         // the rounded integer
};

// The check of one field without a box: the text the box then shows goes to shown.
// Returns false (value and shown untouched) for an empty text or a text that is no number.
bool EdCheckNumberText(const QString& text, double& value, double min, double max, double scale,
                       NumberShow show, const QString& pattern, bool reportEmpty, bool reportInvalid,
                       QString& shown);

bool EdCheckDoubleField(QLineEdit* box, double& value, double min, double max, const QString& pattern,
                        bool reportEmpty, bool reportInvalid);
bool EdCheckScaledField(QLineEdit* box, double& value, double min, double max, double scale,
                        const QString& pattern, bool reportEmpty, bool reportInvalid);
bool EdCheckIntegerField(QLineEdit* box, int16_t& value, int16_t min, int16_t max, bool reportEmpty,
                         bool reportInvalid);
bool EdCheckIntegerFieldRounded(QLineEdit* box, int16_t& value, int16_t min, int16_t max, bool reportEmpty,
                                bool reportInvalid);
