#include "shell/entry_points.h"

#include "shell/file_menu.h"
#include "shell/message_service.h"
#include "shell/shell_hooks.h"
#include "shell/tooltips.h"
#include "text_ids.h"

#include <QApplication>

#include <cerrno>
#include <cstring>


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

ListEditor::~ListEditor() = default;
void ListEditor::open(FileKind, const QString&) {}

WindowEntries::~WindowEntries() = default;
void WindowEntries::initTable() {}
bool WindowEntries::closeAllAsk() { return true; }
int16_t WindowEntries::activeIndex() { return 0; }
bool WindowEntries::isValidIndex(int16_t index) { return index >= 1 && index <= kMaxScreenWindows; }
bool WindowEntries::isUsed(int16_t) { return false; }
int16_t WindowEntries::countKind(int16_t) { return 0; }
bool WindowEntries::isNotMaximized(int16_t) { return false; }
bool WindowEntries::descrVisible(int16_t) { return false; }
bool WindowEntries::isDefaultSize(int16_t) { return true; }
bool WindowEntries::anyMinimized() { return false; }
bool WindowEntries::anyNotMinimized() { return false; }
bool WindowEntries::isMainActive() {
    QWidget* w = ShellMainWindow();
    return w && QApplication::activeWindow() == w;
}
void WindowEntries::enableClose(int16_t, bool) {}
void WindowEntries::bringToFront(int16_t) {}
void WindowEntries::autoArrange() {}
void WindowEntries::refresh(int16_t) {}
void WindowEntries::closeWindow(int16_t) {}
void WindowEntries::closeActive() {}
void WindowEntries::copyGraphics() {}
void WindowEntries::toggleDescr() {}
void WindowEntries::autotile() {}
void WindowEntries::closeAll() {}
void WindowEntries::defaultSize() {}
void WindowEntries::arrange(int16_t) {}
void WindowEntries::tipsTimer() { TipTimer(); }
void WindowEntries::displayScreen() {}
void WindowEntries::descrOptions() {}
void WindowEntries::colorOptions() {}
void WindowEntries::showScreenShotViewer(QTreeWidget*, const QString&, int16_t) {}
void WindowEntries::readSettings(const QString&) {}
void WindowEntries::writeSettings(const QString&) {}

PictureEntries::~PictureEntries() = default;
bool PictureEntries::loadPicture(const QString&, PictureFormat) { return false; }
bool PictureEntries::savePicture(const QString&, PictureFormat, int16_t) { return false; }
void PictureEntries::saveCsv(const QString& path, int16_t) { FileMsgShowName(txt::MsgCsvSaveError, path); }
void PictureEntries::saveTxt(const QString& path, int16_t, int16_t) {
    // Nothing is written, so the conversion must not look as if it had succeeded.
    MsgShowError(0, QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(ENOTSUP))));
}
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
    Side& get() { return registered_ ? *registered_ : fallback_; }

private:
    Side* registered_ = nullptr;
    Side fallback_;
};

// Made on first use: other files' start-up code may already ask.
template <class Side>
Slot<Side>& slot() {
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
    if (ListEditor* editor = EditorOf(kind)) editor->open(kind, path);
}
