#include "editors/csv_recognition.h"

#include "shell/entry_points.h"
#include "shell/file_menu.h"
#include "shell/list_kinds.h"
#include "shell/text_service.h"
#include "text_ids.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <text/cp1252.h>

namespace {

// The first line of the file as far as its first maxBytes bytes hold it: all that the
// recognition looks at, however large the file is.
bool readFirstLine(const QString& path, qint64 maxBytes, QString& line) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray raw = f.read(maxBytes);
    if (f.error() != QFileDevice::NoError) return false;
    line = QString::fromStdString(text::ansiToUtf8(std::string_view(raw.constData(), size_t(raw.size()))));
    const qsizetype end = line.indexOf(QStringLiteral("\r\n"));
    if (end >= 0) line.truncate(end);
    return true;
}

}  // namespace

bool CsvReadLines(const QString& path, QStringList& lines) {
    lines.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray raw = f.readAll();
    if (f.error() != QFileDevice::NoError) return false;
    const QString all = QString::fromStdString(text::ansiToUtf8(std::string_view(raw.constData(), raw.size())));
    if (all.isEmpty()) return true;
    lines = all.split("\r\n");
    return true;
}

bool CsvStartsWithNoCase(const QString& line, const QString& header) {
    if (line.size() < header.size()) return false;
    return line.left(header.size()).toLower() == header.toLower();
}

int CsvListKind(const QString& path) {
    // Every list kind with a CSV form, in the table's order; each test sees the same line.
    QList<QPair<QString, int>> headers;
    qint64 longest = 1;
    for (const ListKind& k : ListKinds()) {
        if (!k.list || !k.versionedFile) continue;
        const QString header = LangGetString(ListNameTextId(k));
        if (header.isEmpty()) continue;
        headers.append({header, k.kind});
        longest = std::max(longest, qint64(header.size()));  // one byte per ANSI character
    }
    QString first;
    if (!readFirstLine(path, longest, first) || first.isEmpty()) return kCsvNotAList;
    for (const auto& [header, kind] : headers)
        if (CsvStartsWithNoCase(first, header)) return kind;
    return kCsvNotAList;
}

bool CsvOpenListFile(const QString& path, bool openEditor) {
    try {
        const int kind = CsvListKind(path);
        if (kind != kCsvNotAList && openEditor) {
            FileWindowSide().makeKindCurrent(FileKind(kind));
            FileWindowSide().setEditorFile(path);
            int16_t k = static_cast<int16_t>(kind);
            EdShowEditor(k);
        }
    } catch (...) {
        FileMsgShowName(txt::MsgCsvLoadError, path);
    }
    return false;
}

bool CsvOpenText(const QString& path) { return CsvOpenListFile(path, false); }

namespace {

class CsvOpener : public EditorEntries {
public:
    bool openCsvList(const QString& path, bool openEditor) override { return CsvOpenListFile(path, openEditor); }
    bool openCsvText(const QString& path) override { return CsvOpenText(path); }
};

}  // namespace

EditorEntries& csvEntryPoints() {
    static CsvOpener opener;
    return opener;
}
