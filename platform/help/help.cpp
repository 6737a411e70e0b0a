#include "help/help.h"

#include "desktop/shell.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTextBrowser>
#include <QFileInfo>
#include <QTextStream>
#include <QUrl>
#include <QUrlQuery>

namespace help {
namespace {

QString gHelpFile;

// A page name from the map must stay inside the help folder.
QString pageInside(const QString& page) {
    if (page.isEmpty() || QDir::isAbsolutePath(page)) return {};
    const QString root = QDir::cleanPath(helpFolder());
    const QString full = QDir::cleanPath(root + "/" + page);
    if (!full.startsWith(root + "/")) return {};
    return full;
}

// Without a desktop browser the page shows in a viewer of our own: an existing topic must
// never be reported as missing.
bool showInViewer(const QUrl& url) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    static QPointer<QTextBrowser> viewer;
    if (!viewer) {
        viewer = new QTextBrowser;
        viewer->setAttribute(Qt::WA_DeleteOnClose);
        viewer->setObjectName(QStringLiteral("HelpViewer"));
        viewer->resize(640, 480);
    }
    viewer->setSource(QUrl::fromLocalFile(url.toLocalFile()));
    viewer->setWindowTitle(viewer->documentTitle());
    viewer->show();
    viewer->raise();
    return true;
}

bool openPage(const QString& page, const QString& query = {}) {
    const QString full = pageInside(page);
    if (full.isEmpty() || !QFileInfo(full).isFile()) return false;
    QUrl url = QUrl::fromLocalFile(full);
    if (!query.isEmpty()) {
        QUrlQuery q;
        q.addQueryItem("q", query);
        url.setQuery(q);
    }
    return desktop::openUrl(url) || showInViewer(url);
}

}  // namespace

void setHelpFile(const QString& file) { gHelpFile = file; }
QString helpFile() { return gHelpFile; }

QString helpFolder() {
    if (gHelpFile.isEmpty()) return {};
    QFileInfo fi(gHelpFile);
    return fi.path() + "/" + fi.completeBaseName();
}

bool helpExists() {
    return !gHelpFile.isEmpty() && (QFileInfo::exists(gHelpFile) || QFileInfo(helpFolder()).isDir());
}

QString topicPath(int contextId) {
    QFile map(helpFolder() + "/map.txt");
    if (!map.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QTextStream in(&map);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        const int eq = line.indexOf('=');
        if (eq <= 0) continue;
        bool ok = false;
        const int id = line.left(eq).trimmed().toInt(&ok);
        if (ok && id == contextId) return line.mid(eq + 1).trimmed();
    }
    return {};
}

bool showContext(int contextId) { return openPage(topicPath(contextId)); }
bool showContents() { return openPage("index.html"); }
bool showIndex() { return openPage("keywords.html"); }
bool showSearch(const QString& searchText) { return openPage("search.html", searchText); }

}  // namespace help
