/*
 * Finds which menu of the main window's bar is open and which item in it is highlighted, then maps
 * that pair to a help context id by caption. MnFindHighlighted gives positions, MnItemHelpId reads
 * the texts at those positions, and MnHelpIdByText matches them against the main menu tables and
 * then the popup tables. It compares them with the captions the actions carry now. The wrappers
 * reach the bar through MainWindowSide().surfaces() and report nothing found while no window
 * lives.
 */
#include "shell/menu_help_ids.h"

#include "shell/entry_points.h"
#include "shell/main_window_surfaces.h"
#include "shell/menus.h"

#include "help_ids.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

namespace {

// A submenu counts only while it is shown, so a closed top menu yields no highlighted item.
QMenu* openSubmenu(QAction* top) {
    QMenu* m = top ? top->menu() : nullptr;
    return m && m->isVisible() ? m : nullptr;
}

// The position counts all of the menu's actions, separators included, so it lines up with
// MnItemHelpIdIn's indexing.
int16_t highlightedIn(QMenu* m) {
    if (!m || !m->activeAction()) return -1;
    return static_cast<int16_t>(m->actions().indexOf(m->activeAction()));
}

// Caption of a control as the program set it.
QString caption(const char* name) {
    MainWindowSurfaces* w = MainWindowSide().surfaces();
    QAction* a = w ? w->action(name) : nullptr;
    return a ? a->text() : QString();
}

// Prefers the helpId the action carries now, which setConnectItem rewrites, and uses the table's
// id only when no such action exists.
int helpOf(const char* name, int fallback) {
    MainWindowSurfaces* w = MainWindowSide().surfaces();
    QAction* a = w ? w->action(name) : nullptr;
    return a ? a->property("helpId").toInt() : fallback;
}

}  // namespace

int MnFindHighlightedIn(QMenuBar* bar, int16_t& top, int16_t& item) {
    top = -1;
    item = -1;
    if (!bar) return 0;
    const QList<QAction*> tops = bar->actions();
    // Scans from the last top entry back, and an entry with empty text returns code 2 at once,
    // even ahead of an active entry earlier in the bar.
    for (int i = static_cast<int>(tops.size()) - 1; i >= 0; --i) {
        QAction* a = tops[i];
        if (a->text().isEmpty()) {
            top = static_cast<int16_t>(i);
            item = highlightedIn(openSubmenu(a));
            return 2;
        }
        if (bar->activeAction() == a) {
            top = static_cast<int16_t>(i);
            item = highlightedIn(openSubmenu(a));
            return 1;
        }
    }
    return 0;
}

int MnFindHighlighted(int16_t& top, int16_t& item) {
    MainWindowSurfaces* w = MainWindowSide().surfaces();
    return MnFindHighlightedIn(w ? w->commandBar() : nullptr, top, item);
}

int32_t MnHelpIdByText(const QString& topText, const QString& itemText) {
    for (const TopMenuDef& def : MnMainMenu()) {
        // Once a top menu matches, an item missing from it gives the top menu's own id; the popups
        // are not searched.
        if (topText != caption(def.name)) continue;
        for (const MenuItemDef& it : def.items)
            if (it.name && itemText == caption(it.name)) return helpOf(it.name, it.helpId);
        return def.helpId;
    }
    // Only an empty top text goes on to the popups; a top text naming no known menu gets the main
    // window's topic.
    if (!topText.isEmpty()) return hlp::MainWindow;
    // The popups' items in their order.
    for (const TopMenuDef& popup : MnPopups())
        for (const MenuItemDef& it : popup.items)
            if (it.name && itemText == caption(it.name)) return helpOf(it.name, hlp::MainWindow);
    return hlp::MainWindow;
}

int32_t MnItemHelpIdIn(QMenuBar* bar, int16_t top, int16_t item) {
    // Returns 0 rather than a help id when no top entry sits at that position.
    if (top < 0 || !bar || top >= bar->actions().size()) return 0;
    QAction* t = bar->actions()[top];
    QString itemText;
    // An item of -1 or out of range leaves the item text empty, which selects the top menu's id;
    // text from a tab on is cut so only the caption is compared.
    if (item >= 0 && t->menu() && item < t->menu()->actions().size()) {
        itemText = t->menu()->actions()[item]->text();
        const qsizetype tab = itemText.indexOf('\t');
        if (tab >= 0) itemText = itemText.left(tab);
    }
    return MnHelpIdByText(t->text(), itemText);
}

int32_t MnItemHelpId(int16_t top, int16_t item) {
    MainWindowSurfaces* w = MainWindowSide().surfaces();
    return MnItemHelpIdIn(w ? w->commandBar() : nullptr, top, item);
}
