#include "help/help.h"

#include "desktop/shell.h"
#include "help/help_viewer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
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

bool hasViewer() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// A page of the help folder with an optional search text; an empty URL when there is none.
QUrl pageUrl(const QString& page, const QString& query = {}) {
    const QString full = pageInside(page);
    if (full.isEmpty() || !QFileInfo(full).isFile()) return {};
    QUrl url = QUrl::fromLocalFile(full);
    if (!query.isEmpty()) {
        QUrlQuery q;
        q.addQueryItem("q", query);
        url.setQuery(q);
    }
    return url;
}

// Without a desktop browser the page shows in a viewer of our own: an existing topic must
// never be reported as missing.
bool openPage(const QString& page, QWidget* owner) {
    const QUrl url = pageUrl(page);
    if (url.isEmpty()) return false;
    if (desktop::openUrl(url)) return true;
    if (!hasViewer()) return false;
    HelpViewer::instance()->showPage(url.toLocalFile(), owner);
    return true;
}

}  // namespace

void setHelpFile(const QString& file) { gHelpFile = file; }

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

bool showContext(int contextId, QWidget* owner) { return openPage(topicPath(contextId), owner); }
bool showContents(QWidget* owner) { return openPage("index.html", owner); }
bool showIndex(QWidget* owner) { return openPage("keywords.html", owner); }
bool showSearch(const QString& searchText, QWidget* owner) {
    // The desktop browser runs the search page's own search; our viewer has a field of its own.
    if (const QUrl url = pageUrl("search.html", searchText); !url.isEmpty() && desktop::openUrl(url)) return true;
    if (!hasViewer() || !QFileInfo(helpFolder()).isDir()) return false;
    HelpViewer::instance()->showSearch(searchText, owner);
    return true;
}

}  // namespace help
