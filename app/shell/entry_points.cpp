/*
 * Gives each side of the program that the shell calls into a do-nothing default, and keeps a slot
 * per side for a registered implementation. A Register call stores the pointer in that side's
 * slot, and the matching Side accessor returns the registered object, or the slot's own default
 * when none is registered or null was stored. The slot never deletes what it holds, so a
 * registered object must outlive its registration.
 */
#include "shell/entry_points.h"

#include "shell/tooltips.h"

MainWindowEntries::~MainWindowEntries() = default;
QWidget* MainWindowEntries::window() { return nullptr; }
void MainWindowEntries::refreshMenus() {}
MainWindowSurfaces* MainWindowEntries::surfaces() { return nullptr; }

HelpEntries::~HelpEntries() = default;
void HelpEntries::showHelp(QWidget*, int) {}
void HelpEntries::whatsThis() {}
void HelpEntries::hideTip() {}

ConnectionEntries::~ConnectionEntries() = default;
void ConnectionEntries::showConnectDialog() {}
// No connection recorded at the last close.
bool ConnectionEntries::connectedAtExit() { return false; }
void ConnectionEntries::autoConnect(bool) {}
std::optional<QString> ConnectionEntries::instrumentPrefix() { return std::nullopt; }
void ConnectionEntries::readSettings(const QString&) {}
void ConnectionEntries::writeSettings(const QString&) {}

FileWindowEntries::~FileWindowEntries() = default;
void FileWindowEntries::openFileWindow(FileKind) {}
void FileWindowEntries::readFolders(const QString&) {}
void FileWindowEntries::writeFolders(const QString&) {}

EditorEntries::~EditorEntries() = default;
bool EditorEntries::openCsvList(const QString&, bool) { return false; }
bool EditorEntries::openCsvText(const QString&) { return false; }
void EditorEntries::saveWindowCsv(const QString&, int16_t) {}
void EditorEntries::saveWindowTxt(const QString&, int16_t, int16_t) {}

ListEditor::~ListEditor() = default;
void ListEditor::open(FileKind, const QString&) {}

WindowEntries::~WindowEntries() = default;
void WindowEntries::initTable() {}
// True: with no screen windows, nothing objects to closing them all, and the close goes on.
bool WindowEntries::closeAllAsk() { return true; }
int16_t WindowEntries::activeIndex() { return 0; }
int16_t WindowEntries::countKind(int16_t) { return 0; }
WindowFacts WindowEntries::facts(int16_t index) {
    // Index 1 through 200 is valid with the default size; 0 or 201 gives valid false. Other fields
    // keep their defaults.
    return {.valid = index >= 1 && index <= kMaxScreenWindows, .defaultSize = true};
}
std::span<const MenuCommand> WindowEntries::commands() { return {}; }
void WindowEntries::enableClose(int16_t, bool) {}
void WindowEntries::bringToFront(int16_t) {}
void WindowEntries::autoArrange() {}
void WindowEntries::refresh(int16_t) {}
void WindowEntries::closeWindow(int16_t) {}
// The tooltip step runs even with no screen-window side registered.
void WindowEntries::tipsTimer() { TipTimer(); }
void WindowEntries::showScreenShotViewer(QTreeWidget*, const QString&, int16_t) {}
void WindowEntries::readSettings(const QString&) {}
void WindowEntries::writeSettings(const QString&) {}

PictureEntries::~PictureEntries() = default;
bool PictureEntries::loadPicture(const QString&, PictureFormat) { return false; }
bool PictureEntries::savePicture(const QString&, PictureFormat, int16_t) { return false; }
// Answers 1, not the 0 of a confirmed destination, so File > Convert stops after its open dialog
// when no picture side is registered.
int16_t PictureEntries::showConvertDialog() { return 1; }

PrintEntries::~PrintEntries() = default;
void PrintEntries::pageSetup() {}
void PrintEntries::printSetup() {}
void PrintEntries::showPrintPreview() {}
void PrintEntries::print(PrintSource) {}
void PrintEntries::readSettings(const QString&) {}
void PrintEntries::writeSettings(const QString&) {}

namespace {

// One slot per side: the registered entries, else a default that does nothing.
template <class Side>
class Slot {
public:
    void set(Side* entries) { registered_ = entries; }
    // A null pointer falls back to the default, which is how registering null restores it.
    Side& get() { return registered_ ? *registered_ : fallback_; }

private:
    Side* registered_ = nullptr;
    // A default instance of each interface, held by value, so each Side class must be
    // default-constructible.
    Side fallback_;
};

// Made on first use: other files' start-up code may already ask.
template <class Side>
Slot<Side>& slot() {
    // A function-local static is built on the first call, so a Register or Side call made from
    // another file's static start-up code finds the slot already built, whatever order the files
    // start in.
    static Slot<Side> s;
    return s;
}

}  // namespace

void RegisterMainWindow(MainWindowEntries* entries) { slot<MainWindowEntries>().set(entries); }
void RegisterHelp(HelpEntries* entries) { slot<HelpEntries>().set(entries); }
void RegisterConnection(ConnectionEntries* entries) { slot<ConnectionEntries>().set(entries); }
void RegisterFileWindows(FileWindowEntries* entries) { slot<FileWindowEntries>().set(entries); }
void RegisterEditors(EditorEntries* entries) { slot<EditorEntries>().set(entries); }
void RegisterWindows(WindowEntries* entries) { slot<WindowEntries>().set(entries); }
void RegisterPictures(PictureEntries* entries) { slot<PictureEntries>().set(entries); }
void RegisterPrinting(PrintEntries* entries) { slot<PrintEntries>().set(entries); }
MainWindowEntries& MainWindowSide() { return slot<MainWindowEntries>().get(); }
HelpEntries& HelpSide() { return slot<HelpEntries>().get(); }
ConnectionEntries& ConnectionSide() { return slot<ConnectionEntries>().get(); }
FileWindowEntries& FileWindowSide() { return slot<FileWindowEntries>().get(); }
EditorEntries& EditorSide() { return slot<EditorEntries>().get(); }
WindowEntries& WindowSide() { return slot<WindowEntries>().get(); }
PictureEntries& PictureSide() { return slot<PictureEntries>().get(); }
PrintEntries& PrintSide() { return slot<PrintEntries>().get(); }

void EdShowEditor(FileKind kind, const QString& path) {
    // EditorOf gives null for a kind with no registered editor, and then nothing opens.
    if (ListEditor* editor = EditorOf(kind)) editor->open(kind, path);
}
