/*
 * Gives the listed container classes an accessible interface that leaves out hidden children. The
 * child count, child lookup and child index are all worked out over one shown-only list, so the
 * positions they report match each other. Classes not in the table keep the toolkit's default
 * interface.
 */
#include "shell/accessible_tree.h"

#include "shell/text_service.h"

#include <QAccessibleWidget>
#include <QGroupBox>
#include <QString>
#include <QWidget>

#include <vector>

namespace {

class ShownOnlyAccessible : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    // The shown list is built again on each call, so showing or hiding a child takes effect at
    // once.
    int childCount() const override { return int(shownChildren().size()); }

    QAccessibleInterface* child(int index) const override {
        const std::vector<QAccessibleInterface*> shown = shownChildren();
        // An index outside the shown list gives null.
        return index >= 0 && size_t(index) < shown.size() ? shown[size_t(index)] : nullptr;
    }

    // Returns -1 for a child that is hidden or does not belong to this widget.
    int indexOfChild(const QAccessibleInterface* child) const override {
        const std::vector<QAccessibleInterface*> shown = shownChildren();
        for (size_t i = 0; i < shown.size(); ++i)
            if (shown[i] == child) return int(i);
        return -1;
    }

    QString text(QAccessible::Text t) const override {
        // A frame is read by its caption, as the toolkit's own frame does.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            if (auto* frame = qobject_cast<QGroupBox*>(widget())) return LangCaptionAsPlainText(frame->title());
        return QAccessibleWidget::text(t);
    }

private:
    std::vector<QAccessibleInterface*> shownChildren() const {
        std::vector<QAccessibleInterface*> shown;
        const int all = QAccessibleWidget::childCount();
        for (int i = 0; i < all; ++i) {
            QAccessibleInterface* c = QAccessibleWidget::child(i);
            auto* w = c && c->object() && c->object()->isWidgetType() ? static_cast<QWidget*>(c->object()) : nullptr;
            // isHidden is true only for a widget hidden on purpose. A child whose window is not
            // yet shown still counts, and children that are not widgets are always kept.
            if (c && !(w && w->isHidden())) shown.push_back(c);
        }
        return shown;
    }
};

// The containers by class name, with the role the toolkit gives them. A class of the
// program's own without an interface of its own reaches "QWidget".
struct Container {
    const char* className;
    QAccessible::Role role;
};
constexpr Container kContainers[] = {
    {"StackedDialog", QAccessible::Dialog},     {"QGroupBox", QAccessible::Grouping},
    {"QSplitter", QAccessible::Splitter},       {"QStackedWidget", QAccessible::LayeredPane},
    {"QWidget", QAccessible::Client},
};

// The key is the object's class name. Any class not in kContainers gets null, so the toolkit falls
// back to its own interface.
QAccessibleInterface* shownOnlyFactory(const QString& key, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    for (const Container& c : kContainers)
        if (key == QLatin1String(c.className)) return new ShownOnlyAccessible(static_cast<QWidget*>(object), c.role);
    return nullptr;
}

}  // namespace

void AccInstallShownOnly() {
    // A function-local static is initialized only once, so the factory is installed on the first
    // call alone.
    static const bool installed = (QAccessible::installFactory(shownOnlyFactory), true);
    Q_UNUSED(installed);
}
