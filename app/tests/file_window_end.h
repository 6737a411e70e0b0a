#pragma once
// The program keeps its file window for the next opening, owned by the main window. A test
// that opened it without one ends it: otherwise the window outlives the test, hidden and
// still the focus window, and a later test's activations start from it.
#include "instrument/file_window.h"

#include <QApplication>

inline void EndFileWindow() {
    // One at most; its end takes its own pop-up windows with it, so the list is not read on.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<FmControlGeneral*>(w)) {
            delete w;
            return;
        }
    }
}
