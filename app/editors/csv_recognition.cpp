#include "editors/csv_recognition.h"

#include "shell/entry_points.h"
#include "shell/file_menu.h"
#include "shell/list_kinds.h"
#include "shell/text_service.h"
#include "text_ids.h"

#include <QFile>

#include <text/cp1252.h>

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
    QStringList lines;
    if (!CsvReadLines(path, lines) || lines.isEmpty()) return kCsvNotAList;
    const QString& first = lines.front();
    // Every list kind with a CSV form, in the table's order; each test sees the same line.
    for (const ListKind& k : ListKinds()) {
        if (!k.list || !k.versionedFile) continue;
        const QString header = LangGetString(ListNameTextId(k));
        if (!header.isEmpty() && CsvStartsWithNoCase(first, header)) return k.kind;
    }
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
