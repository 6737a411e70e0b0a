#pragma once
// Activity indicators. Wrap every menu action in StatusBeginAction()/StatusEndAction()
// (one flag, no counter: the first end closes it). Around long work use
// StatusShowBusy(text) / StatusShowBusyId(id) (hourglass + status text) and StatusReady()
// to end it. Status help on mouse-over: StatusShowHelpId(id), StatusHelpOk() etc.
// Progress: ProgressStart(total), ProgressAdd(n), ProgressEnd(); the main window hands
// its status panels and progress pane over with StatusAttach. IntervalWait(ms) waits
// while messages keep flowing (timers and other windows stay live).
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

class QLabel;
class QTimer;

extern bool ReadyFlag;  // no menu action running
extern bool Busy;       // hourglass pointer while set

// The picture box drawn as the status bar's progress display.
class ProgressPane : public QWidget {
    Q_OBJECT
public:
    explicit ProgressPane(QWidget* parent = nullptr);
    int percent() const { return percent_; }
    int paintCount() const { return paints_; }
    void showPercent(int percent);  // -1 clears
protected:
    void paintEvent(QPaintEvent* event) override;
private:
    int percent_ = -1;
    int paints_ = 0;
};

struct ProgressStateType {
    int16_t Active = 0;
    int32_t Total = 0;
    int32_t Current = 0;
    float Base = 0;
    float StepPercent = 0;
    int32_t LastPercent = -1;
};
extern ProgressStateType ProgressState;

// Panel 1 (message) and panel 4 of the main window's status bar and its progress pane.
void StatusAttach(QLabel* panel1, QLabel* panel4, ProgressPane* progress);
QString StatusPanelText(int panel);  // 1 or 4

void StatusBeginAction();
void StatusEndAction();
bool StatusIsReady();
bool StatusSetReady(bool ready);  // returns the previous value
void StatusReady();
bool StatusIsBusy();
bool StatusSetBusy(bool busy);  // returns the previous value; pointer unchanged
void StatusShowBusy(const QString& text);
void StatusShowBusyId(uint32_t id);
void StatusShowBusyId1(uint32_t id, const QString& arg);
void StatusShowIdle(const QString& text);
void StatusShowHelpId(uint32_t id);
void StatusHelpOk();
void StatusHelpCancel();
void StatusHelpClose();
void StatusHelpHelp();
// Runs show (one of the status-help calls) whenever the mouse enters or moves over control.
void StatusHelpOnHover(QWidget* control, std::function<void()> show);
void StatusClearMessage();
void StatusSetText(const QString& text);
void StatusSetPanel4(const QString& text);
void StatusClearPanel4();
void MouseUpdate();
void MouseRefresh();

void ProgressStart(int32_t total);
void ProgressAdd(int32_t count);
void ProgressEnd();
void ProgressDraw();
int32_t ProgressPercent(int32_t count, int32_t total);

void IntervalStart(int ms);
bool IntervalElapsed();
void IntervalTimerTick();
void IntervalWait(int64_t ms);
// Chunks IntervalWait waits in: at most 60000 ms each.
QList<int> IntervalChunks(int64_t ms);
