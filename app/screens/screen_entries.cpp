// What the screen windows hand the shell at start-up: the window table with its menu
// facts and commands (the screen fetch and the option dialogs among them) and [Screen]; picture files and the
// destination dialog of File > Convert; printing and [Print].
#include "screens/description_pane.h"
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

// The menu items that act on the screen windows, by name.
constexpr MenuCommand kCommands[] = {
    {"MnFileClose", WinCloseActive},
    {"MnWindowClose", WinCloseActive},
    {"MnEditCopyGraph", WinCopyGraphics},
    {"ScMnEditCopyGraphics", WinCopyGraphics},
    {"MnViewDescription", WinToggleDescr},
    {"ScMnViewDescription", WinToggleDescr},
    {"MnInstrDispSc", ScDisplayScreen},
    {"ClMnInstrDispSc", ScDisplayScreen},
    {"MnOptionsDescr", DescrOptions},
    {"ScMnOptionsDescr", DescrOptions},
    {"MnOptionsColor", ColorOptions},
    {"MnWindowCascade", [] { WinArrange(0); }},
    {"MnWindowTileHoriz", [] { WinArrange(1); }},
    {"MnWindowTileVert", [] { WinArrange(2); }},
    {"MnWindowArrangeIcons", [] { WinArrange(3); }},
    {"MnWindowAutotile", WinAutotile},
    {"MnWindowDefSize", WinDefaultSize},
    {"MnWindowCloseAll", WinCloseAll},
};

// Each override forwards to the Win function of the same meaning and keeps no state of its own.
class ScreenWindows : public WindowEntries {
public:
    void initTable() override { WinInitTable(); }
    bool closeAllAsk() override { return WinCloseAllAsk(); }
    int16_t activeIndex() override { return WinActiveIndex(); }
    int16_t countKind(int16_t kind) override { return WinCountKind(kind); }
    // The facts are built fresh on every call; anyMinimized and anyNotMinimized describe the whole
    // table rather than the given index.
    WindowFacts facts(int16_t index) override {
        return {.valid = WinIsValidIndex(index),
                .used = WinIsUsed(index),
                .notMaximized = WinIsNotMaximized(index),
                .descrVisible = WinDescrVisible(index),
                .defaultSize = WinIsDefaultSize(index),
                .anyMinimized = WinAnyMinimized(),
                .anyNotMinimized = WinAnyNotMinimized()};
    }
    // The shell matches menu items by these names, and pairs such as MnFileClose and MnWindowClose
    // lead to the same function.
    std::span<const MenuCommand> commands() override { return kCommands; }

    void enableClose(int16_t index, bool enabled) override { WinEnableClose(index, enabled); }
    void bringToFront(int16_t index) override { WinBringToFront(index); }
    void autoArrange() override { WinAutoArrange(); }
    void refresh(int16_t index) override { WinRefresh(index); }
    void closeWindow(int16_t index) override { WinCloseWindow(index); }
    void tipsTimer() override { WinTipsTimer(); }

    // The item goes into ScreenShotViewerItem before the viewer opens, so the viewer finds it
    // already set.
    void showScreenShotViewer(QTreeWidget* pcList, const QString& pcFolder, int16_t item) override {
        ScreenShotViewerItem = item;
        ScShowScreenShotViewer(pcList, pcFolder);
    }
    // Reads and writes the [Screen] section through ScLoadSettings and ScSaveSettings.
    void readSettings(const QString& file) override { ScLoadSettings(file); }
    void writeSettings(const QString& file) override { ScSaveSettings(file); }
};

// File > Open and Save As reach the reader and the writer of each format by name; a
// picture opened from a file becomes a picture-file window.
struct PictureCalls {
    // A format maps to one loader and one saver; the four formats below are all that File > Open
    // and Save As reach here.
    PictureFormat format;
    bool (*load)(const QString& path, int16_t subKind);
    bool (*save)(const QString& path, int16_t index);
};
constexpr PictureCalls kPictureCalls[] = {{PictureBmp, ImgLoadBmp, ImgSaveBmp},
                                          {PicturePcx, ImgLoadPcx, ImgSavePcx},
                                          {PicturePng, ImgLoadPng, ImgSavePng},
                                          {PictureWmf, ImgLoadWmf, ImgSaveWmf}};

// Linear search; a format that is not listed yields nullptr.
const PictureCalls* callsOf(PictureFormat format) {
    for (const PictureCalls& c : kPictureCalls)
        if (c.format == format) return &c;
    return nullptr;
}

class PictureFiles : public PictureEntries {
public:
    bool loadPicture(const QString& path, PictureFormat format) override {
        const PictureCalls* c = callsOf(format);
        // An unlisted format returns false without calling any loader; a listed one opens the file
        // as a SubKindPicture window.
        return c && c->load(path, SubKindPicture);
    }
    bool savePicture(const QString& path, PictureFormat format, int16_t index) override {
        const PictureCalls* c = callsOf(format);
        // As with loading, an unlisted format returns false and nothing is written.
        return c && c->save(path, index);
    }
    // Passes on FmFileConvertShow's return value unchanged.
    int16_t showConvertDialog() override { return FmFileConvertShow(); }
};

class Printer : public PrintEntries {
public:
    // Page Setup is always opened with false.
    void pageSetup() override { PpPageSetup(false); }
    void printSetup() override { PrnPrintSetup(); }
    void showPrintPreview() override { PrvShowPrintPreview(); }
    // The source chosen by the shell goes straight to PrnPrint, which prints the whole job.
    void print(PrintSource source) override { PrnPrint(source); }
    // These two read and write [Print], which also covers the preview's size and page 0's margins
    // and layout.
    void readSettings(const QString& file) override { PrnLoadSettings(file); }
    void writeSettings(const QString& file) override { PrnSaveSettings(file); }
};

}  // namespace

// The three objects are function statics, so the addresses handed over stay valid for the
// program's lifetime. True registers all three together; false hands nullptr for each. Calling
// again with true registers the same objects again.
void ScRegisterEntryPoints(bool registered) {
    static ScreenWindows windows;
    static PictureFiles pictures;
    static Printer printing;
    RegisterWindows(registered ? &windows : nullptr);
    RegisterPictures(registered ? &pictures : nullptr);
    RegisterPrinting(registered ? &printing : nullptr);
}
