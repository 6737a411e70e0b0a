/*
 * Keeps the status bar's panel 1 and 4 texts, the ready and busy flags, the mouse cursor, a
 * percentage progress pane and a waiting interval timer. Texts are stored in file strings and
 * copied to the labels once StatusAttach hands them in, so they survive without a status bar.
 * Progress runs as ProgressStart, then ProgressAdd calls, then ProgressEnd. A 200 ms timer redraws
 * in between, and redraws happen only when the percentage changes. IntervalWait splits a wait into
 * chunks of up to a minute and runs the event loop until each one elapses.
 */
#include "shell/status_bar.h"

#include "shell/dialog_stack.h"
#include "shell/shell_hooks.h"
#include "shell/text_service.h"
#include "text_ids.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QTimer>

#include <cmath>

bool ReadyFlag = true;
bool Busy = false;
ProgressStateType ProgressState;

namespace {

// QPointer turns null when a label is destroyed, so later texts only update the stored strings.
QPointer<QLabel> gPanel1, gPanel4;
QPointer<ProgressPane> gProgress;
QString gPanel1Text, gPanel4Text;  // kept also without a status bar (tests, start-up)

QTimer& progressTimer() {
    // Made once on first use and owned by qApp; each tick redraws the progress even when no
    // ProgressAdd came.
    static QTimer* t = [] {
        auto* timer = new QTimer(qApp);
        timer->setInterval(200);
        QObject::connect(timer, &QTimer::timeout, [] { ProgressDraw(); });
        return timer;
    }();
    return *t;
}

QTimer& intervalTimer() {
    static QTimer* t = [] {
        auto* timer = new QTimer(qApp);
        QObject::connect(timer, &QTimer::timeout, [] { IntervalTimerTick(); });
        return timer;
    }();
    return *t;
}
// True while no interval runs; IntervalStart clears it and the tick sets it.
bool gIntervalElapsed = true;

void setPanel1(const QString& text) {
    gPanel1Text = text;
    if (gPanel1) gPanel1->setText(text);
}

}  // namespace

ProgressPane::ProgressPane(QWidget* parent) : QWidget(parent) {}

void ProgressPane::showPercent(int percent) {
    percent_ = percent;
    ++paints_;
    repaint();
}

void ProgressPane::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    if (percent_ < 0) return;
    // Width 200 at 37 percent gives a bar of 74 pixels; 0 percent draws no bar but still shows
    // "0%".
    const int bar = int(std::trunc(double(width()) * percent_ / 100.0));
    if (percent_ > 0) p.fillRect(QRect(0, 0, bar, height() - 1), palette().color(QPalette::Highlight));
    const QString text = QString::number(percent_) + QLatin1Char('%');
    const QFontMetrics fm(font());
    int x = (width() - fm.horizontalAdvance(text)) / 2;
    const int y = (height() - fm.height()) / 2 + fm.ascent();
    // Each character is white over the bar and black beyond it.
    for (const QChar c : text) {
        // A character whose left edge is at or before the bar's end is drawn white, even when it
        // straddles the edge.
        p.setPen(x <= bar ? Qt::white : Qt::black);
        p.drawText(x, y, QString(c));
        x += fm.horizontalAdvance(c);
    }
}

void StatusAttach(QLabel* panel1, QLabel* panel4, ProgressPane* progress) {
    gPanel1 = panel1;
    gPanel4 = panel4;
    gProgress = progress;
    if (gPanel1) {
        gPanel1->setTextFormat(Qt::PlainText);  // file names and instrument answers appear here
        gPanel1->setText(gPanel1Text);
    }
    if (gPanel4) {
        gPanel4->setTextFormat(Qt::PlainText);
        gPanel4->setText(gPanel4Text);
    }
}

QString StatusPanelText(int panel) { return panel == 4 ? gPanel4Text : gPanel1Text; }

void StatusBeginAction() {
    // Begin and end are not counted: a second begin while busy does nothing, and one end closes
    // them all.
    if (!ReadyFlag) return;
    ReadyFlag = false;
    setPanel1(QString());
    StatusClearPanel4();
    ShellMenuRefresh();
}

void StatusEndAction() {
    if (ReadyFlag) return;
    ReadyFlag = true;
    ShellMenuRefresh();
    StatusReady();
}

bool StatusIsReady() { return ReadyFlag; }

// Returns the old flag so the caller can restore it.
bool StatusSetReady(bool ready) {
    const bool old = ReadyFlag;
    ReadyFlag = ready;
    return old;
}

void StatusReady() {
    setPanel1(QString());
    Busy = false;
    MouseUpdate();
}

bool StatusIsBusy() { return Busy; }

bool StatusSetBusy(bool busy) {
    const bool old = Busy;
    Busy = busy;
    return old;
}

void StatusShowBusy(const QString& text) {
    Busy = true;
    StatusSetText(text);
    MouseUpdate();
}

void StatusShowBusyId(uint32_t id) { StatusShowBusy(LangGetString(id)); }
void StatusShowBusyId1(uint32_t id, const QString& arg) { StatusShowBusy(LangGetString1(id, arg)); }

void StatusShowIdle(const QString& text) {
    // Busy text is never replaced by idle help; non-empty help shows only while the program is
    // active, while an empty text always clears.
    if (Busy) return;
    if (text.isEmpty() || ShellIsAppActive()) StatusSetText(text);
}

void StatusShowHelpId(uint32_t id) { StatusShowIdle(LangGetString(id)); }
void StatusHelpOk() { StatusShowHelpId(txt::StatusOk); }
void StatusHelpCancel() { StatusShowHelpId(txt::StatusCancel); }
void StatusHelpClose() { StatusShowHelpId(txt::StatusClose); }
void StatusHelpHelp() { StatusShowHelpId(txt::StatusHelp); }
void StatusClearMessage() { StatusShowIdle(QString()); }

namespace {

class HoverHelp : public QObject {
public:
    HoverHelp(QObject* parent, std::function<void()> show) : QObject(parent), show_(std::move(show)) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Enter || e->type() == QEvent::MouseMove) show_();
        return false;
    }

private:
    std::function<void()> show_;
};

}  // namespace

void StatusHelpOnHover(QWidget* control, std::function<void()> show) {
    control->setMouseTracking(true);
    control->installEventFilter(new HoverHelp(control, std::move(show)));
}

void StatusSetText(const QString& text) {
    QString shown = text;
    // "Ready" becomes " Ready"; a text already starting with a blank is kept as it is.
    if (!shown.isEmpty() && !shown.startsWith(QLatin1Char(' '))) shown.prepend(QLatin1Char(' '));
    if (text.isEmpty()) shown.clear();
    // The label is written only when the text changes.
    if (shown != gPanel1Text) setPanel1(shown);
}

void StatusSetPanel4(const QString& text) {
    gPanel4Text = text;
    if (gPanel4) gPanel4->setText(text);
}

void StatusClearPanel4() { StatusSetPanel4(QString()); }

void MouseUpdate() {
    // The cursor goes on the top stacked dialog, else on the main window; with neither, nothing
    // changes.
    QWidget* target = DlgTop();
    if (!target) target = ShellMainWindow();
    if (!target) return;
    if (Busy) target->setCursor(Qt::WaitCursor);
    else target->unsetCursor();
}

void MouseRefresh() {
    StatusClearMessage();
    MouseUpdate();
}

int32_t ProgressPercent(int32_t count, int32_t total) {
    if (total < 1) return 0;
    // Total only guards against division by nothing. With total 3, StepPercent is 33.33, so count
    // 2 gives 66.67 and rounds to 67; counts past total clamp to 100.
    const double p = double(ProgressState.StepPercent) * count + ProgressState.Base;
    const double r = std::nearbyint(p);
    return int32_t(r < 0 ? 0 : (r > 100 ? 100 : r));
}

void ProgressStart(int32_t total) {
    ProgressState.Active = 1;
    ProgressState.Current = 0;
    ProgressState.Total = total;
    ProgressState.Base = 0;
    ProgressState.StepPercent = total < 1 ? 0.0f : 100.0f / float(total);
    // -1 never matches a real percentage, so the first ProgressDraw always paints.
    ProgressState.LastPercent = -1;
    ProgressDraw();
    progressTimer().start();
}

void ProgressAdd(int32_t count) {
    if (ProgressState.Active != 1) return;
    // Saturate: a reader that reports more than it promised must not wrap the counter.
    const int64_t next = int64_t(ProgressState.Current) + count;
    ProgressState.Current = int32_t(std::clamp<int64_t>(next, INT32_MIN, INT32_MAX));
    ProgressDraw();
}

void ProgressEnd() {
    // ProgressDraw needs Active, so the final draw comes before Active is cleared; -1 then blanks
    // the pane.
    if (!ProgressState.Active) return;
    progressTimer().stop();
    ProgressDraw();
    ProgressState.Active = 0;
    if (gProgress) gProgress->showPercent(-1);
}

void ProgressDraw() {
    if (!ProgressState.Active) return;
    const int32_t p = ProgressPercent(ProgressState.Current, ProgressState.Total);
    // An unchanged percentage skips both the repaint and the event processing.
    if (p == ProgressState.LastPercent) return;
    ProgressState.LastPercent = p;
    if (gProgress) gProgress->showPercent(p);
    // Lets the pane paint and input run inside the caller's long loop.
    QCoreApplication::processEvents();
}

void IntervalStart(int ms) {
    QTimer& t = intervalTimer();
    // A start while an interval runs is ignored, and the earlier interval keeps going.
    if (t.isActive()) return;
    gIntervalElapsed = false;
    t.setInterval(ms);
    t.start();
}

bool IntervalElapsed() { return gIntervalElapsed; }

void IntervalTimerTick() {
    intervalTimer().stop();
    gIntervalElapsed = true;
}

// 150000 ms gives 60000, 60000 and 30000; zero or negative gives no chunks, so IntervalWait
// returns at once.
QList<int> IntervalChunks(int64_t ms) {
    QList<int> chunks;
    while (ms > 0) {
        const int64_t chunk = ms < 60000 ? ms : 60000;
        chunks.append(int(chunk));
        ms -= chunk;
    }
    return chunks;
}

void IntervalWait(int64_t ms) {
    // Each chunk blocks in the event loop until its tick sets the elapsed flag.
    for (int chunk : IntervalChunks(ms)) {
        IntervalStart(chunk);
        while (!IntervalElapsed()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}
