// Real wheel and scroll-bar gestures for the editor tests, delivered the way the window
// system delivers them.
#pragma once

#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

// A turn of the mouse wheel over a widget: to the widget under the pointer, passed on to its
// parents while nobody takes it.
inline void turnWheel(QWidget* over, int notches) {
    QWidget* window = over->window();
    const QPoint inWindow = over->mapTo(window, over->rect().center());
    QWidget* target = window->childAt(inWindow);
    if (!target) target = window;
    QWheelEvent e(target->mapFrom(window, inWindow), window->mapToGlobal(inWindow), QPoint(), QPoint(0, 120 * notches),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&e);
    QApplication::instance()->notify(target, &e);
}

// A click in the scroll bar's track below (down) or above its slider: one page.
inline void clickTrack(QScrollBar* bar, bool down) {
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.subControls = QStyle::SC_All;
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    const QRect part = bar->style()->subControlRect(
        QStyle::CC_ScrollBar, &opt, down ? QStyle::SC_ScrollBarAddPage : QStyle::SC_ScrollBarSubPage, bar);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, part.center());
}
