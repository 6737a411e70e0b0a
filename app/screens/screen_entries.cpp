// What the screen windows hand the shell at start-up: the window table, its menu actions,
// the screen fetch, picture files, the option dialogs, printing and the [Print] and [Screen]
// settings, and the destination dialog of File > Convert.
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

class Screens : public ScreenEntries {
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
    bool isAppActive() override { return WinIsAppActive(); }

    void enableClose(int16_t index, bool enabled) override { WinEnableClose(index, enabled); }
    void bringToFront(int16_t index) override { WinBringToFront(index); }
    void autoArrange() override { WinAutoArrange(); }
    void select(int16_t index) override { WinSelect(index); }
    void updateDescr(int16_t index) override { WinUpdateDescr(index); }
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
    QString descrCutLines(const QString& text, int16_t lineLength) override { return DescrCutLines(text, lineLength); }
    int16_t showConvertDialog() override { return FmFileConvertShow(); }

    // A picture opened from a file becomes a picture-file window.
    bool loadBmp(const QString& path, bool& first) override { return load(ImgLoadBmp, path, first); }
    bool loadPng(const QString& path, bool& first) override { return load(ImgLoadPng, path, first); }
    bool loadPcx(const QString& path, bool& first) override { return load(ImgLoadPcx, path, first); }
    bool loadWmf(const QString& path, bool& first) override { return load(ImgLoadWmf, path, first); }
    bool saveBmp(const QString& path, int16_t index) override { return ImgSaveBmp(path, index); }
    bool savePng(const QString& path, int16_t index) override { return ImgSavePng(path, index); }
    bool savePcx(const QString& path, int16_t index) override { return ImgSavePcx(path, index); }
    bool saveWmf(const QString& path, int16_t index) override { return ImgSaveWmf(path, index); }

    void showScreenShotViewer(QTreeWidget* pcList, const QString& pcFolder, int16_t item) override {
        ScreenShotViewerItem = item;
        ScShowScreenShotViewer(pcList, pcFolder);
    }

    void pageSetup() override { PpPageSetup(false); }
    void printSetup() override { PrnPrintSetup(); }
    void showPrintPreview() override { PrvShowPrintPreview(); }
    void print(PrintSource source) override { PrnPrint(source); }
    void readPrintSettings(const QString& file) override { PrnLoadSettings(file); }
    void writePrintSettings(const QString& file) override { PrnSaveSettings(file); }
    void readScreenSettings(const QString& file) override { ScLoadSettings(file); }
    void writeScreenSettings(const QString& file) override { ScSaveSettings(file); }

private:
    static bool load(bool (*open)(const QString&, int16_t), const QString& path, bool&) {
        return open(path, SubKindPicture);
    }
};

}  // namespace

ScreenEntries& scEntryPoints() {
    static Screens screens;
    return screens;
}
