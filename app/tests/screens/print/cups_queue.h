#pragma once
// The private print system's PDF queue as the printing tests see it: its jobs, the PDF that
// a job left in the print system's own folder, and a fixture for printing screen windows there.
#include "gdi/printer.h"
#include "judge_process.h"
#include "locale/locale.h"
#include "screens/print_pages.h"
#include "screens/screen_services.h"
#include "shell/entry_points.h"
#include "screens_test_support.h"

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryFile>
#include <QThread>

#include <algorithm>

namespace cupsq {

inline QString run(const QString& program, const QStringList& args, int* exitCode = nullptr) {
    const JudgeResult r = runJudge(program, args);
    if (exitCode) *exitCode = r.exitCode;
    return QString::fromUtf8(r.out + r.err);
}

// The folder of the print system that CUPS_SERVER names, beside its socket.
inline QDir sandboxFolder() { return QFileInfo(qEnvironmentVariable("CUPS_SERVER")).dir(); }

// Where the print system's PDF queues write each job, "<title>-job_<id>.pdf": a folder of its
// own, so the job ids of no other print system meet ours there.
inline QDir pdfFolder() { return QDir(sandboxFolder().filePath(QStringLiteral("pdf"))); }

// The size in points that the PPD file of the PDF queue gives a paper key; empty without one.
inline QSize ppdPaperPoints(const QString& key) {
    QFile f(QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^\\*PaperDimension %1/[^:]*:\\s*\"(\\d+) (\\d+)\"")
                               .arg(QRegularExpression::escape(key)),
                           QRegularExpression::MultilineOption)
            .match(QString::fromLatin1(f.readAll()));
    return m.hasMatch() ? QSize(m.captured(1).toInt(), m.captured(2).toInt()) : QSize();
}

// The PDF that job `id` left, or an empty string.
inline QString jobPdf(const QString& id) {
    const QStringList found = pdfFolder().entryList({QStringLiteral("*-job_%1.pdf").arg(id)}, QDir::Files);
    return found.isEmpty() ? QString() : pdfFolder().filePath(found.first());
}

// The ids of the jobs the print system has finished.
inline QStringList finishedJobs() {
    QStringList ids;
    for (const QString& line : run(QStringLiteral("lpstat"), {"-W", "completed", "-o"}).split('\n', Qt::SkipEmptyParts))
        ids << line.section(' ', 0, 0).section('-', -1);
    return ids;
}

// The highest job id the print system has given, finished or not; 0 before the first job.
inline int lastJobId() {
    int last = 0;
    for (const QString& line : run(QStringLiteral("lpstat"), {"-W", "all", "-o"}).split('\n', Qt::SkipEmptyParts))
        last = std::max(last, line.section(' ', 0, 0).section('-', -1).toInt());
    return last;
}

// Sends a blank PostScript page to the default queue and waits until the print system has
// finished it; its PDF is removed. The print system numbers jobs in the order it takes
// them, so a job that anyone sent before this one has a lower id. 0 when it failed.
inline int markerJob() {
    QTemporaryFile page(QDir::tempPath() + QStringLiteral("/marker-XXXXXX.ps"));
    if (!page.open()) return 0;
    page.write("%!PS\nshowpage\n");
    page.flush();
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("request id is \\S+-(\\d+)"))
                                          .match(run(QStringLiteral("lp"), {QStringLiteral("-t"), QStringLiteral("marker"), page.fileName()}));
    if (!m.hasMatch()) return 0;
    const QString id = m.captured(1);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 60000) {
        if (finishedJobs().contains(id)) {
            QFile::remove(jobPdf(id));
            return id.toInt();
        }
        QThread::msleep(50);
    }
    return 0;
}

// The document title that a PDF of the queue carries. The job reaches the backend as
// PostScript, whose title is a string in parentheses, and the PDF keeps them.
inline QString pdfTitle(const QString& pdf) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^Title:\\s*\\((.*)\\)\\s*$"),
                                                         QRegularExpression::MultilineOption)
                                          .match(run(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1) : QStringLiteral("<no title in parentheses>");
}

// The PDF of the job that finished after `before` was taken.
inline QString newPdf(const QStringList& before, int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        for (const QString& id : finishedJobs()) {
            if (before.contains(id)) continue;
            if (const QString pdf = jobPdf(id); !pdf.isEmpty()) return pdf;
        }
        QThread::msleep(100);
    }
    return {};
}

// Screen windows printed on the queue, which ctest's fixture started; the page records start
// and end empty.
class ScreensOnTheQueue : public scrtest::ScreensTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(qEnvironmentVariable("CUPS_SERVER").endsWith(QLatin1String("cups.sock")))
            << "run through ctest: the fixture starts the print system";
        ScreensTest::SetUp();
        ScRegisterEntryPoints(true);
        for (PrintPageType& p : PrintPages) p = PrintPageType{};
        // The default printer afresh: copies or a paper turn that a test before this one set
        // in the same process would change what prints.
        gdi::Printer::current().select(gdi::Printer::defaultName());
    }
    void TearDown() override {
        plat_locale::setDefaultPrinterForTest(nullptr);
        ScRegisterEntryPoints(false);
        for (PrintPageType& p : PrintPages) p = PrintPageType{};
        ScreensTest::TearDown();
    }
    // File > Print with every window chosen in the selection dialog.
    static void printAllChosen() {
        seam::setDialogResponder([](QDialog* d) {
            auto* all = d->findChild<QPushButton*>(QStringLiteral("BtAll"));
            auto* ok = d->findChild<QPushButton*>(QStringLiteral("BtOk"));
            ASSERT_TRUE(all && ok);
            all->click();
            ok->click();
        });
        PrintSide().print(PrintChosenWindows);
        seam::setDialogResponder({});
    }
};

}  // namespace cupsq
