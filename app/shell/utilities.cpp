/*
 * Small shell helpers: file removal to the trash, check-box access, number parsing and clamping,
 * engineering exponents, Windows-1252 conversion, folder browsing, and form tweaks. Two of them
 * keep state. MinSizeSubclass remembers one window's size limits between GnlSubclassMinSize and
 * GnlUnsubclass. MwHook attaches a WheelForwarder child to a form, found again by its object name
 * so a repeated hook is skipped and an unhook finds it. The text-to-number helpers all go through
 * GnlVal, which reads a leading number including &H/&O radix forms.
 */
#include "shell/utilities.h"

#include "dynlib/dynlib.h"
#include "locale/locale.h"
#include "shell/library_bindings.h"
#include "shell/message_service.h"
#include "desktop/file_dialogs.h"
#include "desktop/shell.h"
#include "shell/test_seam.h"
#include "text/cp1252.h"

#include <QPushButton>

#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWheelEvent>
#include <QWidget>

#include <cmath>
#include <limits>

MinSizeSubclassType MinSizeSubclass;

bool GnlRecycleFile(const QString& path) {
    // Never a plain delete as a fallback: when the trash fails the user learns why.
    QString why;
    // A link whose target is gone stays a file of that name: its failure is said too.
    if (!desktop::moveToTrash(path, &why) && (QFileInfo::exists(path) || QFileInfo(path).isSymLink())) MsgShowError(0, why);
    // The result is whether the path is gone afterwards, so a path that never existed counts as
    // success.
    return !QFileInfo::exists(path);
}

void GnlGlobalFree(uint32_t& handle) {
    if (handle == 0) return;
    // The free function gets the handle's address. The handle is zeroed afterwards even when the
    // function is not bound, so a second call does nothing.
    if (auto fn = LUMIVO_BIND(Fennick, GenElemsFree)) fn(&handle);
    handle = 0;
}

bool GnlGetCheck(const QAbstractButton* checkBox) {
    // A tri-state check box in the partial state counts as unchecked.
    if (auto* cb = qobject_cast<const QCheckBox*>(checkBox)) return cb->checkState() == Qt::Checked;
    return checkBox && checkBox->isChecked();
}

void GnlSetCheck(QAbstractButton* checkBox, bool checked) {
    if (checkBox) checkBox->setChecked(checked);
}

bool GnlIsMetric() { return plat_locale::isMetric(); }
float GnlInchToMm(float inch) { return inch * 25.4f; }
float GnlMmToInch(float mm) { return mm / 25.4f; }
// The program runs on a system with the NT-family behaviour (menu captions get a blank).
bool GnlIsWindowsNT() { return true; }

bool GnlIsNumericText(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    int digits = 0;
    for (const QChar c : t) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ++digits;
        else if (QStringLiteral("+-eE., ").contains(c)) continue;
        else break;
    }
    return digits > 0;
}

int16_t GnlMaxInt(int16_t a, int16_t b) { return a > b ? a : b; }
int32_t GnlMaxLong(int32_t a, int32_t b) { return a > b ? a : b; }
int32_t GnlMinLong(int32_t a, int32_t b) { return a < b ? a : b; }
float GnlMaxSingle(float a, float b) { return a > b ? a : b; }
float GnlMinSingle(float a, float b) { return a < b ? a : b; }
double GnlMaxDouble(double a, double b) { return a > b ? a : b; }
double GnlMinDouble(double a, double b) { return a < b ? a : b; }

double GnlClampDouble(double value, double lower, double upper) {
    // The upper bound is applied last, so with crossed bounds it wins: (5, 10, 3) gives 3.
    const double v = value > lower ? value : lower;
    return v < upper ? v : upper;
}

int32_t GnlClampLong(int32_t value, int32_t lower, int32_t upper) {
    // Here the lower bound is applied last, so crossed bounds (5, 10, 3) give 10.
    const int32_t v = value < upper ? value : upper;
    return v > lower ? v : lower;
}

bool GnlInRangeInt(int16_t value, int16_t lower, int16_t upper) { return lower <= value && value <= upper; }

void GnlSwapInt(int16_t& a, int16_t& b) { std::swap(a, b); }

int32_t GnlMulDiv(int32_t a, int32_t b, int32_t c) {
    // The product is taken in 64 bits: large sizes must not wrap into a wrong result.
    int64_t r = c == 0 ? 1 : int64_t(a) * int64_t(b) / int64_t(c);
    // The result is kept within 1..a: (100, 3, 2) computes 150 and returns 100, and (100, 1, 200)
    // computes 0 and returns 1.
    if (r < 1) r = 1;
    if (r > a) r = a;
    return int32_t(r);
}

int16_t GnlEngExponent(double value) {
    if (value == 0 || !std::isfinite(value)) return 0;
    double m = std::fabs(value);
    int e = 0;
    // Scales by thousands until the magnitude lies in 1..1000: 0.0047 becomes 4.7 with exponent
    // -3, and 12500 becomes 12.5 with exponent 3.
    while (m < 1) {
        m *= 1000;
        e -= 3;
        // Magnitudes below about 1e-24 give 0, as zero does.
        if (e < -24) return 0;
    }
    while (m >= 1000) {
        m /= 1000;
        e += 3;
    }
    return int16_t(e);
}

double GnlRoundUpTo(double value, double step) {
    if (step == 0 || value == NoValueMarker) return value;
    // Example with step 0.5: 1.2 gives 2.4 + 0.5 = 2.9, which rounds to 3, so the result is 1.5.
    // An exact 1.0 gives 2.5, which rounds to 2, so it stays 1.0.
    return std::nearbyint(value / step + 0.5) * step;  // default rounding: halves to even
}

QByteArray GnlJoinBytes(const QByteArray& a, const QByteArray& b) { return a + b; }
int32_t GnlArrayLength(const QByteArray& array) { return int32_t(array.size()); }

void GnlResizeBytes(QByteArray& array, int32_t n) {
    if (n < 1) array.clear();
    else array.resize(n);
}

double GnlVal(const QString& text) {
    // Blanks anywhere are skipped, as the leading-number conversion does.
    QString s;
    for (const QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            s += c;
    if (s.startsWith(QLatin1String("&H"), Qt::CaseInsensitive) ||
        s.startsWith(QLatin1String("&O"), Qt::CaseInsensitive)) {
        const int base = s.at(1).toUpper() == QLatin1Char('H') ? 16 : 8;
        int64_t v = 0;
        int n = 0;
        for (qsizetype i = 2; i < s.size(); ++i) {
            const int d = QStringLiteral("0123456789ABCDEF").indexOf(s.at(i).toUpper());
            if (d < 0 || d >= base) break;
            v = v * base + d;
            if (++n > 16) break;
        }
        // Radix forms are 16 or 32 bits wide and wrap to negative like the original.
        if (v <= 0xFFFF) return double(int16_t(uint16_t(v)));
        return double(int32_t(uint32_t(v & 0xFFFFFFFF)));
    }
    qsizetype i = 0;
    QString num;
    // After blanks are removed, one sign and then digits with at most one point form the number: "
    // - 1 2.5.3x" reads -12.5.
    if (i < s.size() && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-'))) num += s.at(i++);
    bool digits = false, point = false;
    while (i < s.size()) {
        const QChar c = s.at(i);
        if (c.isDigit() && c.unicode() < 128) {
            digits = true;
            num += c;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
            num += c;
        } else {
            break;
        }
        ++i;
    }
    if (!digits) return 0;
    // A 'd' or 'D' marker counts as 'e'. The exponent is kept only when it has digits, so "2e"
    // reads 2 and "2D3" reads 2000.
    if (i < s.size() && (s.at(i) == QLatin1Char('e') || s.at(i) == QLatin1Char('E') ||
                         s.at(i) == QLatin1Char('d') || s.at(i) == QLatin1Char('D'))) {
        QString exp = QStringLiteral("e");
        qsizetype j = i + 1;
        if (j < s.size() && (s.at(j) == QLatin1Char('+') || s.at(j) == QLatin1Char('-'))) exp += s.at(j++);
        bool expDigits = false;
        while (j < s.size() && s.at(j).isDigit() && s.at(j).unicode() < 128) {
            exp += s.at(j++);
            expDigits = true;
        }
        if (expDigits) num += exp;
    }
    bool ok = false;
    const double v = num.toDouble(&ok);
    // Text without leading digits gives 0, and so does an overflow such as "1e999".
    return ok && std::isfinite(v) ? v : 0;
}

std::optional<int16_t> GnlIntFromText(const QString& text) {
    const double r = std::nearbyint(GnlVal(text));
    // Under the default rounding mode halves go to even, so "2.5" gives 2. Values outside the
    // int16 range give no value instead of wrapping.
    if (r < std::numeric_limits<int16_t>::min() || r > std::numeric_limits<int16_t>::max()) return std::nullopt;
    return int16_t(r);
}

std::optional<int32_t> GnlLongFromText(const QString& text) {
    const double r = std::nearbyint(GnlVal(text));
    if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return int32_t(r);
}

QString GnlBrowseForFolder(QWidget* owner, const QString& title, const QString& startFolder) {
    QString folder;
    // While the test seam is active, the scripted folder is returned and no dialog is shown.
    if (seam::takeFolder(folder)) return folder;
    QFileDialog dlg(owner, title, startFolder);
    desktop::listByNamesOnly(dlg);
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return dlg.selectedFiles().front();
}

void GnlSubclassMinSize(QWidget* window) {
    if (!window) return;
    MinSizeSubclass.Window = window;
    // The limits before the hook are saved only on the first install, so a repeated call does not
    // overwrite them with the hooked limits.
    if (!MinSizeSubclass.installed) {
        MinSizeSubclass.oldMin = window->minimumSize();
        MinSizeSubclass.oldMax = window->maximumSize();
    }
    MinSizeSubclass.installed = true;
    window->setMinimumSize(MinSizeSubclass.MinWidth, MinSizeSubclass.MinHeight);
    // A maximum of 0 or less means no maximum.
    window->setMaximumSize(MinSizeSubclass.MaxWidth > 0 ? MinSizeSubclass.MaxWidth : QWIDGETSIZE_MAX,
                           MinSizeSubclass.MaxHeight > 0 ? MinSizeSubclass.MaxHeight : QWIDGETSIZE_MAX);
}

void GnlUnsubclass(QWidget* window) {
    if (!MinSizeSubclass.installed) return;
    // Limits are restored only for the window hooked last; for any other window only the installed
    // flag is cleared.
    if (window && window == MinSizeSubclass.Window) {
        window->setMinimumSize(MinSizeSubclass.oldMin);
        window->setMaximumSize(MinSizeSubclass.oldMax);
    }
    MinSizeSubclass.installed = false;
}

namespace {

// Forwards wheel turns that reach a hooked form (also those its children pass up).
class WheelForwarder : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel) return false;
        auto* form = qobject_cast<QWidget*>(watched);
        if (!form) return false;
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint global = wheel->globalPosition().toPoint();
        // Wheel turns a child passes up reach this filter with the form as the watched object, so
        // the global position is tested against the form.
        if (MwPointInWindow(form, global.x(), global.y())) {
            int keys = 0;
            if (wheel->buttons() & Qt::LeftButton) keys |= 0x1;
            if (wheel->buttons() & Qt::RightButton) keys |= 0x2;
            if (wheel->modifiers() & Qt::ShiftModifier) keys |= 0x4;
            if (wheel->modifiers() & Qt::ControlModifier) keys |= 0x8;
            if (wheel->buttons() & Qt::MiddleButton) keys |= 0x10;
            // Calls the form's MouseWheel method directly with the key bits, the vertical angle
            // delta and the global position; invokeMethod returns false for a form without it.
            QMetaObject::invokeMethod(form, "MouseWheel", Qt::DirectConnection, Q_ARG(int, keys),
                                      Q_ARG(int, wheel->angleDelta().y()), Q_ARG(int, global.x()),
                                      Q_ARG(int, global.y()));
        }
        return false;  // the form's own handling goes on in any case
    }
};

WheelForwarder* forwarder(QWidget* form) {
    // The object name marks the forwarder, so MwHook can skip a form already hooked and MwUnhook
    // can find it.
    return form->findChild<WheelForwarder*>(QStringLiteral("PrevWndProc"), Qt::FindDirectChildrenOnly);
}

}  // namespace

void MwHook(QWidget* form) {
    if (!form || forwarder(form)) return;
    auto* f = new WheelForwarder(form);
    f->setObjectName(QStringLiteral("PrevWndProc"));
    form->installEventFilter(f);
}

void MwUnhook(QWidget* form) {
    if (!form) return;
    if (WheelForwarder* f = forwarder(form)) {
        form->removeEventFilter(f);
        delete f;
    }
}

bool MwPointInWindow(QWidget* window, int x, int y) {
    if (!window) return false;
    const QRect r = window->frameGeometry();
    // A top-level window uses its frame rectangle including decorations; a child widget uses its
    // own area mapped to screen coordinates.
    const QPoint topLeft = window->isWindow() ? r.topLeft() : window->mapToGlobal(QPoint(0, 0));
    const QRect screenRect(topLeft, window->isWindow() ? r.size() : window->size());
    // Edges included on all four sides.
    return x >= screenRect.left() && x <= screenRect.left() + screenRect.width() && y >= screenRect.top() &&
           y <= screenRect.top() + screenRect.height();
}

void FrmCenter(QWidget* form) {
    if (!form) return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect s = screen->geometry();
    // The position is taken from the primary screen's size with the origin at 0,0: a 400-wide form
    // on a 1920-wide screen goes to x 760.
    form->move(s.width() / 2 - form->width() / 2, s.height() / 2 - form->height() / 2);
}

void FrmTrimSystemMenu(QWidget* form, bool noClose) {
    if (!form || !noClose) return;
    Qt::WindowFlags f = form->windowFlags();
    f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    f &= ~Qt::WindowCloseButtonHint;
    f &= ~Qt::WindowSystemMenuHint;
    // Changing window flags hides a shown window in Qt, so the caller has to show it again.
    form->setWindowFlags(f);
}

namespace {
bool stepFont(QWidget* w, double direction) {
    if (!w) return false;
    QFont font = w->font();
    const double current = font.pointSizeF();
    // A step is accepted when either the rendered size or the requested size differs from the
    // current one. A size below 1 point stops with false. Example: 8.25 stepped up becomes 8.35.
    for (double delta = 0.1; delta <= 5.0 + 1e-9; delta += 0.1) {
        const double next = current + direction * delta;
        if (next < 1.0) return false;
        QFont probe = font;
        probe.setPointSizeF(next);
        if (QFontInfo(probe).pointSizeF() != QFontInfo(font).pointSizeF() || probe.pointSizeF() != current) {
            w->setFont(probe);
            return true;
        }
    }
    return false;
}
}  // namespace

bool FrmFontSizeUp(QWidget* widget) { return stepFont(widget, +1); }
bool FrmFontSizeDown(QWidget* widget) { return stepFont(widget, -1); }
bool FrmIsPositive(int16_t value) { return value > 0; }
int16_t FrmKindMaxCount(int16_t kind) { return (kind == 1 || kind == 2) ? 100 : 0; }

void FrmSetClientSize(QWidget* form, int width, int height) {
    // A maximized form is left as it is; sizes below 1 become 1.
    if (!form || form->isMaximized()) return;
    form->resize(width < 1 ? 1 : width, height < 1 ? 1 : height);
}

int16_t FrmTagValue(const QWidget* form) {
    if (!form) return 0;
    // The Tag text goes through GnlVal, so "7abc" gives 7. Non-numeric text or text outside the
    // int16 range gives 0.
    return GnlIntFromText(form->property("Tag").toString()).value_or(0);
}

QPushButton* FrmMakeButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // With autoDefault off, the button does not become a dialog's default when it gets focus.
    b->setAutoDefault(false);
    return b;
}

std::string GnlToAnsi(const QString& text) {
    return text::utf16ToAnsi(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())));
}

QString GnlFromAnsi(std::string_view bytes) { return QString::fromStdU16String(text::ansiToUtf16(bytes)); }
