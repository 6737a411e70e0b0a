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
#include <string>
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

// Controls a keyboard user reaches that say nothing. A window where none is reached (not
// shown, or its controls missing) fails, as it would otherwise pass unread, unless it has
// no control to reach by design (controlless).
inline std::vector<std::string> unnamedControls(QWidget* window, bool controlless = false) {
    std::vector<std::string> unnamed;
    int reached = 0;
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* a) {
        if (!a || !a->isValid()) return;
        const QAccessible::State state = a->state();
        // A surface that draws what the window shows (a page, a picture, a graph) is read
        // too, though the keyboard does not stop on it: a leaf pane of no role of its own.
        QObject* object = a->object();
        auto* area = object ? qobject_cast<QAbstractScrollArea*>(object->parent()) : nullptr;
        const bool viewport = area && area->viewport() == object;  // read as its scroll area
        const bool surface = a->role() == QAccessible::Client && a->childCount() == 0 && !viewport;
        const bool reachable = (state.focusable || surface) && !state.disabled && !state.invisible;
        reached += reachable;
        if (reachable && spokenName(a).isEmpty()) {
            QObject* o = a->object();
            unnamed.push_back(std::string(o ? o->metaObject()->className() : "?") + " " +
                              (o ? o->objectName().toStdString() : std::string()) + " \"" +
                              a->text(QAccessible::Name).toStdString() + "\"");
        }
        // The rows and cells of a list are read by their own texts.
        const QAccessible::Role role = a->role();
        if (role == QAccessible::List || role == QAccessible::Tree || role == QAccessible::Table) return;
        for (int i = 0; i < a->childCount(); ++i) walk(a->child(i));
    };
    walk(QAccessible::queryAccessibleInterface(window));
    if (!controlless) {
        EXPECT_GT(reached, 0) << "no control of " << (window ? window->objectName().toStdString() : "?") << " is reachable";
    }
    return unnamed;
}

}  // namespace a11y
