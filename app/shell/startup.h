#pragma once
// The life of the program: the library check, the start-up sequence run by the main
// window's Load (in two halves around the toolbar layout), the splash, the file named on
// the command line, and the close request with the settings written whole.
#include "shell/app_info.h"
#include "shell/dialog_stack.h"
#include "shell/settings_file.h"

#include <QString>
#include <QStringList>

#include <chrono>

class MainWindowSurfaces;
class QTimer;

// The five libraries in the order they are tested.
QStringList LibNames();
bool LibCheckLoad(const QString& fileName);
void LibCallVbLoad(const QString& fileName);
bool LibCheckAll(const QStringList& names);

// The main window hands itself in (MfMain::load).
bool PrjStartup(MainWindowSurfaces* w);        // false: a library is missing, the program ends
bool PrjStartupFinish(MainWindowSurfaces* w);  // false: the splash could not be shown
bool PrjOpenCommandLineFile(QString& commandLine);
// Clears up after writers of ours killed in an earlier run.
void PrjRemoveLeftovers();
// The same on a thread of its own, as the start does it: a folder that stops answering in the
// middle holds that thread, never the window's. PrjLeftoversRemoved waits up to within for
// every such clean-up to end; true when none is running.
void PrjRemoveLeftoversAside();
bool PrjLeftoversRemoved(std::chrono::milliseconds within);
bool PrjQueryClose();
void PrjUnload();

// The splash's time on screen (5000 ms; the start-up benchmark sets it aside).
void PrjSetSplashInterval(int ms);

// Files dropped on the main window: each accepted one is opened by its kind, pictures
// only, in turn; one refused stops none after it.
void FileOpenDropped(const QStringList& files);

class FmLogo : public StackedDialog {
    Q_OBJECT
public:
    explicit FmLogo(QWidget* parent = nullptr);
    void dlgLoad() override;
    QTimer* TmLogo;
};
