#include "editors/field_validation.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QValidator>
#include <QWidget>

#include <text/cp1252.h>

namespace {

constexpr const char* kSkipProperty = "lumivoSkipValidation";
constexpr const char* kCheckName = "lumivoLeaveCheck";
constexpr const char* kPendingProperty = "lumivoPendingField";

bool gChecking = false;             // a check runs: its own focus moves are not checked
QPointer<QWidget> gRefusedTarget;   // the control the last refusal kept the focus from

// The window's field that took the focus last and was not checked since; one per window,
// so that a nested window keeps its opener's.
QWidget* pendingOf(const QWidget* window) {
    return window ? window->property(kPendingProperty).value<QPointer<QWidget>>().data() : nullptr;
}
void setPending(QWidget* window, QWidget* field) {
    window->setProperty(kPendingProperty, QVariant::fromValue(QPointer<QWidget>(field)));
}

class LeaveCheck;
LeaveCheck* checkOf(QWidget* w);

class LeaveCheck : public QObject {
public:
    LeaveCheck(QWidget* field, FieldCheck check) : QObject(field), field_(field), check_(std::move(check)) {
        setObjectName(QLatin1String(kCheckName));
        field->installEventFilter(this);
    }
    bool run() {
        if (gChecking) return true;
        gChecking = true;
        const bool ok = check_();
        gChecking = false;
        if (ok && pendingOf(field_->window()) == field_) setPending(field_->window(), nullptr);
        return ok;
    }
    // The refusal's message box took the activation: the field's window gets it back.
    void keepFocus() {
        gChecking = true;
        QApplication::setActiveWindow(field_->window());
        field_->setFocus(Qt::OtherFocusReason);
        gChecking = false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A key typed into the field after a refusal starts a new gesture: the refused
        // click that never reached its control (its release went to the message box, or
        // was made beside it) must not swallow what the key triggers.
        if (watched == field_ && event->type() == QEvent::KeyPress) gRefusedTarget = nullptr;
        if (watched == field_ && event->type() == QEvent::FocusIn && !gChecking) {
            focusIn();
            return false;
        }
        if (watched != field_ || event->type() != QEvent::FocusOut || gChecking) return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
        QWidget* next = QApplication::focusWidget();
        if (!next || next == field_ || next->window() != field_->window()) return false;
        // Left unchecked, it stays pending.
        if (next->property(kSkipProperty).toBool()) return false;
        gRefusedTarget = nullptr;
        if (run()) return false;
        gRefusedTarget = next;
        keepFocus();
        return false;
    }

private:
    // A field left for a control that skips the check, or for another window, is taken when
    // another field gets the focus, as if left for it; a refusal sends the focus back.
    void focusIn() {
        QWidget* window = field_->window();
        QWidget* pending = pendingOf(window);
        if (pending && pending != field_ && pending->window() == window) {
            if (LeaveCheck* check = checkOf(pending); check && !check->run()) {
                check->keepFocus();
                return;
            }
        }
        setPending(window, field_);
    }

    QWidget* field_;
    FieldCheck check_;
};

LeaveCheck* checkOf(QWidget* w) {
    // Found by name: the check carries no meta-object of its own to cast by.
    QObject* o = w ? w->findChild<QObject*>(QLatin1String(kCheckName), Qt::FindDirectChildrenOnly) : nullptr;
    return static_cast<LeaveCheck*>(o);
}

}  // namespace

void EdValidateOnLeave(QWidget* field, FieldCheck check) {
    delete checkOf(field);
    new LeaveCheck(field, std::move(check));
}

void EdSkipValidation(QWidget* control) { control->setProperty(kSkipProperty, true); }

namespace {

// Runs the check of a field of the window; a refusal keeps the focus there.
bool checkField(QWidget* w, QWidget* window) {
    if (!w || (window && w->window() != window->window())) return true;
    LeaveCheck* check = checkOf(w);
    if (!check || check->run()) return true;
    check->keepFocus();
    return false;
}

}  // namespace

bool EdValidateFocused(QWidget* window) {
    QWidget* focused = QApplication::focusWidget();
    QWidget* top = window ? window->window() : focused ? focused->window() : nullptr;
    if (!top) return true;
    // The window's own focus, also while a help window, a menu or a message is active; a
    // click on an inactive window's button may have moved it there without a focus event.
    focused = top->focusWidget();
    QWidget* pending = pendingOf(top);
    if (pending && !checkField(pending, top)) return false;
    return focused == pending || checkField(focused, top);
}

bool EdTakeRefusal(QWidget* control) {
    if (!control || gRefusedTarget != control) return false;
    gRefusedTarget = nullptr;
    return true;
}

namespace {

bool breaksLine(char32_t c) { return c == u'\t' || c == u'\n' || c == u'\r' || c == 0x0B || c == 0x0C || c == 0x2028 || c == 0x2029; }

// Whether the code page holds the character as itself, not as a control.
bool inCodePage(char32_t c, FileCodePage codePage) {
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return false;
    if (codePage == FileCodePage::Latin1) return c <= 0xFF;
    const char ansi = text::utf16CharToAnsi(c);
    return text::ansiCharToUtf16(static_cast<unsigned char>(ansi)) == c;
}

class FileTextCharacters : public QValidator {
public:
    FileTextCharacters(FileCodePage codePage, QObject* parent) : QValidator(parent), codePage_(codePage) {}
    State validate(QString& text, int& pos) const override {
        bool clean = true;
        for (QChar c : text)
            if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0) || c.unicode() > 0xFF) clean = false;
        if (clean) return Acceptable;
        // The cursor keeps its place in what is kept.
        const QString before = EdFileText(text.left(pos), codePage_);
        text = EdFileText(text, codePage_);
        pos = int(std::min(before.size(), text.size()));
        return Acceptable;
    }

private:
    FileCodePage codePage_;
};

}  // namespace

QString EdFileText(const QString& text, FileCodePage codePage) {
    QString kept;
    kept.reserve(text.size());
    const QList<uint> points = text.toUcs4();
    bool blank = false;
    for (const uint c : points) {
        if (breaksLine(c)) {
            if (!blank) kept += QLatin1Char(' ');
            blank = true;
            continue;
        }
        blank = false;
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) continue;
        if (inCodePage(c, codePage)) kept += QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
        else kept += QLatin1Char('?');
    }
    return kept;
}

void EdKeepFileText(QLineEdit* box, FileCodePage codePage) {
    if (dynamic_cast<const FileTextCharacters*>(box->validator())) return;
    box->setValidator(new FileTextCharacters(codePage, box));
}
