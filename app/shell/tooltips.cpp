/*
 * Drives the toolbar tooltip by polling: each tick of the main window's tips timer calls TipTimer,
 * which finds the tool button under the pointer and counts ticks in TipState until the tip is due.
 * TipShow fills the single FmTip window, made on first use by TipWindow, and places it below the
 * pointer inside the screen. Window state comes from the live main window unless a test has
 * installed an input source.
 */
#include "shell/tooltips.h"

#include "shell/main_window_surfaces.h"
#include "shell/menu_refresh.h"
#include "shell/entry_points.h"
#include "shell/text_service.h"

#include "shell/link_calls.h"
#include "text_ids.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

TipStateType TipState;

namespace {

FmTip* gTip = nullptr;
TipInputs (*gInputs)() = nullptr;

TipInputs liveInputs() {
    TipInputs in;
    MainWindowSurfaces* w = MainWindowSide().surfaces();
    // Missing surfaces count as minimized, so no tip appears before the main window exists.
    in.mainMinimized = !w || w->frame()->isMinimized();
    in.menuOpen = MnMenuOpen();
    QWidget* main = MainWindowSide().window();
    in.mainActive = main && QApplication::activeWindow() == main;  // WinIsMainActive
    in.toolbarVisible = w && w->toolbarStrip()->isVisible();
    in.cursor = QCursor::pos();
    return in;
}

}  // namespace

FmTip::FmTip() : QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
    setObjectName("FmTip");
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::ToolTipBase));
    p.setColor(QPalette::WindowText, p.color(QPalette::ToolTipText));
    setPalette(p);
    setContentsMargins(1, 0, 0, 0);
    QFont f("Liberation Sans");
    f.setPointSizeF(8.25);
    setFont(f);
}

FmTip* TipWindow() {
    if (!gTip) gTip = new FmTip;
    return gTip;
}

void TipSetInputSource(TipInputs (*source)()) { gInputs = source; }

int TipTextId(int button) {
    // Button 0 toggles the connection, so its text depends on the current state. Other buttons use
    // their fixed tipId, and an invalid index gives 0, meaning no tip.
    if (button == 0) return ombrix::scpiGetConnected() == 0 ? txt::ToolDisconnectTip : txt::ToolConnectTip;
    return MnToolIndexValid(button) ? MnToolDef(button).tipId : 0;
}

bool TipInMainClient(const QPoint& p) {
    MainWindowSurfaces* surfaces = MainWindowSide().surfaces();
    if (!surfaces) return false;
    const QWidget* w = surfaces->frame();
    const QRect client(w->mapToGlobal(QPoint(0, 0)), w->size());
    return p.x() < client.left() + client.width() && p.y() < client.top() + client.height();
}

void TipTimer() {
    const TipInputs in = gInputs ? gInputs() : liveInputs();
    const bool active = !in.mainMinimized && !in.menuOpen && in.mainActive && in.toolbarVisible;
    int tipId = 0, button = -1;
    if (active && TipInMainClient(in.cursor)) {
        for (int i = 0; i < kToolCount; ++i)
            if (MnToolHitTest(i, in.cursor)) {
                button = i;
                tipId = TipTextId(i);
                break;
            }
    }
    if (tipId != TipState.CurrentTip && TipState.CurrentTip != 0) {
        // Setting 20 opens a grace period. While the count is above 10, reaching a button sets it
        // to 9 and the next increment hits 10, so that tip shows on the same tick. Away from
        // buttons the count falls one per tick from 20 to 11, then to 0.
        TipState.TipCount = 20;
        TipHide();
        TipState.CurrentTip = 0;
    }
    if (tipId != 0) {
        if (TipState.TipCount > 10) TipState.TipCount = 9;
        // From 0 the count needs ten ticks to reach 10. Once the tip is shown the count stays at
        // 10, so it is not shown again while the same button is hovered.
        if (TipState.TipCount < 10) {
            ++TipState.TipCount;
            if (TipState.TipCount == 10) {
                TipState.CurrentTip = tipId;
                TipShow(button, in.cursor, tipId);
            }
        }
    } else if (TipState.TipCount > 11) {
        --TipState.TipCount;
    } else {
        TipState.TipCount = 0;
    }
    if (MainWindowSurfaces* w = MainWindowSide().surfaces()) w->tipsTimer()->setInterval(50);
}

void TipShow(int button, const QPoint& p, int textId) {
    FmTip* tip = TipWindow();
    tip->hide();
    QString text = LangGetString(textId);
    MainWindowSurfaces* w = MainWindowSide().surfaces();
    // A disabled button keeps its tip and gets the disabled note appended.
    if (w && w->tool(button) && !w->tool(button)->isEnabled()) text += " " + LangGetString(txt::TipDisabled);
    tip->setText(text);
    tip->adjustSize();
    const QSize label = tip->sizeHint();
    int left = p.x() - 2;
    const int top = p.y() + 18;
    const int width = label.width() + 5;
    const int height = label.height() + 3;
    QScreen* screen = QGuiApplication::screenAt(p);
    if (!screen) screen = QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->geometry().right() + 1 : 1 << 20;
    // Example: with a screen 1920 wide and a tip 100 wide, left is capped at 1816, leaving 4
    // pixels before the right edge.
    if (left > screenWidth - width - 4) left = screenWidth - width - 4;
    tip->setGeometry(left, top, width, height);
    tip->show();
    tip->raise();
}

void TipHide() {
    if (gTip) gTip->hide();
}
