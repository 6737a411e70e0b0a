#pragma once
// Keys as the window system hands them over, and the ways a user opens a drop-down list: for
// tests of what Esc does while a list is open.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <utility>

// The key goes to the window that has the keyboard (an open popup's while one is open), so
// that it takes the application's whole way.
inline void PressKeyAsWindowSystem(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::activePopupWidget();
    if (!target) target = QApplication::activeWindow();
    ASSERT_TRUE(target && target->windowHandle());
    QTest::keyClick(target->windowHandle(), key, modifiers);
}

enum class DropOpening { AltDown, F4, Space, Mouse };
inline const std::pair<DropOpening, const char*> kDropOpenings[] = {
    {DropOpening::AltDown, "Alt+Down"}, {DropOpening::F4, "F4"}, {DropOpening::Space, "Space"}, {DropOpening::Mouse, "mouse"}};

// Opens the box's list by the gesture; true when its list shows.
inline bool OpenDropDown(QComboBox* box, DropOpening how) {
    box->setFocus(Qt::TabFocusReason);
    switch (how) {
    case DropOpening::AltDown: PressKeyAsWindowSystem(Qt::Key_Down, Qt::AltModifier); break;
    case DropOpening::F4: PressKeyAsWindowSystem(Qt::Key_F4); break;
    case DropOpening::Space: PressKeyAsWindowSystem(Qt::Key_Space); break;
    case DropOpening::Mouse: QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center()); break;
    }
    return box->view() && box->view()->isVisible() && QApplication::activePopupWidget();
}
