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
void FileWindowEntries::makeKindCurrent(FileKind) {}
void FileWindowEntries::setEditorFile(const QString&) {}
void FileWindowEntries::readFolders(const QString&) {}
void FileWindowEntries::writeFolders(const QString&) {}

EditorEntries::~EditorEntries() = default;
bool EditorEntries::openCsvList(const QString&, bool) { return false; }
bool EditorEntries::openCsvText(const QString&) { return false; }

ListEditor::~ListEditor() = default;
void ListEditor::open(int16_t&) {}

ScreenEntries::~ScreenEntries() = default;
void ScreenEntries::initTable() {}
bool ScreenEntries::closeAllAsk() { return true; }
int16_t ScreenEntries::activeIndex() { return 0; }
bool ScreenEntries::isValidIndex(int16_t index) { return index >= 1 && index <= kMaxScreenWindows; }
bool ScreenEntries::isUsed(int16_t) { return false; }
int16_t ScreenEntries::countKind(int16_t) { return 0; }
bool ScreenEntries::isNotMaximized(int16_t) { return false; }
bool ScreenEntries::descrVisible(int16_t) { return false; }
bool ScreenEntries::isDefaultSize(int16_t) { return true; }
bool ScreenEntries::anyMinimized() { return false; }
bool ScreenEntries::anyNotMinimized() { return false; }
bool ScreenEntries::isMainActive() {
    QWidget* w = ShellMainWindow();
    return w && QApplication::activeWindow() == w;
}
bool ScreenEntries::isAppActive() { return QApplication::activeWindow() != nullptr; }
void ScreenEntries::enableClose(int16_t, bool) {}
void ScreenEntries::bringToFront(int16_t) {}
void ScreenEntries::autoArrange() {}
void ScreenEntries::select(int16_t) {}
void ScreenEntries::updateDescr(int16_t) {}
void ScreenEntries::refresh(int16_t) {}
void ScreenEntries::closeWindow(int16_t) {}
void ScreenEntries::closeActive() {}
void ScreenEntries::copyGraphics() {}
void ScreenEntries::toggleDescr() {}
void ScreenEntries::autotile() {}
void ScreenEntries::closeAll() {}
void ScreenEntries::defaultSize() {}
void ScreenEntries::arrange(int16_t) {}
void ScreenEntries::tipsTimer() { TipTimer(); }
void ScreenEntries::pageSetup() {}
void ScreenEntries::printSetup() {}
void ScreenEntries::showPrintPreview() {}
void ScreenEntries::print(PrintSource) {}
void ScreenEntries::displayScreen() {}
void ScreenEntries::descrOptions() {}
void ScreenEntries::colorOptions() {}
QString ScreenEntries::descrCutLines(const QString& text, int16_t) { return text; }
int16_t ScreenEntries::showConvertDialog() { return 1; }
void ScreenEntries::showScreenShotViewer(QTreeWidget*, const QString&, int16_t) {}
bool ScreenEntries::loadBmp(const QString&, bool&) { return false; }
bool ScreenEntries::loadPng(const QString&, bool&) { return false; }
bool ScreenEntries::loadPcx(const QString&, bool&) { return false; }
bool ScreenEntries::loadWmf(const QString&, bool&) { return false; }
bool ScreenEntries::saveBmp(const QString&, int16_t) { return false; }
bool ScreenEntries::savePng(const QString&, int16_t) { return false; }
bool ScreenEntries::savePcx(const QString&, int16_t) { return false; }
bool ScreenEntries::saveWmf(const QString&, int16_t) { return false; }
void ScreenEntries::saveCsv(const QString& path, int16_t) { FileMsgShowName(txt::MsgCsvSaveError, path); }
void ScreenEntries::saveTxt(const QString& path, int16_t, int16_t) {
    // Nothing is written, so the conversion must not look as if it had succeeded.
    MsgShowError(0, QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(ENOTSUP))));
}
void ScreenEntries::readPrintSettings(const QString&) {}
void ScreenEntries::writePrintSettings(const QString&) {}
void ScreenEntries::readScreenSettings(const QString&) {}
void ScreenEntries::writeScreenSettings(const QString&) {}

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
void RegisterScreens(ScreenEntries* entries) { slot<ScreenEntries>().set(entries); }
MainWindowEntries& MainWindowSide() { return slot<MainWindowEntries>().get(); }
HelpEntries& HelpSide() { return slot<HelpEntries>().get(); }
ConnectionEntries& ConnectionSide() { return slot<ConnectionEntries>().get(); }
FileWindowEntries& FileWindowSide() { return slot<FileWindowEntries>().get(); }
EditorEntries& EditorSide() { return slot<EditorEntries>().get(); }
ScreenEntries& ScreenSide() { return slot<ScreenEntries>().get(); }

void EdShowEditor(int16_t& kind) {
    if (ListEditor* editor = EditorOf(kind)) editor->open(kind);
}
