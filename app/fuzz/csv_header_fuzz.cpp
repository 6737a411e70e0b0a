// The head of any file a user opens as a list, read as the editors read it: the lines from
// the file, the separator and the two header lines. Whatever the bytes, no more lines are
// kept than asked for, none longer than the longest line plus one, and the header either
// gives a name and description of at most one line each or refuses with a message. The
// first byte picks the list kind; the rest is the file.
#include "editors/csv_header.h"
#include "editors/csv_lines.h"
#include "editors/editor_state.h"
#include "editors/editor_window.h"
#include "shell/list_kinds.h"
#include "shell/test_seam.h"

#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>

// The font configuration the message boxes load keeps its caches until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // Messages are logged by the test seam and answered at once, never waited for.
    static int argc = 1;
    static char name[] = "csv_header_fuzz";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* a = new QApplication(argc, argv);
        seam::activate();
        EdReadValueLimits();
        return a;
    }();
    (void)app;
    static const QString path = QDir::temp().filePath(QStringLiteral("lumivo_csv_header_fuzz_%1.csv").arg(::getpid()));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        f.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
    }
    const FileKind kinds[] = {filekind::Antenna, filekind::Kfactor, filekind::Memory, filekind::Suppress};
    EdSetEditorKind(kinds[data[0] % 4]);
    constexpr qsizetype kDataLines = 2;
    EdCsvHead head;
    try {
        if (EdReadCsvHead(path, head, kDataLines)) {
            if (head.first < 1 || head.first > 2) std::abort();
            if (head.name.contains(QLatin1String("\r\n")) || head.description.contains(QLatin1String("\r\n"))) std::abort();
            if (head.separator != QLatin1String(",") && head.separator != QLatin1String(";")) std::abort();
        }
    } catch (const CsvLineFailure&) {
    }
    if (head.lines.size() > kDataLines + 4) std::abort();
    for (const QString& line : head.lines)
        if (line.size() > kCsvMaxLineLength + 1) std::abort();
    seam::messageLog().clear();
    // Gone after every input: the run ends after any input, at its time limit.
    QFile::remove(path);
    return 0;
}
