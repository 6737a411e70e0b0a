#pragma once
// The one registration point. Each side of the program that the shell calls into hands
// the shell a small interface; main() registers them all at start-up, the main window
// registers itself for its lifetime and the start-up registers the shell's help. Every
// default does nothing (or answers as if the side had nothing open), so the shell and its
// tests run with any side missing. A null registration restores the default.
//
//   class Connection : public ConnectionEntries { void showConnectDialog() override {...} };
//   RegisterConnection(&connection);  // main()
//   ConnectionSide().showConnectDialog();  // the shell
#include "shell/list_kinds.h"
#include "shell/picture_formats.h"
#include "shell/window_facts.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>

class MainWindowSurfaces;
class QTreeWidget;
class QWidget;

// The main window: the frame every window of the program is owned by, its menu refresh,
// and the surfaces the menu module lays out.
class MainWindowEntries {
public:
    virtual ~MainWindowEntries();
    virtual QWidget* window();
    virtual void refreshMenus();  // MnRefresh, as dialogs and actions open and close
    virtual MainWindowSurfaces* surfaces();
};

// Help by context id, the What's This mode and the toolbar's tooltip.
class HelpEntries {
public:
    virtual ~HelpEntries();
    virtual void showHelp(QWidget* owner, int id);  // HelpShowContext
    virtual void whatsThis();  // MnWhatsThis (Shift+F1)
    virtual void hideTip();  // unloads FmTip when visible
};

// The instrument connection: the Connect dialog, the connect at start-up, the "@3" text
// and the [connection] section of the settings file.
class ConnectionEntries {
public:
    virtual ~ConnectionEntries();
    virtual void showConnectDialog();  // Instrument > Connect, button 0
    virtual bool connectedAtExit();  // the state of the last close
    virtual void autoConnect(bool connectedAtExit);  // start-up, no command-line file
    virtual std::optional<QString> instrumentPrefix();  // "@3"
    virtual void readSettings(const QString& file);
    virtual void writeSettings(const QString& file);
};

// The file windows and the folders of [File].
class FileWindowEntries {
public:
    virtual ~FileWindowEntries();
    virtual void openFileWindow(FileKind kind);  // ModShowControlWindow
    virtual void readFolders(const QString& file);
    virtual void writeFolders(const QString& file);
};

// The list editors' shared side, the CSV module: the CSV opener of the File menu and of
// dropped files, and the writers of a screen window's text types.
class EditorEntries {
public:
    virtual ~EditorEntries();
    // CsvOpenListFile: recognises the list kind of a CSV file and, when asked, opens it in
    // the editor of that kind. False, so that a multi-file open and a drop end after it.
    virtual bool openCsvList(const QString& path, bool openEditor);
    // CsvOpenText: a .txt file is recognised only; false.
    virtual bool openCsvText(const QString& path);
    // CsvSaveWindow and TxtSaveWindow: a screen window in a text type of a conversion.
    virtual void saveWindowCsv(const QString& path, int16_t index);
    virtual void saveWindowTxt(const QString& path, int16_t index, int16_t flag);
};

// The list editor of one kind, entered in the kind table's editor column by
// RegisterEditor. open() makes the kind current and shows the editor modally inside an
// action bracket on the file at path (empty: a new list); it returns when the editor has
// closed. The correction set editor hooks itself for the mouse wheel with
// MwHook (utilities.h) and answers through an invokable
//   Q_INVOKABLE void MouseWheel(int keys, int delta, int x, int y);
class ListEditor {
public:
    virtual ~ListEditor();
    virtual void open(FileKind kind, const QString& path);
};

// Where a print job takes its windows from: the windows the operator chooses (File > Print),
// the active window (the toolbar's print button) or the print preview's pages.
enum PrintSource : int16_t { PrintChosenWindows = 0, PrintActiveWindow = 1, PrintPreviewPages = 2 };

// A menu command of a side, found by the name of the menu item that runs it.
struct MenuCommand {
    const char* item;
    void (*run)();
};

// The screen windows: the window table, their menu facts and commands, the tooltip step,
// the screen-shot viewer and the [Screen] section. The defaults answer as if no screen
// window were open.
class WindowEntries {
public:
    virtual ~WindowEntries();
    virtual void initTable();  // WinInitTable
    virtual bool closeAllAsk();  // WinCloseAllAsk: false cancels the close
    virtual int16_t activeIndex();  // WinActiveIndex
    virtual int16_t countKind(int16_t kind);  // WinCountKind
    virtual WindowFacts facts(int16_t index);  // polled at each menu refresh
    // The commands of the menu items that act on the screen windows (Window > Cascade, Edit >
    // Copy Graphics, Instrument > Display Screen, the option dialogs ...).
    virtual std::span<const MenuCommand> commands();
    virtual void enableClose(int16_t index, bool enabled);
    virtual void bringToFront(int16_t index);
    virtual void autoArrange();
    virtual void refresh(int16_t index);
    virtual void closeWindow(int16_t index);
    virtual void tipsTimer();  // WinTipsTimer: the tooltip step
    // FmScreenShotViewer on entry item (1-based) of a screen-shot file window's PC pane,
    // which lists pcFolder.
    virtual void showScreenShotViewer(QTreeWidget* pcList, const QString& pcFolder, int16_t item);
    virtual void readSettings(const QString& file);  // [Screen]
    virtual void writeSettings(const QString& file);
};

// Picture files, and the destination dialog of File > Convert. The defaults neither read
// nor write a picture.
class PictureEntries {
public:
    virtual ~PictureEntries();
    // A picture file opened as a picture-file window: true when a window shows it.
    virtual bool loadPicture(const QString& path, PictureFormat format);
    // A window written as a picture file: true when the file was written.
    virtual bool savePicture(const QString& path, PictureFormat format, int16_t index);
    virtual int16_t showConvertDialog();  // FmFileConvertShow: 0 confirmed, ConvertFolder and ConvertExt set
};

// Printing: the page and printer setup, the preview, the print job and the [Print] section.
class PrintEntries {
public:
    virtual ~PrintEntries();
    virtual void pageSetup();  // PpPageSetup
    virtual void printSetup();  // PrnPrintSetup
    virtual void showPrintPreview();  // PrvShowPrintPreview
    virtual void print(PrintSource source);  // PrnPrint
    virtual void readSettings(const QString& file);  // [Print]
    virtual void writeSettings(const QString& file);
};

inline constexpr int kMaxScreenWindows = 200;

// Registration (null restores the do-nothing default) and the side the shell calls.
void RegisterMainWindow(MainWindowEntries* entries);
void RegisterHelp(HelpEntries* entries);
void RegisterConnection(ConnectionEntries* entries);
void RegisterFileWindows(FileWindowEntries* entries);
void RegisterEditors(EditorEntries* entries);
void RegisterWindows(WindowEntries* entries);
void RegisterPictures(PictureEntries* entries);
void RegisterPrinting(PrintEntries* entries);
MainWindowEntries& MainWindowSide();
HelpEntries& HelpSide();
ConnectionEntries& ConnectionSide();
FileWindowEntries& FileWindowSide();
EditorEntries& EditorSide();
WindowEntries& WindowSide();
PictureEntries& PictureSide();
PrintEntries& PrintSide();

// The editor column of the kind table: kinds without an editor open nothing.
void RegisterEditor(FileKind kind, ListEditor* editor);
ListEditor* EditorOf(FileKind kind);

// EdShowEditor: opens the editor of a kind on the file at path, empty for a new list
// (Editors menu, toolbar, file windows, File menu, the CSV opener); any kind without a
// registered editor does nothing.
void EdShowEditor(FileKind kind, const QString& path = QString());
