// What the screen windows hand the shell at start-up: the window table with its menu
// actions, the screen fetch, the option dialogs and [Screen]; picture files and the
// destination dialog of File > Convert; printing and [Print].
#include "screens/file_convert.h"
#include "screens/palettes.h"
#include "screens/picture_files.h"
#include "screens/printer_setup.h"
#include "screens/print_preview.h"
#include "screens/printing.h"
#include "screens/screen_services.h"
#include "screens/screen_shot_viewer.h"
#include "screens/screen_shot.h"
#include "screens/screen_window.h"
#include "screens/window_table.h"

namespace {

class ScreenWindows : public WindowEntries {
public:
    void initTable() override { WinInitTable(); }
    bool closeAllAsk() override { return WinCloseAllAsk(); }
    int16_t activeIndex() override { return WinActiveIndex(); }
    bool isValidIndex(int16_t index) override { return WinIsValidIndex(index); }
    bool isUsed(int16_t index) override { return WinIsUsed(index); }
    int16_t countKind(int16_t kind) override { return WinCountKind(kind); }
    bool isNotMaximized(int16_t index) override { return WinIsNotMaximized(index); }
    bool descrVisible(int16_t index) override { return WinDescrVisible(index); }
    bool isDefaultSize(int16_t index) override { return WinIsDefaultSize(index); }
    bool anyMinimized() override { return WinAnyMinimized(); }
    bool anyNotMinimized() override { return WinAnyNotMinimized(); }
    bool isMainActive() override { return WinIsMainActive(); }

    void enableClose(int16_t index, bool enabled) override { WinEnableClose(index, enabled); }
    void bringToFront(int16_t index) override { WinBringToFront(index); }
    void autoArrange() override { WinAutoArrange(); }
    void refresh(int16_t index) override { WinRefresh(index); }
    void closeWindow(int16_t index) override { WinCloseWindow(index); }
    void closeActive() override { WinCloseActive(); }
    void copyGraphics() override { WinCopyGraphics(); }
    void toggleDescr() override { WinToggleDescr(); }
    void autotile() override { WinAutotile(); }
    void closeAll() override { WinCloseAll(); }
    void defaultSize() override { WinDefaultSize(); }
    void arrange(int16_t mode) override { WinArrange(mode); }
    void tipsTimer() override { WinTipsTimer(); }

    void displayScreen() override { ScDisplayScreen(); }
    void descrOptions() override { DescrOptions(); }
    void colorOptions() override { ColorOptions(); }
    void showScreenShotViewer(QTreeWidget* pcList, const QString& pcFolder, int16_t item) override {
        ScreenShotViewerItem = item;
        ScShowScreenShotViewer(pcList, pcFolder);
    }
    void readSettings(const QString& file) override { ScLoadSettings(file); }
    void writeSettings(const QString& file) override { ScSaveSettings(file); }
};

// A picture opened from a file becomes a picture-file window. A window saved as CSV or TXT
// keeps the shell's defaults: neither form is written.
class PictureFiles : public PictureEntries {
public:
    bool loadPicture(const QString& path, PictureFormat format) override {
        return ImgLoadPicture(path, format, SubKindPicture);
    }
    bool savePicture(const QString& path, PictureFormat format, int16_t index) override {
        return ImgSavePicture(path, format, index);
    }
    int16_t showConvertDialog() override { return FmFileConvertShow(); }
};

class Printer : public PrintEntries {
public:
    void pageSetup() override { PpPageSetup(false); }
    void printSetup() override { PrnPrintSetup(); }
    void showPrintPreview() override { PrvShowPrintPreview(); }
    void print(PrintSource source) override { PrnPrint(source); }
    void readSettings(const QString& file) override { PrnLoadSettings(file); }
    void writeSettings(const QString& file) override { PrnSaveSettings(file); }
};

}  // namespace

void ScRegisterEntryPoints(bool registered) {
    static ScreenWindows windows;
    static PictureFiles pictures;
    static Printer printing;
    RegisterWindows(registered ? &windows : nullptr);
    RegisterPictures(registered ? &pictures : nullptr);
    RegisterPrinting(registered ? &printing : nullptr);
}
