#pragma once
// What a screen reader finds in a window: every control a keyboard user can reach, and every
// surface that shows the window's content, must say what it is for. A name that only repeats the control's value (a combo box's current item)
// says nothing of the kind; there the label the control is "labelled by" is what is read,
// which is how the toolkit names combo boxes on this platform.
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

namespace a11y {

// The words read for the control: its own name, or the label it is labelled by.
inline QString spokenName(QAccessibleInterface* a) {
    if (!a) return {};
    const QString name = a->text(QAccessible::Name).trimmed();
    const bool onlyValue = a->role() == QAccessible::ComboBox && name == a->text(QAccessible::Value).trimmed();
    if (!name.isEmpty() && !onlyValue) return name;
    for (const auto& [label, relation] : a->relations(QAccessible::Label))
        if (label && !label->text(QAccessible::Name).trimmed().isEmpty()) return label->text(QAccessible::Name).trimmed();
    return {};
}

inline QString nameOf(QWidget* w) { return spokenName(QAccessible::queryAccessibleInterface(w)); }

// The controls a screen reader cannot tell apart by what they do, each with the reason: a
// reachable control without a name, or with a name of signs only ("<<", "?"); two reachable
// controls of one kind and one name in the same group; a control that is not on the screen
// but still in the tree (the drop-down list of a combo box excepted: it belongs to the combo);
// a window without a name. A window where no control is reached (not shown, or its controls
// missing) fails, as it would otherwise pass unread, unless it has no control to reach by
// design (controlless).
inline std::vector<std::string> unnamedControls(QWidget* window, bool controlless = false) {
    std::vector<std::string> unnamed;
    int reached = 0;
    auto describe = [](QAccessibleInterface* a) {
        QObject* o = a->object();
        return std::string(o ? o->metaObject()->className() : "?") + " " +
               (o ? o->objectName().toStdString() : std::string()) + " \"" + a->text(QAccessible::Name).toStdString() +
               "\"";
    };
    // Reachable controls by group, kind and spoken name: one of each is told apart.
    std::map<std::tuple<QString, int, QString>, int> seen;
    std::function<void(QAccessibleInterface*, const QString&, bool)> walk = [&](QAccessibleInterface* a,
                                                                                 const QString& group, bool shown) {
        if (!a || !a->isValid()) return;
        const QAccessible::State state = a->state();
        if (shown && state.invisible && state.focusable) unnamed.push_back("not shown but exposed: " + describe(a));
        // A surface that draws what the window shows (a page, a picture, a graph) is read
        // too, though the keyboard does not stop on it: a leaf pane of no role of its own.
        QObject* object = a->object();
        auto* area = object ? qobject_cast<QAbstractScrollArea*>(object->parent()) : nullptr;
        const bool viewport = area && area->viewport() == object;  // read as its scroll area
        const bool surface = a->role() == QAccessible::Client && a->childCount() == 0 && !viewport;
        const bool reachable = (state.focusable || surface) && !state.disabled && !state.invisible;
        reached += reachable;
        const QString spoken = spokenName(a);
        if (reachable && spoken.isEmpty()) unnamed.push_back(describe(a));
        if (reachable && !spoken.isEmpty()) {
            bool words = false;
            for (QChar c : spoken) words = words || c.isLetterOrNumber();
            if (!words) unnamed.push_back("signs only: " + describe(a));
            if (a->role() == QAccessible::PushButton && ++seen[{group, int(a->role()), spoken}] == 2)
                unnamed.push_back("named as another: " + describe(a));
        }
        // The rows and cells of a list are read by their own texts.
        const QAccessible::Role role = a->role();
        if (role == QAccessible::List || role == QAccessible::Tree || role == QAccessible::Table) return;
        const QString inner = role == QAccessible::Grouping ? spoken : group;
        // A combo box's drop-down list and a tab bar's scroll arrows come and go with them.
        const bool childrenShown = shown && role != QAccessible::ComboBox && role != QAccessible::PageTabList;
        for (int i = 0; i < a->childCount(); ++i) walk(a->child(i), inner, childrenShown);
    };
    QAccessibleInterface* top = QAccessible::queryAccessibleInterface(window);
    if (top && !top->state().invisible && top->text(QAccessible::Name).trimmed().isEmpty())
        unnamed.push_back("window: " + describe(top));
    walk(top, QString(), top && !top->state().invisible);
    if (!controlless) {
        EXPECT_GT(reached, 0) << "no control of " << (window ? window->objectName().toStdString() : "?") << " is reachable";
    }
    return unnamed;
}

}  // namespace a11y
