#include "editors/csv_recognition.h"

#include "editors/csv_lines.h"

#include "shell/entry_points.h"
#include "shell/file_menu.h"
#include "shell/list_kinds.h"
#include "shell/message_service.h"
#include "shell/text_service.h"
#include "text_ids.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>


namespace {

// The first line of the file: all that the recognition looks at, however large the file is.
bool readFirstLine(const QString& path, QString& line) {
    QStringList lines;
    if (!CsvReadLines(path, lines, 1)) return false;
    line = lines.value(0);
    return true;
}

// Why a CSV file is no list, with its name: missing, unreadable, no line, or a first line
// that starts with no list's header.
void reportNoList(const QString& path) {
    const MsgNamingFile naming(path);
    QString first;
    if (!QFileInfo::exists(path)) MsgShow(txt::MsgFileMissing);
    else if (!readFirstLine(path, first)) MsgShow1(txt::MsgCsvReadError, QFileInfo(path).fileName());
    else if (first.isEmpty()) MsgShow(txt::MsgCsvLineCount);
    else MsgShow(txt::MsgCsvNoName);
}

}  // namespace

bool CsvStartsWithNoCase(const QString& line, const QString& header) {
    if (line.size() < header.size()) return false;
    return line.left(header.size()).toLower() == header.toLower();
}

int CsvListKind(const QString& path) {
    // Every list kind with a CSV form, in the table's order; each test sees the same line.
    QList<QPair<QString, int>> headers;
    for (const ListKind& k : ListKinds()) {
        if (!k.list || !k.versionedFile) continue;
        const QString header = LangGetString(ListNameTextId(k));
        if (header.isEmpty()) continue;
        headers.append({header, k.kind});
    }
    QString first;
    if (!readFirstLine(path, first) || first.isEmpty()) return kCsvNotAList;
    for (const auto& [header, kind] : headers)
        if (CsvStartsWithNoCase(first, header)) return kind;
    return kCsvNotAList;
}

bool CsvOpenListFile(const QString& path, bool openEditor) {
    try {
        const int kind = CsvListKind(path);
        if (kind != kCsvNotAList && openEditor) EdShowEditor(FileKind(kind), path);
        // A file asked to be opened that is no list says so; a drop only recognises.
        else if (kind == kCsvNotAList && openEditor) reportNoList(path);
    } catch (...) {
        FileMsgShowName(txt::MsgCsvLoadError, path);
    }
    return false;
}

bool CsvOpenText(const QString& path) { return CsvOpenListFile(path, false); }

void CsvSaveWindow(const QString& path, int16_t) { FileMsgShowName(txt::MsgCsvSaveError, path); }

void TxtSaveWindow(const QString& path, int16_t, int16_t) {
    // Nothing is written, so the conversion must not look as if it had succeeded.
    MsgShowError(0, QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(ENOTSUP))));
}

namespace {

class CsvOpener : public EditorEntries {
public:
    bool openCsvList(const QString& path, bool openEditor) override { return CsvOpenListFile(path, openEditor); }
    bool openCsvText(const QString& path) override { return CsvOpenText(path); }
    void saveWindowCsv(const QString& path, int16_t index) override { CsvSaveWindow(path, index); }
    void saveWindowTxt(const QString& path, int16_t index, int16_t flag) override { TxtSaveWindow(path, index, flag); }
};

}  // namespace

EditorEntries& csvEntryPoints() {
    static CsvOpener opener;
    return opener;
}
