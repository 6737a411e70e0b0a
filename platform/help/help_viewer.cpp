#include "help/help_viewer.h"

#include "help/help.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace help {

// The page a topic shows, of a class of its own so that a screen reader finds a document.
class HelpPage : public QTextBrowser {
    Q_OBJECT
public:
    using QTextBrowser::QTextBrowser;
};

namespace {

QPointer<HelpViewer> gViewer;

// The pages that only lead to others are no topics of their own.
bool isTopic(const QString& fileName) {
    return fileName != QLatin1String("index.html") && fileName != QLatin1String("keywords.html") &&
           fileName != QLatin1String("search.html");
}

// A screen reader reads the page as a document named by its topic, and its text through
// the text interface, as it reads a page in a browser; the toolkit's read-only text box
// would be a label.
class HelpPageAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit HelpPageAccessible(HelpPage* page) : QAccessibleWidget(page, QAccessible::Document) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.multiLine = true;
        return s;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && page()->accessibleName().isEmpty()) return page()->documentTitle();
        return QAccessibleWidget::text(t);
    }

    void selection(int index, int* start, int* end) const override {
        const QTextCursor c = page()->textCursor();
        const bool any = index == 0 && c.hasSelection();
        *start = any ? c.selectionStart() : 0;
        *end = any ? c.selectionEnd() : 0;
    }
    int selectionCount() const override { return page()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override {
        if (index != 0) return;
        QTextCursor c = page()->textCursor();
        c.clearSelection();
        page()->setTextCursor(c);
    }
    void setSelection(int index, int start, int end) override {
        if (index != 0) return;
        QTextCursor c = cursorAt(start);
        c.setPosition(clamped(end), QTextCursor::KeepAnchor);
        page()->setTextCursor(c);
    }
    int cursorPosition() const override { return page()->textCursor().position(); }
    void setCursorPosition(int position) override { page()->setTextCursor(cursorAt(position)); }
    QString text(int start, int end) const override {
        return page()->document()->toPlainText().mid(start, std::max(0, end - start));
    }
    int characterCount() const override { return int(page()->document()->toPlainText().size()); }
    QRect characterRect(int offset) const override {
        QRect r = page()->cursorRect(cursorAt(offset));
        r.setWidth(std::max(1, page()->fontMetrics().averageCharWidth()));
        return QRect(page()->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint at = page()->viewport()->mapFromGlobal(point);
        return page()->viewport()->rect().contains(at) ? page()->cursorForPosition(at).position() : -1;
    }
    void scrollToSubstring(int start, int) override {
        const QRect r = page()->cursorRect(cursorAt(start));
        QScrollBar* bar = page()->verticalScrollBar();
        if (r.top() < 0 || r.bottom() > page()->viewport()->height()) bar->setValue(bar->value() + r.top());
    }
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    HelpPage* page() const { return static_cast<HelpPage*>(widget()); }
    int clamped(int offset) const { return std::clamp(offset, 0, characterCount()); }
    QTextCursor cursorAt(int offset) const {
        QTextCursor c(page()->document());
        c.setPosition(clamped(offset));
        return c;
    }
};

// A screen reader announces the viewer as a window of its own, not as a filler pane.
QAccessibleInterface* viewerAccessible(const QString& key, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    if (key == QLatin1String("help::HelpViewer"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    if (key == QLatin1String("help::HelpPage")) return new HelpPageAccessible(static_cast<HelpPage*>(object));
    return nullptr;
}

// True when window is root or reaches it through its parents and transient parents.
bool descendsFrom(const QWindow* window, const QWindow* root) {
    for (; window; window = window->parent(QWindow::IncludeTransients))
        if (window == root) return true;
    return false;
}

// The top of owner's client area that the viewer may cover: below its menu bar, if any.
int coverableTop(QWidget* owner) {
    const QMenuBar* bar = owner->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (!bar || !bar->isVisible()) return owner->geometry().top();
    return bar->mapToGlobal(QPoint(0, bar->height())).y();
}

}  // namespace

HelpViewer* HelpViewer::instance() {
    if (!gViewer) gViewer = new HelpViewer;
    return gViewer;
}

HelpViewer::HelpViewer() {
    static const bool installed = (QAccessible::installFactory(viewerAccessible), true);
    Q_UNUSED(installed);
    setObjectName(QStringLiteral("HelpViewer"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Exit ends the program even while help is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    page_ = new HelpPage(this);
    page_->setObjectName(QStringLiteral("HelpPage"));
    split_ = new QSplitter(this);
    split_->addWidget(page_);
    close_ = new QPushButton(QStringLiteral("Close"), this);
    close_->setObjectName(QStringLiteral("HelpClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split_);
    layout->addLayout(buttons);
    resize(760, 520);
    connect(page_, &QTextBrowser::sourceChanged, this, [this] { setWindowTitle(page_->documentTitle()); });
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    auto* closeKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    connect(closeKey, &QShortcut::activated, this, &QWidget::close);
}

// The search field and its list exist once Find is asked for: hidden, they would still be
// read by a screen reader.
void HelpViewer::buildSearchBar() {
    searchBar_ = new QWidget;
    search_ = new QLineEdit(searchBar_);
    search_->setObjectName(QStringLiteral("HelpSearchText"));
    search_->setAccessibleName(QStringLiteral("Search text"));
    findButton_ = new QPushButton(QStringLiteral("Find"), searchBar_);
    findButton_->setObjectName(QStringLiteral("HelpFind"));
    hits_ = new QListWidget(searchBar_);
    hits_->setObjectName(QStringLiteral("HelpHits"));
    hits_->setAccessibleName(QStringLiteral("Topics found"));
    auto* row = new QHBoxLayout;
    row->addWidget(search_, 1);
    row->addWidget(findButton_);
    auto* bar = new QVBoxLayout(searchBar_);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addLayout(row);
    bar->addWidget(hits_, 1);
    split_->insertWidget(0, searchBar_);
    split_->setStretchFactor(1, 3);
    connect(search_, &QLineEdit::returnPressed, this, &HelpViewer::find);
    connect(findButton_, &QPushButton::clicked, this, &HelpViewer::find);
    connect(hits_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { showPage(item->data(Qt::UserRole).toString()); });
    connect(hits_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { showPage(item->data(Qt::UserRole).toString()); });
}

void HelpViewer::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Without a window manager a new window shows where it is put, by default over the top left
// corner of the screen, where the main window has its menu bar.
void HelpViewer::placeBeside(QWidget* owner) {
    QWidget* asking = owner ? owner->window() : nullptr;
    QScreen* screen = asking ? asking->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // The frame counts: the window system knows its margins once the window exists.
    winId();
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QSize size = (this->size() + frameSize).boundedTo(area.size());
    QRect place(area.topLeft(), size);
    if (asking && asking->isVisible()) {
        const QRect o = asking->frameGeometry();
        const QRect right(QPoint(o.right() + 1, o.top()), size), left(QPoint(o.left() - size.width(), o.top()), size);
        auto inside = [&](QRect r) {
            r.moveTop(std::clamp(r.top(), area.top(), area.bottom() + 1 - r.height()));
            return r;
        };
        if (area.contains(inside(right))) {
            place = inside(right);
        } else if (area.contains(inside(left))) {
            place = inside(left);
        } else {
            // Over the asking window's right part, below its menu bar, as far as the screen goes.
            const int top = std::clamp(coverableTop(asking), area.top(), area.bottom());
            place = QRect(QPoint(std::max(area.left(), std::min(o.right() + 1, area.right() + 1) - size.width()), top),
                          QSize(size.width(), std::min(size.height(), area.bottom() + 1 - top)));
        }
    }
    resize(place.size() - frameSize);
    move(place.topLeft());
}

void HelpViewer::present(QWidget* owner) {
    if (!isVisible()) placeBeside(owner);
    show();
    // Opened from a modal dialog, the viewer belongs to that dialog's window: the dialog does
    // not block it, so the help can be read while it is needed. Never to one that descends
    // from the viewer itself: the window system would walk that cycle of owners for ever.
    if (windowHandle()) {
        QWidget* modal = QApplication::activeModalWidget();
        QWindow* parent = modal && modal != this ? modal->windowHandle() : nullptr;
        if (parent && descendsFrom(parent, windowHandle())) parent = nullptr;
        windowHandle()->setTransientParent(parent);
    }
    raise();
    activateWindow();
}

void HelpViewer::showPage(const QString& path, QWidget* owner) {
    page_->setSource(QUrl::fromLocalFile(path));
    setWindowTitle(page_->documentTitle());
    present(owner);
}

void HelpViewer::showSearch(const QString& text, QWidget* owner) {
    if (!searchBar_) buildSearchBar();
    search_->setText(text);
    search_->selectAll();
    hits_->clear();
    const QString start = helpFolder() + QStringLiteral("/index.html");
    if (QFile::exists(start) && page_->source().isEmpty()) page_->setSource(QUrl::fromLocalFile(start));
    setWindowTitle(QStringLiteral("Find"));
    present(owner);
    search_->setFocus();
}

void HelpViewer::find() {
    if (!hits_) return;
    hits_->clear();
    const QStringList words = search_->text().simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) return;
    const QDir folder(helpFolder());
    for (const QString& name : folder.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name)) {
        if (!isTopic(name)) continue;
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) continue;
        QTextDocument doc;
        doc.setHtml(QString::fromUtf8(file.readAll()));
        const QString title = doc.metaInformation(QTextDocument::DocumentTitle);
        const QString text = title + QLatin1Char(' ') + doc.toPlainText();
        bool all = true;
        for (const QString& w : words) all = all && text.contains(w, Qt::CaseInsensitive);
        if (!all) continue;
        auto* item = new QListWidgetItem(title.isEmpty() ? name : title, hits_);
        item->setData(Qt::UserRole, folder.filePath(name));
    }
}

}  // namespace help

#include "help_viewer.moc"
