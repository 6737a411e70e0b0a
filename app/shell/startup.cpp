#include "shell/startup.h"

#include "shell/about_box.h"
#include "shell/entry_points.h"
#include "shell/file_menu.h"
#include "shell/global_files.h"
#include "shell/help.h"
#include "shell/keyboard_hook.h"
#include "shell/library_bindings.h"
#include "shell/main_window_surfaces.h"
#include "shell/menu_refresh.h"
#include "shell/message_service.h"
#include "shell/settings_file.h"
#include "shell/shell_hooks.h"
#include "shell/status_bar.h"
#include "shell/test_seam.h"
#include "shell/text_service.h"
#include "shell/tooltips.h"
#include "shell/utilities.h"
#include "shell/value_format.h"

#include <dynlib/dynlib.h>
#include <desktop/shell.h>
#include <downloads/download_files.h>
#include <gdi/picture_io.h>
#include <help/help.h>
#include "shell/link_calls.h"
#include "help_ids.h"
#include "text_ids.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <dlfcn.h>

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

AppInfoType AppInfo;
QString HelpFile;

namespace {

int gSplashMs = 5000;

// The shell's own help, What's This mode and tooltip.
class ShellHelp : public HelpEntries {
public:
    void showHelp(QWidget* owner, int id) override { HelpShowContext(owner, id); }
    void whatsThis() override { MnWhatsThis(); }
    void hideTip() override { TipHide(); }
};

}  // namespace

void PrjSetSplashInterval(int ms) { gSplashMs = ms; }

namespace {
// The library of a file name in any letter case; null for a file that is none of ours.
const libs::LibraryFile* libraryNamed(const QString& fileName) {
    for (const libs::LibraryFile& lib : libs::kLibraries)
        if (fileName.compare(QLatin1String(lib.file), Qt::CaseInsensitive) == 0) return &lib;
    return nullptr;
}
}  // namespace

QStringList LibNames() {
    QStringList names;
    for (int position = 1; position <= int(libs::kLibraries.size()); ++position)
        for (const libs::LibraryFile& lib : libs::kLibraries)
            if (lib.startupCheck == position) names << QString::fromLatin1(lib.file);
    return names;
}

void LibCallVbLoad(const QString& fileName) {
    if (!libraryNamed(fileName)) return;
    // Every library exports the same empty VbLoad; the file is the one asked for.
    if (auto fn = dynlib::bind<decltype(&::VbLoad)>(fileName.toStdString(), "VbLoad")) fn();
}

namespace {

// noStringTable: the support or the string library failed earlier in this check, so there
// is no string table for the program's own box.
bool checkLoad(const QString& fileName, bool& noStringTable) {
    const std::string name = fileName.toStdString();
    const std::string path = dynlib::programFolder() + "/" + name;
    bool ok = false;
    if (QFileInfo(QString::fromStdString(path)).isFile()) {
        // The test load is separate from the binding by name, which keeps its own handle. A
        // library already bound from this path is what the test load would hand out again.
        if (dynlib::boundFrom(path)) {
            ok = true;
            LibCallVbLoad(fileName);
        } else if (void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            ok = true;
            LibCallVbLoad(fileName);
            ::dlclose(h);
        }
    }
    if (ok) return true;
    // Without the support or the string library there is no string table: every later
    // report of the check is a plain box with the fixed text too.
    if (const libs::LibraryFile* lib = libraryNamed(fileName); lib && lib->reportedPlainly) noStringTable = true;
    if (noStringTable) {
        const QString text = LangLibraryMissingText(fileName);
        if (seam::active()) {
            seam::ShownMessage shown;
            shown.style = msgstyle::Ok;
            shown.text = text;
            shown.title = AppInfo.WindowTitle;
            shown.answer = AnswerOk;
            seam::messageLog().push_back(shown);
        } else {
            QMessageBox box(QMessageBox::Warning, AppInfo.WindowTitle, text, QMessageBox::Ok);
            box.exec();
        }
    } else {
        MsgShow1(txt::MsgLibraryNotFound, fileName.toUpper());
    }
    return false;
}

}  // namespace

bool LibCheckLoad(const QString& fileName) {
    bool noStringTable = false;
    return checkLoad(fileName, noStringTable);
}

bool LibCheckAll(const QStringList& names) {
    bool noStringTable = false;
    bool all = true;
    for (const QString& n : names)
        if (!n.isEmpty() && !checkLoad(n, noStringTable)) all = false;
    return all;
}

bool PrjStartup(MainWindowSurfaces* w) {
    AppInfo.StartupDone = 0;
    const QStringList args = QApplication::arguments();
    AppInfo.CommandLine = args.size() > 1 ? args.mid(1).join(' ') : QString();
    AppInfo.WindowTitle = PrjProductName;
    ShellSetMessageTitle(AppInfo.WindowTitle);
    DlgReset();
    AppInfo.AppFolder = IniAppFolder();
    HelpFile = AppInfo.AppFolder + kHelpFileName;
    help::setHelpFile(HelpFile);
    StatusSetReady(true);
    static ShellHelp shellHelp;
    RegisterHelp(&shellHelp);
    if (!LibCheckAll(LibNames())) return false;
    AppInfo.WindowTitle = LangGetString(hlp::WindowTitleText);
    ShellSetMessageTitle(AppInfo.WindowTitle);
    AppInfo.WinState = IniReadAll(w->frame());
    WindowSide().initTable();
    MnInit();
    return true;
}

bool PrjStartupFinish(MainWindowSurfaces* w) {
    {
        FmLogo logo(w->frame());
        if (DlgShowModal(&logo) == 3) return false;
    }
    PrjHookKeyboard();
    MnApplyToolbar();
    MnApplyStatusBar();
    MnCheckAutotile();
    const QString folder = StrStripBackslash(AppInfo.AppFolder);
    GlbDeleteNumberedFiles(folder, "temp", "set");
    GlbDeleteNumberedFiles(folder, "temp", "png");
    PrjRemoveLeftoversAside();
    w->tipsTimer()->start();
    w->frame()->show();  // in the state the settings gave it
    if (!PrjOpenCommandLineFile(AppInfo.CommandLine)) {
        ConnectionEntries& connection = ConnectionSide();
        connection.autoConnect(connection.connectedAtExit());
    }
    AppInfo.StartupDone = 1;
    MnRefresh();
    if (QToolButton* b = w->tool(0); b && b->isVisible() && b->isEnabled()) b->setFocus();
    return true;
}

namespace {

// The clean-up reads the journal alone: what it names may be on any volume, so it runs where
// a volume that stops answering holds nothing of the window's. A journal that is not the
// user's own is refused, and the user is told.
void removeLeftoversNow() {
    std::string refused;
    downloads::removeLeftovers(&refused);
    if (refused.empty() || !qApp) return;
    const QString why = QString::fromLocal8Bit(refused.c_str());
    QMetaObject::invokeMethod(qApp, [why] { MsgShowError(0, why); }, Qt::QueuedConnection);
}

// The clean-ups started aside and not yet over. Made once and never destroyed: a clean-up
// held by a folder that stopped answering may only come back while the process ends.
struct AsideCleanups {
    std::mutex mutex;
    std::condition_variable over;
    int running = 0;
};
AsideCleanups& asideCleanups() {
    static AsideCleanups* const cleanups = new AsideCleanups;
    return *cleanups;
}

}  // namespace

void PrjRemoveLeftovers() { removeLeftoversNow(); }

void PrjRemoveLeftoversAside() {
    AsideCleanups& cleanups = asideCleanups();
    {
        std::lock_guard lock(cleanups.mutex);
        ++cleanups.running;
    }
    const auto run = [&cleanups] {
        removeLeftoversNow();
        std::lock_guard lock(cleanups.mutex);
        --cleanups.running;
        cleanups.over.notify_all();
    };
    try {
        std::thread(run).detach();
    } catch (const std::system_error&) {
        run();
    }
}

bool PrjLeftoversRemoved(std::chrono::milliseconds within) {
    AsideCleanups& cleanups = asideCleanups();
    std::unique_lock lock(cleanups.mutex);
    return cleanups.over.wait_for(lock, within, [&] { return cleanups.running == 0; });
}

namespace {

// A regular file that can be opened for reading. The open does not wait and what it opened
// is what is tested: a FIFO named on the command line, or put in the file's place meanwhile,
// would otherwise hold the start-up in open() until some writer came.
bool isReadableFile(const QString& path) { return gdi::RegularFile(QFile::encodeName(path).toStdString()).isOpen(); }

}  // namespace

bool PrjOpenCommandLineFile(QString& commandLine) {
    if (commandLine.size() >= 2 && commandLine.startsWith('"') && commandLine.endsWith('"'))
        commandLine = commandLine.mid(1, commandLine.size() - 2);
    // The name is used exactly as given (the file system tells blanks and letter case
    // apart); surrounding blanks are dropped only when no such file exists.
    QString path = commandLine;
    if (!isReadableFile(path)) {
        path = path.trimmed();
        if (path.isEmpty() || !isReadableFile(path)) return false;
    }
    FileSetLastFile(path);
    StatusBeginAction();
    bool first = true;
    const bool result = FileOpenByExtension(path, first, true);
    QApplication::processEvents();
    StatusEndAction();
    return result;
}

bool PrjQueryClose() {
    if (!PrjIsIdle()) return false;
    StatusBeginAction();
    const bool ok = WindowSide().closeAllAsk();
    IniWriteAll(ShellMainWindow());
    StatusEndAction();
    return ok;
}

void PrjUnload() {
    ombrix::scpiDisconnect();
    PrjUnhookKeyboard();
}

void FileOpenDropped(const QStringList& files) {
    bool first = true;
    for (const QString& f : files) {
        if (!FileIsDropKind(f, false)) continue;
        // A refused picture or a text file reports False: the files after it still open.
        FileOpenByExtension(f, first, false);
        first = false;
    }
}

FmLogo::FmLogo(QWidget* parent) : StackedDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    auto* image = new QLabel(this);
    image->setObjectName("ImLogo");
    image->setPixmap(QPixmap(":/lumivo/logo.png"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(image);
    // The form takes the picture's size, known before the stack centres it.
    setFixedSize(image->pixmap().size());
    TmLogo = new QTimer(this);
    TmLogo->setSingleShot(true);
    connect(TmLogo, &QTimer::timeout, this, [this] { DlgUnload(this, 0); });
}

void FmLogo::dlgLoad() {
    TmLogo->start(gSplashMs);
}
