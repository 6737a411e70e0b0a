#pragma once
// The toolbar's own tooltip FmTip, driven by polling from the main window's TmTips timer:
// shown after the pointer has rested on a button for ten 50 ms steps.
#include <QLabel>
#include <QPoint>

#include <cstdint>

struct TipStateType {
    int32_t CurrentTip = 0;  // text id on show, 0 none
    int16_t TipCount = 0;    // hover counter; the tip shows when it reaches 10
};
extern TipStateType TipState;

class FmTip : public QLabel {
    Q_OBJECT
public:
    FmTip();
};

FmTip* TipWindow();  // created on first use
int TipTextId(int button);
void TipTimer();
void TipShow(int button, const QPoint& screenPoint, int textId);
void TipHide();
bool TipInMainClient(const QPoint& screenPoint);

// Tests drive the step with a pointer position and window state of their own.
struct TipInputs {
    bool mainMinimized = false;
    bool menuOpen = false;
    bool mainActive = true;
    bool toolbarVisible = true;
    QPoint cursor;
};
void TipSetInputSource(TipInputs (*source)());
