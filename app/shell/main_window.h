#pragma once
// MfMain, the program's one top-level window: a frame for the screen windows with the menu
// bar, the popup menus, the toolbar strip of command buttons, the status strip with the
// connection images and the progress pane, and the program's timers. Its Load runs the
// start-up, its close request the shut-down.
#include "shell/main_window_surfaces.h"
#include "shell/menus.h"

#include <QHash>
#include <QMainWindow>

#include <array>
#include <memory>

class MainWindowEntries;
class ProgressPane;
class QAction;
class QFrame;
class QLabel;
class QMdiArea;
class QMenu;
class QMimeData;
class QTimer;
class QToolButton;

class MfMain : public QMainWindow, public MainWindowSurfaces {
    Q_OBJECT
public:
    explicit MfMain(QWidget* parent = nullptr);
    ~MfMain() override;
    static MfMain* instance();

    // Load: start-up first half, toolbar layout, second half. False when the program ends.
    bool load();
    void MDIForm_Init();

    QAction* action(const QString& name) const override;  // menu items by control name
    QMenu* menu(const QString& name) const override;      // top-level menus and popups by name
    QToolButton* tool(int index) const override;
    QMdiArea* mdiArea() const { return mdi_; }

    // What the menu module, the tooltips and the start-up reach (main_window_surfaces.h).
    QWidget* frame() override;
    QMenuBar* commandBar() const override;
    QWidget* toolbarStrip() const override;
    QFrame* toolbarShadow() const override;
    QWidget* statusStrip() const override;
    QWidget* statusPanels() const override;
    QLabel* statusPanel(int index) const override;
    QWidget* progressPane() const override;
    QLabel* connectionIcon(bool connected) const override;
    QMdiArea* screenArea() const override;
    QTimer* tipsTimer() const override;

    QWidget* PbToolbar = nullptr;
    QFrame* LnToolBarT = nullptr;
    QFrame* LnToolBarL = nullptr;
    QFrame* LnToolBarB = nullptr;
    QWidget* PbStatusBar = nullptr;
    QWidget* StatusBar = nullptr;
    std::array<QLabel*, 4> panels{};  // status bar panels 1..4
    QLabel* ImConnect = nullptr;
    QLabel* ImNoConnect = nullptr;
    ProgressPane* progressBar = nullptr;
    QTimer* TmTips = nullptr;
    QTimer* TmProgress = nullptr;
    QTimer* TmInterval = nullptr;

    // Toolbar and status strips follow these (View menu, popups).

    // Twips to pixels of this window (15 twips a pixel).
    static int px(int twips);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void createMenus();
    void createToolbar();
    void createStatusArea();
    void createTimers();
    void wireCommands();
    void layoutStatusArea();
    bool acceptsDrag(const QMimeData* data) const;

    QMdiArea* mdi_ = nullptr;
    QHash<QString, QAction*> actions_;
    QHash<QString, QMenu*> menus_;
    std::array<QToolButton*, kToolCount> tools_{};
    bool closing_ = false;
    std::unique_ptr<MainWindowEntries> side_;
};
