#pragma once
// Keys and clicks through the private X server with the XTest extension (xdotool), as a user
// gives them, and the program's main window on it with its menus and toolbar.
#include "editors/editor_entries.h"
#include "shell/list_kinds.h"
#include "shell/main_window.h"
#include "shell/menu_refresh.h"
#include "shell/menus.h"

#include <QApplication>
#include <QAction>
#include <QTimer>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

inline void xkeys(const QStringList& args) {
    EXPECT_EQ(QProcess::execute(QStringLiteral("xdotool"), args), 0) << "xdotool (package xdotool) "
                                                                      << args.join(' ').toStdString();
}

inline void xclickAt(QPoint at) {
    xkeys({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    xkeys({QStringLiteral("click"), QStringLiteral("1")});
}

inline void xclick(QWidget* w) { xclickAt(w->mapToGlobal(w->rect().center())); }

// The X server gives a new window the keyboard only when the program asks for it, as a
// window manager would. Both Qt's active window and the window the X server gave the focus
// count: a test may have left the first on a window that lost the second.
inline bool xactivate(QWidget* w) {
    w->activateWindow();
    return QTest::qWaitFor(
        [w] { return QApplication::activeWindow() == w && QGuiApplication::focusWindow() == w->windowHandle(); },
        10000);
}

// The main window with its menus, toolbar and every list editor entered, shown and active.
class XMainWindow {
public:
    XMainWindow() {
        EdRegisterListEditors();
        window_ = std::make_unique<MfMain>();
        MnInit();
        window_->MDIForm_Init();
        MenusDisabled = false;
        window_->resize(900, 700);
        window_->show();
        EXPECT_TRUE(xactivate(window_.get())) << "the main window did not become active";
    }
    ~XMainWindow() {
        window_.reset();
        for (const ListKind& list : ListKinds())
            if (list.list) RegisterEditor(list.kind, nullptr);
    }
    XMainWindow(const XMainWindow&) = delete;
    XMainWindow& operator=(const XMainWindow&) = delete;

    MfMain* get() const { return window_.get(); }
    // Chooses a menu item (the menu's own trigger, from the event loop as a click runs it).
    void choose(const char* item) const {
        QAction* action = window_->action(QLatin1String(item));
        ASSERT_TRUE(action && action->isEnabled()) << item;
        QTimer::singleShot(0, action, [action] { action->trigger(); });
    }
    // The toolbar's command that opens the kind's editor (from the event loop).
    void clickEditorTool(FileKind kind) const {
        QTimer::singleShot(0, window_.get(), [kind] { MnToolCommand(ListOf(kind)->editorTool); });
    }

private:
    std::unique_ptr<MfMain> window_;
};
