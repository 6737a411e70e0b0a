#pragma once
// A main-window stand-in for the screen-window tests: an MDI area of its own, an empty
// window table, scripted messages, and helpers that make windows with known pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QTemporaryDir>

#include <random>

#include "screens/picture_box.h"
#include "screens/screen_drawing.h"
#include "screens/screen_window.h"
#include "screens/window_table.h"
#include "shell/message_service.h"
#include "screens/screen_services.h"
#include "shell/test_seam.h"
#include "shell/text_service.h"

namespace scrtest {

// A picture with flat areas, edges and noise, so any misplaced pixel shows.
inline QImage testPicture(int width, int height, unsigned seed = 5) {
    QImage image(width, height, QImage::Format_RGB32);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, y < height / 3 ? qRgb(0, 0, 160) : (x < width / 2) ? qRgb(random() & 0xFF, random() & 0xFF, random() & 0xFF)
                                                                                    : qRgb(x & 0xFF, y & 0xFF, 40));
    return image;
}

class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        area.resize(1300, 900);
        area.show();
        WinSetMdiArea(&area);
        WinInitTable();
        ScreenSettings = ScreenSettingsType{};
        seam::deactivate();
        seam::activate();
        MsgForgetAnswer();
        NoToAll = 0;
    }
    void TearDown() override {
        for (int16_t i = 1; i <= kMaxScreenWindows; ++i)
            if (MfScreen* form = WinForm(i)) form->unload();
        WinInitTable();
        WinSetMdiArea(nullptr);
        seam::deactivate();
        MsgForgetAnswer();
    }
    // A fetched-screen window showing the picture at its natural size, drawn.
    int16_t openWindow(const QImage& picture, int16_t subKind = SubKindFetched) {
        const WindowPosition position = WinMakePosition(kPositionNotSet, kPositionNotSet, 0, 0, picture.width(), picture.height());
        const int16_t index = ScWinGet(subKind, position);
        if (index == 0) return 0;
        MfScreen* form = WinForm(index);
        form->PbDefGraph.setPixelSize(picture.width(), picture.height());
        form->PbDefGraph.image() = picture.convertToFormat(QImage::Format_RGB32);
        WinSetWindowState(0, index, false);
        WinPlace(index);
        WinDraw(index);
        QApplication::processEvents();
        return index;
    }
    static QString text(int16_t id) { return LangGetString(uint32_t(id)); }

    QMdiArea area;
};

}  // namespace scrtest
