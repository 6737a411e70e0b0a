/*
 * Reads caption texts, message texts and layout deltas from the string library through bound
 * functions, converting its Windows-1252 text. Every text result has the @1..@5 placeholders
 * expanded. LangApplyControl and LangApplyForm build on both: a widget's text is replaced by the
 * table text for its id, with the present text as default, and its geometry shifts by the twip
 * deltas stored under id + 10000. A test hook may replace the layout source, and a per-thread
 * depth counter bounds placeholder recursion.
 */
#include "shell/text_service.h"

#include "shell/entry_points.h"

#include "shell/library_bindings.h"
#include "shell/twips.h"
#include "text_ids.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QWidget>

#include <string>

namespace {

// The layout deltas of a control or form sit at its id plus this offset.
constexpr uint32_t kLayoutOffset = 10000;

// A replacement text that led back to itself would never end; the shipped table has no
// placeholders in the replacement texts, so a shallow limit costs nothing.
constexpr int kMaxExpandDepth = 4;

// Null unless a test set it; while set, LangCtrlSize never asks the library.
CtrlSizeSourceFn gCtrlSizeSource = nullptr;
// Per-thread nesting count of LangExpandPlaceholders, which re-enters itself through @3 and
// through LangGetString.
thread_local int gExpandDepth = 0;

// Texts go to the library as they are (a character outside Windows-1252 becomes "?").
QString lookup(uint32_t id, const QString& def) {
    // When the library function is not bound, the default comes back as given, so LangGetString
    // then yields an empty string.
    auto fn = LUMIVO_BIND(Voxlin, LngGetStr);
    if (!fn) return def;
    const libs::AnsiText d(def);
    return libs::takeAnsi(fn(id, d.c_str()));
}

// Integer division truncates toward zero: 20 twips is 1 pixel, and -20 is -1.
int pixels(int32_t twips) { return twips / kTwipsPerPixel; }

}  // namespace

// A label without a buddy has no access key to mark.
QString LangCaptionAsPlainText(const QString& caption) {
    QString out;
    out.reserve(caption.size());
    // Example: "Save &As && Close" becomes "Save As & Close"; a trailing lone "&" is dropped.
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&')) {
            out += caption[i];
        } else if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) {
            out += QLatin1Char('&');
            ++i;
        }
    }
    return out;
}

QString LangExpandPlaceholders(const QString& text) {
    if (!text.contains(QLatin1Char('@'))) return text;
    QString out;
    out.reserve(text.size());
    // At depth 4 or more, @1..@5 are copied literally instead of expanded, which bounds the
    // recursion through @3 and through the looked-up texts.
    const bool tooDeep = gExpandDepth >= kMaxExpandDepth;
    ++gExpandDepth;
    qsizetype p = 0;
    while (p < text.size()) {
        const QChar c = text.at(p);
        if (c != QLatin1Char('@')) {
            out += c;
            ++p;
            continue;
        }
        ++p;
        // A '@' at the very end gives a null QChar, which matches no branch below, so the lone '@'
        // is kept.
        const QChar n = p < text.size() ? text.at(p) : QChar();
        // The '@' is emitted and p stays on the digit, so the digit is copied next as an ordinary
        // character.
        if (tooDeep && n >= QLatin1Char('1') && n <= QLatin1Char('5')) {
            out += QLatin1Char('@');
            continue;
        }
        if (n == QLatin1Char('1') || n == QLatin1Char('2')) {
            out += LangGetString(txt::ReceiverName);
            ++p;
        } else if (n == QLatin1Char('3')) {
            const std::optional<QString> prefix = ConnectionSide().instrumentPrefix();
            // The prefix is itself expanded, one level deeper; without a prefix the fallback text
            // is used.
            out += prefix ? LangExpandPlaceholders(*prefix) : LangGetString(txt::NoInstrumentPrefix);
            ++p;
        } else if (n == QLatin1Char('4')) {
            out += LangGetString(txt::MakerName);
            ++p;
        } else if (n == QLatin1Char('5')) {
            out += LangGetString(txt::ProductName);
            ++p;
        } else {
            out += QLatin1Char('@');  // the next character is read again as an ordinary one
        }
    }
    --gExpandDepth;
    return out;
}

QString LangGetString(uint32_t id) { return LangExpandPlaceholders(lookup(id, QString())); }

QString LangGetStringDef(uint32_t id, const QString& defaultText) {
    return LangExpandPlaceholders(lookup(id, defaultText));
}

QString LangGetString1(uint32_t id, const QString& arg1) {
    auto fn = LUMIVO_BIND(Voxlin, LngGetStr1Arg);
    if (!fn) return QString();
    // "%s" arguments travel as machine words holding the address of ANSI text.
    const libs::AnsiText a1(arg1);
    return LangExpandPlaceholders(libs::takeAnsi(fn(id, "", reinterpret_cast<LngArg>(a1.c_str()))));
}

QString LangGetString2(uint32_t id, const QString& arg1, const QString& arg2) {
    auto fn = LUMIVO_BIND(Voxlin, LngGetStr2Arg);
    if (!fn) return QString();
    const libs::AnsiText a1(arg1), a2(arg2);
    return LangExpandPlaceholders(
        libs::takeAnsi(fn(id, "", reinterpret_cast<LngArg>(a1.c_str()), reinterpret_cast<LngArg>(a2.c_str()))));
}

int LangCtrlSize(uint32_t id, int32_t values[4]) {
    if (gCtrlSizeSource) return gCtrlSizeSource(id, values);
    auto fn = LUMIVO_BIND(Voxlin, LngGetCtrlSize);
    if (!fn) return 0;
    int n = fn(id, &values[0], &values[1], &values[2], &values[3]);
    // The library's count is clamped to 0..4: a negative return reads as no deltas, and anything
    // above 4 reads as four.
    return n < 0 ? 0 : (n > 4 ? 4 : n);
}

void LangApplyControl(QWidget* control, uint32_t id) {
    if (!control) return;
    int32_t v[4] = {0, 0, 0, 0};
    const int count = LangCtrlSize(id + kLayoutOffset, v);
    const QRect g = control->geometry();

    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // A combo box needs at least x, y and width deltas. The height delta applies only when the
        // comboStyle property is 1; otherwise the height is kept.
        if (count < 3) return;
        const bool simple = combo->property("comboStyle").toInt() == 1;
        const int d = (count == 4 && simple) ? pixels(v[3]) : 0;
        control->setGeometry(g.x() + pixels(v[0]), g.y() + pixels(v[1]), g.width() + pixels(v[2]),
                             g.height() + d);
        return;
    }
    auto* frame = qobject_cast<QFrame*>(control);
    // QLabel derives from QFrame, so the extra check keeps labels that have a line shape out of
    // the line case.
    if (frame && (frame->frameShape() == QFrame::HLine || frame->frameShape() == QFrame::VLine) &&
        !qobject_cast<QLabel*>(control)) {
        if (count != 4) return;
        // A line: its two end points move independently.
        const int x1 = g.left() + pixels(v[0]), y1 = g.top() + pixels(v[1]);
        const int x2 = g.right() + pixels(v[2]), y2 = g.bottom() + pixels(v[3]);
        // normalized() swaps the corners when the deltas cross the ends, so a line moved past its
        // start still gets a positive size.
        control->setGeometry(QRect(QPoint(x1, y1), QPoint(x2, y2)).normalized());
        return;
    }

    if (auto* label = qobject_cast<QLabel*>(control)) {
        if (label->pixmap().isNull()) {
            label->setTextFormat(Qt::PlainText);
            const QString text = LangGetStringDef(id, label->text());
            // With a buddy the & marks stay for the access key. Without one they are removed, and
            // "&&" leaves a single &.
            label->setText(label->buddy() ? text : LangCaptionAsPlainText(text));
        }
    } else if (auto* line = qobject_cast<QLineEdit*>(control)) {
        line->setText(LangGetStringDef(id, line->text()));
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(control)) {
        edit->setPlainText(LangGetStringDef(id, edit->toPlainText()));
    } else if (auto* rich = qobject_cast<QTextEdit*>(control)) {
        rich->setPlainText(LangGetStringDef(id, rich->toPlainText()));
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(LangGetStringDef(id, button->text()));
    } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
        group->setTitle(LangGetStringDef(id, group->title()));
    } else if (qobject_cast<QAbstractItemView*>(control) || qobject_cast<QScrollBar*>(control)) {
        // lists and scroll bars carry no caption
    } else if (control->property("caption").isValid()) {
        control->setProperty("caption", LangGetStringDef(id, control->property("caption").toString()));
    }
    // Text-bearing controls move only when all four deltas are present; fewer are ignored.
    if (count == 4)
        control->setGeometry(g.x() + pixels(v[0]), g.y() + pixels(v[1]), g.width() + pixels(v[2]),
                             g.height() + pixels(v[3]));
}

void LangApplyForm(QWidget* form, uint32_t layoutId, uint32_t captionId) {
    if (!form) return;
    form->setWindowTitle(LangGetStringDef(captionId, form->windowTitle()));
    int32_t v[4] = {0, 0, 0, 0};
    // The caption is set first, so a form without four layout deltas still gets its title.
    if (LangCtrlSize(layoutId + kLayoutOffset, v) != 4) return;
    const QRect g = form->geometry();
    form->setGeometry(g.x() + pixels(v[0]), g.y() + pixels(v[1]), g.width() + pixels(v[2]),
                      g.height() + pixels(v[3]));
}

QString LangLibraryMissingText(const QString& libraryFileName) {
    // Built from fixed text so it works even when the string library is missing. Example: "abc.so"
    // gives the first line "Lumivo library ABC.SO can not be loaded.".
    const QString product = QStringLiteral("Lumivo");
    return product + QStringLiteral(" library ") + libraryFileName.toUpper() +
           QStringLiteral(" can not be loaded.\nRun setup again.\n") + product + QStringLiteral(" aborted.");
}

void LangSetCtrlSizeSourceForTest(CtrlSizeSourceFn fn) { gCtrlSizeSource = fn; }
