#pragma once
// The main window as the menu module, the tooltips and the start-up reach it: the frame,
// its command surfaces by name, the strips and icons they lay out, and the tip timer. The
// main window (MfMain) is the one implementation, found through MainWindowSide().surfaces()
// (entry_points.h) while it lives.
class QAction;
class QFrame;
class QLabel;
class QMdiArea;
class QMenu;
class QMenuBar;
class QString;
class QTimer;
class QToolButton;
class QWidget;

class MainWindowSurfaces {
public:
    virtual QWidget* frame() = 0;
    virtual QMenuBar* commandBar() const = 0;
    virtual QAction* action(const QString& name) const = 0;  // menu items by control name
    virtual QMenu* menu(const QString& name) const = 0;      // top-level menus and popups by name
    virtual QToolButton* tool(int index) const = 0;
    virtual QWidget* toolbarStrip() const = 0;
    virtual QFrame* toolbarShadow() const = 0;  // the line under the toolbar
    virtual QWidget* statusStrip() const = 0;
    virtual QWidget* statusPanels() const = 0;  // the panels' row inside the status strip
    virtual QLabel* statusPanel(int index) const = 0;  // 0..3
    virtual QWidget* progressPane() const = 0;
    virtual QLabel* connectionIcon(bool connected) const = 0;
    virtual QMdiArea* screenArea() const = 0;
    virtual QTimer* tipsTimer() const = 0;

protected:
    ~MainWindowSurfaces() = default;
};
