#pragma once
// The main window shown with the screen windows registered, so that a test drives real screen
// windows through its menus: an empty window table and scripted messages at the start; every
// screen window unloaded and the registration undone when the object goes (before the main
// window does).
#include "screens/screen_services.h"
#include "screens/screen_window.h"
#include "screens/window_table.h"
#include "shell/main_window.h"
#include "shell/test_seam.h"

#include <QApplication>

class ScreensInMainWindow {
public:
    ScreensInMainWindow(MfMain& main, int width, int height) {
        main.resize(width, height);
        main.show();
        QApplication::processEvents();
        ScRegisterEntryPoints(true);
        WinInitTable();
        seam::deactivate();
        seam::activate();
    }
    ~ScreensInMainWindow() {
        for (int16_t i = 1; i <= kMaxScreenWindows; ++i)
            if (MfScreen* form = WinForm(i)) form->unload();
        WinInitTable();
        seam::deactivate();
        ScRegisterEntryPoints(false);
    }
    ScreensInMainWindow(const ScreensInMainWindow&) = delete;
    ScreensInMainWindow& operator=(const ScreensInMainWindow&) = delete;
};
