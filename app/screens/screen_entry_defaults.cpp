// Stand-ins for the entry points of the screen windows and the list editors, which come
// with their own subsystems. Each is a weak definition: the real one replaces it when it
// is linked in. Until then the commands do nothing and the window table is empty.
#include "editors/editor_services.h"
#include "shell/file_menu.h"
#include "shell/main_window.h"
#include "screens/screen_services.h"
#include "shell/tooltips.h"

#include <QApplication>
#include <QFile>

// The GCC and Clang weak attribute marks every definition that follows.
#define LUMIVO_PENDING __attribute__((weak))

// Leaves its argument as it was.
LUMIVO_PENDING void EdShowEditor(int16_t&) {}

LUMIVO_PENDING void WinInitTable() {}
// Returning true lets close-all go ahead without a question.
LUMIVO_PENDING bool WinCloseAllAsk() { return true; }

// Left-over temporary files of fetched screens: folder/nameNN.extension for NN 00..09.
LUMIVO_PENDING void GlbDeleteNumberedFiles(const QString& folder, const QString& name, const QString& extension) {
    // Only the ten names 00..09 are tried; files that do not exist are skipped and a failed
    // removal is ignored.
    for (int n = 0; n <= 9; ++n) {
        // arg(n, 2, 10, '0') pads to two digits, so n = 3 gives name + "03" + "." + extension.
        const QString path = folder + "/" + name + QString("%1").arg(n, 2, 10, QChar('0')) + "." + extension;
        if (QFile::exists(path)) QFile::remove(path);
    }
}

LUMIVO_PENDING int16_t WinActiveIndex() { return 0; }
// Any index from 1 to kMaxScreenWindows counts as valid, even though WinIsUsed is false for all of
// them.
LUMIVO_PENDING bool WinIsValidIndex(int16_t index) { return index >= 1 && index <= kMaxScreenWindows; }
LUMIVO_PENDING bool WinIsUsed(int16_t) { return false; }
LUMIVO_PENDING int16_t WinCountKind(int16_t) { return 0; }
LUMIVO_PENDING bool WinIsNotMaximized(int16_t) { return false; }
LUMIVO_PENDING bool WinDescrVisible(int16_t) { return false; }
// Reports default size, unlike the other queries, which report false.
LUMIVO_PENDING bool WinIsDefaultSize(int16_t) { return true; }
LUMIVO_PENDING bool WinAnyMinimized() { return false; }
LUMIVO_PENDING bool WinAnyNotMinimized() { return false; }
LUMIVO_PENDING void WinEnableClose(int16_t, bool) {}
LUMIVO_PENDING void WinBringToFront(int16_t) {}
LUMIVO_PENDING void WinAutoArrange() {}
// False until the main window exists, and false while another window of the application is active.
LUMIVO_PENDING bool WinIsMainActive() {
    MfMain* w = MfMain::instance();
    return w && QApplication::activeWindow() == w;
}
// True when any window of this application is active.
LUMIVO_PENDING bool WinIsAppActive() { return QApplication::activeWindow() != nullptr; }
LUMIVO_PENDING void WinSelect(int16_t) {}
LUMIVO_PENDING void WinUpdateDescr(int16_t) {}
LUMIVO_PENDING void WinRefresh(int16_t) {}
LUMIVO_PENDING void WinCloseWindow(int16_t) {}
LUMIVO_PENDING void WinCloseActive() {}
LUMIVO_PENDING void WinCopyGraphics() {}
LUMIVO_PENDING void WinToggleDescr() {}
LUMIVO_PENDING void WinAutotile() {}
LUMIVO_PENDING void WinCloseAll() {}
LUMIVO_PENDING void WinDefaultSize() {}
LUMIVO_PENDING void WinArrange(int16_t) {}
// Still drives the tooltip timer, so tips keep working without the screen windows.
LUMIVO_PENDING void WinTipsTimer() { TipTimer(); }
LUMIVO_PENDING void PpPageSetup() {}
LUMIVO_PENDING void PrnPrintSetup() {}
LUMIVO_PENDING void PrvShowPrintPreview() {}
LUMIVO_PENDING void PrnPrint(int16_t) {}
LUMIVO_PENDING void ScDisplayScreen() {}
LUMIVO_PENDING void DescrOptions() {}
LUMIVO_PENDING void ColorOptions() {}
// Returns the text unchanged whatever line count is given.
LUMIVO_PENDING QString DescrCutLines(const QString& text, int16_t) { return text; }
// Every loader and saver reports failure, so File > Open and Save As of pictures fail.
LUMIVO_PENDING bool ImgLoadBmp(const QString&, bool&) { return false; }
LUMIVO_PENDING bool ImgLoadPng(const QString&, bool&) { return false; }
LUMIVO_PENDING bool ImgLoadPcx(const QString&, bool&) { return false; }
LUMIVO_PENDING bool ImgLoadWmf(const QString&, bool&) { return false; }
LUMIVO_PENDING bool ImgSaveBmp(const QString&, int16_t) { return false; }
LUMIVO_PENDING bool ImgSavePng(const QString&, int16_t) { return false; }
LUMIVO_PENDING bool ImgSavePcx(const QString&, int16_t) { return false; }
LUMIVO_PENDING bool ImgSaveWmf(const QString&, int16_t) { return false; }
// Returns 1 without showing any dialog.
LUMIVO_PENDING int16_t FmFileConvertShow() { return 1; }
