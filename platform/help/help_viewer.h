#pragma once
// The program's own help viewer, used when no desktop browser opens a page: a page view and,
// for Find, a search field with the list of topics whose text holds the search words.
// It stays usable beside a modal dialog and never keeps the program running on its own.
#include <QString>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QPushButton;
class QTextBrowser;

namespace help {

class HelpViewer : public QWidget {
    Q_OBJECT
public:
    // The one viewer of the program, made on first use.
    static HelpViewer* instance();

    void showPage(const QString& path);
    // Shows the search field holding text; the search runs when the user asks for it.
    void showSearch(const QString& text);
    // Lists the topics of the help folder whose title or text holds every word of text.
    void find();

    QLineEdit* searchText() const { return search_; }
    QListWidget* hits() const { return hits_; }
    QTextBrowser* page() const { return page_; }

private:
    HelpViewer();
    void present();

    QWidget* searchBar_;
    QLineEdit* search_;
    QPushButton* findButton_;
    QListWidget* hits_;
    QTextBrowser* page_;
};

}  // namespace help
