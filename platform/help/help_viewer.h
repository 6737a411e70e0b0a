#pragma once
// The program's own help viewer, used when no desktop browser opens a page: a page view and,
// for Find, a search field with the list of topics whose text holds the search words.
// It stays usable beside a modal dialog and never keeps the program running on its own; Esc,
// Ctrl+W and its Close button close it.
#include <QString>
#include <QWidget>

class QKeyEvent;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSplitter;
class QTextBrowser;

namespace help {

class HelpViewer : public QWidget {
    Q_OBJECT
public:
    // The one viewer of the program, made on first use.
    static HelpViewer* instance();

    // The viewer opens beside the window that asked (owner), or over it where the screen
    // has no room beside it.
    void showPage(const QString& path, QWidget* owner = nullptr);
    // Shows the search field holding text; the search runs when the user asks for it.
    void showSearch(const QString& text, QWidget* owner = nullptr);
    // Lists the topics of the help folder whose title or text holds every word of text.
    void find();

    // The search field and the topics found: null until Find is first asked for.
    QLineEdit* searchText() const { return search_; }
    QListWidget* hits() const { return hits_; }
    QTextBrowser* page() const { return page_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    HelpViewer();
    void present(QWidget* owner);
    void placeBeside(QWidget* owner);

    void buildSearchBar();

    QSplitter* split_;
    QWidget* searchBar_ = nullptr;
    QLineEdit* search_ = nullptr;
    QPushButton* findButton_ = nullptr;
    QListWidget* hits_ = nullptr;
    QTextBrowser* page_;
    QPushButton* close_;
};

}  // namespace help
