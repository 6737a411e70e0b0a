#include "help/help_viewer.h"

#include "help/help.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

namespace help {
namespace {

QPointer<HelpViewer> gViewer;

// The pages that only lead to others are no topics of their own.
bool isTopic(const QString& fileName) {
    return fileName != QLatin1String("index.html") && fileName != QLatin1String("keywords.html") &&
           fileName != QLatin1String("search.html");
}

}  // namespace

HelpViewer* HelpViewer::instance() {
    if (!gViewer) gViewer = new HelpViewer;
    return gViewer;
}

HelpViewer::HelpViewer() {
    setObjectName(QStringLiteral("HelpViewer"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Exit ends the program even while help is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    searchBar_ = new QWidget(this);
    search_ = new QLineEdit(searchBar_);
    search_->setObjectName(QStringLiteral("HelpSearchText"));
    search_->setAccessibleName(QStringLiteral("Search text"));
    findButton_ = new QPushButton(QStringLiteral("Find"), searchBar_);
    findButton_->setObjectName(QStringLiteral("HelpFind"));
    hits_ = new QListWidget(searchBar_);
    hits_->setObjectName(QStringLiteral("HelpHits"));
    auto* row = new QHBoxLayout;
    row->addWidget(search_, 1);
    row->addWidget(findButton_);
    auto* bar = new QVBoxLayout(searchBar_);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addLayout(row);
    bar->addWidget(hits_, 1);
    page_ = new QTextBrowser(this);
    page_->setObjectName(QStringLiteral("HelpPage"));
    auto* split = new QSplitter(this);
    split->addWidget(searchBar_);
    split->addWidget(page_);
    split->setStretchFactor(1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split);
    searchBar_->hide();
    resize(760, 520);
    connect(search_, &QLineEdit::returnPressed, this, &HelpViewer::find);
    connect(findButton_, &QPushButton::clicked, this, &HelpViewer::find);
    connect(hits_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { showPage(item->data(Qt::UserRole).toString()); });
    connect(hits_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { showPage(item->data(Qt::UserRole).toString()); });
    connect(page_, &QTextBrowser::sourceChanged, this, [this] { setWindowTitle(page_->documentTitle()); });
}

void HelpViewer::present() {
    show();
    // Opened from a modal dialog, the viewer belongs to that dialog's window: the dialog does
    // not block it, so the help can be read while it is needed.
    if (windowHandle()) {
        QWidget* modal = QApplication::activeModalWidget();
        windowHandle()->setTransientParent(modal && modal != this ? modal->windowHandle() : nullptr);
    }
    raise();
    activateWindow();
}

void HelpViewer::showPage(const QString& path) {
    page_->setSource(QUrl::fromLocalFile(path));
    setWindowTitle(page_->documentTitle());
    present();
}

void HelpViewer::showSearch(const QString& text) {
    searchBar_->show();
    search_->setText(text);
    search_->selectAll();
    hits_->clear();
    const QString start = helpFolder() + QStringLiteral("/index.html");
    if (QFile::exists(start) && page_->source().isEmpty()) page_->setSource(QUrl::fromLocalFile(start));
    setWindowTitle(QStringLiteral("Find"));
    present();
    search_->setFocus();
}

void HelpViewer::find() {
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
