#pragma once
// Shared helpers: numbers (GnlMulDiv computes in 64 bits, GnlVal and the Gnl*FromText
// parsers never overflow), check boxes, the folder dialog, the recycle bin, locale
// questions and form layout (FrmCenter, FrmSetClientSize, ...). Window tracking limits:
// fill MinSizeSubclass (Window and the four limits, pixels), then GnlSubclassMinSize;
// GnlUnsubclass restores the window's own limits.
#include <QByteArray>
#include <QPointer>
#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class QPushButton;

class QAbstractButton;
class QWidget;

// Marks a missing value in the tables of the list library.
inline constexpr double NoValueMarker = 1.7976931348623e308;

// Moves a file to the trash of its volume; where it cannot go the user is told why.
bool GnlRecycleFile(const QString& path);
// Frees a movable memory block of the general support library and sets the handle to 0.
void GnlGlobalFree(uint32_t& handle);
bool GnlGetCheck(const QAbstractButton* checkBox);
void GnlSetCheck(QAbstractButton* checkBox, bool checked);
bool GnlIsMetric();
float GnlInchToMm(float inch);
float GnlMmToInch(float mm);
bool GnlIsWindowsNT();
bool GnlIsNumericText(const QString& text);
// A text as Windows-1252 bytes (a character outside it becomes "?"), and bytes back to a text.
std::string GnlToAnsi(const QString& text);
QString GnlFromAnsi(std::string_view bytes);

int16_t GnlMaxInt(int16_t a, int16_t b);
int32_t GnlMaxLong(int32_t a, int32_t b);
int32_t GnlMinLong(int32_t a, int32_t b);
float GnlMaxSingle(float a, float b);
float GnlMinSingle(float a, float b);
double GnlMaxDouble(double a, double b);
double GnlMinDouble(double a, double b);
double GnlClampDouble(double value, double lower, double upper);
int32_t GnlClampLong(int32_t value, int32_t lower, int32_t upper);
bool GnlInRangeInt(int16_t value, int16_t lower, int16_t upper);
void GnlSwapInt(int16_t& a, int16_t& b);
int32_t GnlMulDiv(int32_t a, int32_t b, int32_t c);
int16_t GnlEngExponent(double value);
double GnlRoundUpTo(double value, double step);
QByteArray GnlJoinBytes(const QByteArray& a, const QByteArray& b);
int32_t GnlArrayLength(const QByteArray& array);
void GnlResizeBytes(QByteArray& array, int32_t n);

// The leading number of a text as the settings and file readers read it: blanks, sign,
// digits, one decimal point, an exponent, or "&H"/"&O" radix forms; 0 when there is none.
double GnlVal(const QString& text);
// GnlVal rounded (halves to even) to a 16- or 32-bit integer; empty when out of range.
std::optional<int16_t> GnlIntFromText(const QString& text);
std::optional<int32_t> GnlLongFromText(const QString& text);

// Folder dialog: the chosen folder, "" when cancelled (tests script it via seam).
QString GnlBrowseForFolder(QWidget* owner, const QString& title, const QString& startFolder);

// Window tracking limits, one window at a time.
struct MinSizeSubclassType {
    QPointer<QWidget> Window;
    int MinWidth = 0, MinHeight = 0, MaxWidth = 0, MaxHeight = 0;
    bool installed = false;
    QSize oldMin, oldMax;
};
extern MinSizeSubclassType MinSizeSubclass;
void GnlSubclassMinSize(QWidget* window);
void GnlUnsubclass(QWidget* window);

// Mouse wheel: a hooked form gets wheel turns over it as a call of its invokable
// MouseWheel(int keys, int delta, int x, int y) (screen pixels, 120 per notch).
void MwHook(QWidget* form);
void MwUnhook(QWidget* form);
bool MwPointInWindow(QWidget* window, int x, int y);

void FrmCenter(QWidget* form);
// A named push button that never becomes the default on its own (the dialog decides).
QPushButton* FrmMakeButton(QWidget* parent, const char* name, const QString& caption);
void FrmTrimSystemMenu(QWidget* form, bool noClose);
bool FrmFontSizeUp(QWidget* widget);
bool FrmFontSizeDown(QWidget* widget);
bool FrmIsPositive(int16_t value);
int16_t FrmKindMaxCount(int16_t kind);
void FrmSetClientSize(QWidget* form, int width, int height);
int16_t FrmTagValue(const QWidget* form);  // leading number of the "Tag" property
