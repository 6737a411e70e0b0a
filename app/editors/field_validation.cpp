#include "editors/field_validation.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPointer>
#include <QWidget>

namespace {

constexpr const char* kSkipProperty = "lumivoSkipValidation";
constexpr const char* kCheckName = "lumivoLeaveCheck";

bool gChecking = false;             // a check runs: its own focus moves are not checked
QPointer<QWidget> gRefusedTarget;   // the control the last refusal kept the focus from
QPointer<QWidget> gLeftUnchecked;   // the field last left for a control that skips the check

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
        if (watched != field_ || event->type() != QEvent::FocusOut || gChecking) return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
        QWidget* next = QApplication::focusWidget();
        if (!next || next == field_ || next->window() != field_->window()) return false;
        if (next->property(kSkipProperty).toBool()) {
            gLeftUnchecked = field_;
            return false;
        }
        gRefusedTarget = nullptr;
        if (run()) return false;
        gRefusedTarget = next;
        keepFocus();
        return false;
    }

private:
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

bool EdValidateFocused(QWidget* window) { return checkField(QApplication::focusWidget(), window); }

QWidget* EdFieldTyped(QWidget* window) {
    QWidget* w = QApplication::focusWidget();
    // On Close, Help or another control that skips the check sits the field that was left
    // for it, its text never taken.
    if (w && w->property(kSkipProperty).toBool() && gLeftUnchecked && gLeftUnchecked->window() == w->window())
        w = gLeftUnchecked;
    return w && (!window || w->window() == window->window()) ? w : nullptr;
}

bool EdTakeField(QWidget* field, QWidget* window) { return checkField(field, window); }

bool EdTakeRefusal(QWidget* control) {
    if (!control || gRefusedTarget != control) return false;
    gRefusedTarget = nullptr;
    return true;
}
