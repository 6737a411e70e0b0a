// Printing screen windows on the private print system's PDF queue: the PDF that comes out
// is judged by poppler (pdfinfo, pdftotext, pdftoppm) and ImageMagick's compare.
#include "gdi/printer.h"
#include "locale/locale.h"
#include "screens/preview_pages.h"
#include "screens/print_pages.h"
#include "screens/print_preview.h"
#include "screens/printer_setup.h"
#include "screens/printing.h"
#include "shell/entry_points.h"
#include "shell/menu_refresh.h"
#include "shell/settings_file.h"
#include "text_ids.h"
#include "screens_test_support.h"
#include "shell_test_support.h"
#include "print/cups_queue.h"

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <map>


namespace {

using cupsq::finishedJobs;
using cupsq::newPdf;
using cupsq::run;

// Flat areas and soft gradients, so the printer's resampling moves no edge by much.
QImage printablePicture(int width, int height, int shade) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, y < height / 3      ? qRgb(20, 40, 160 + shade)
                                 : x < width / 2     ? qRgb(230, 200 - shade, 30)
                                                     : qRgb(255 * x / width, 255 * y / height, 90));
    return image;
}

// How far the picture band printed on the sheet is from the source picture (normalized RMSE
// by ImageMagick's compare; 1 when it cannot be judged). The band is the picture's place on
// page record `page`, without its title and description.
double printedPictureRmse(const QString& pdf, int sheet, int16_t page, const PagePictureType& pic, const QImage& source) {
    QTemporaryDir dir;
    const int dpi = PrnDpi(true);
    // The picture's band on the paper, in printer pixels from the paper's corner.
    PrnSetPrintRect(PrnPositionOf(pic), page);
    const PrintRectType r = PrintPages[page].PrintRect;
    const double top = r.Top + r.Height * (pic.Title ? pic.TitleFraction : 0);
    const double bottom = r.Top + r.Height * (1 - pic.DescrFraction);
    // Judged at 150 dots per inch, above the picture's own 103 (642 pixels over 6.25 inches):
    // the whole sheet at the printer's resolution is more than ImageMagick takes.
    const double f = 150.0 / dpi;
    const int x0 = qRound((PrnMinMargin(true) * dpi + r.Left) * f), y0 = qRound((PrnMinMargin(false) * dpi + top) * f);
    const int w = qRound(r.Width * f), h = qRound((bottom - top) * f);
    const int inset = 4;
    const QString printed = dir.filePath(QStringLiteral("printed%1.png").arg(sheet));
    const QString expected = dir.filePath(QStringLiteral("expected%1.png").arg(sheet));
    const QString sourcePath = dir.filePath(QStringLiteral("source%1.png").arg(sheet));
    if (!source.save(sourcePath)) return 1;
    const QString rendered = run(QStringLiteral("pdftoppm"),
                                 {"-r", "150", "-f", QString::number(sheet), "-l", QString::number(sheet),
                                  "-x", QString::number(x0 + inset), "-y", QString::number(y0 + inset), "-W",
                                  QString::number(w - 2 * inset), "-H", QString::number(h - 2 * inset), "-singlefile",
                                  "-png", pdf, printed.chopped(4)});
    if (!QFileInfo::exists(printed)) {
        ADD_FAILURE() << rendered.toStdString();
        return 1;
    }
    run(QStringLiteral("convert"), {sourcePath, "-resize", QStringLiteral("%1x%2!").arg(w).arg(h), "-crop",
                                    QStringLiteral("%1x%2+%3+%3").arg(w - 2 * inset).arg(h - 2 * inset).arg(inset), "+repage", expected});
    int code = 0;
    const QString rmse = run(QStringLiteral("compare"), {"-metric", "RMSE", printed, expected, "null:"}, &code);
    bool number = false;
    const double normalized = rmse.section('(', 1).section(')', 0, 0).toDouble(&number);
    if (!number || (code != 0 && code != 1)) {
        ADD_FAILURE() << rmse.toStdString();
        return 1;
    }
    return normalized;
}

class CupsPrinting : public cupsq::ScreensOnTheQueue {
protected:
    void SetUp() override {
        ScreensOnTheQueue::SetUp();
        PrintBorder = true;
        PrintTitle = true;
        PrnResetPages();
    }
    int16_t describedWindow(const QImage& picture, const QString& description) {
        const int16_t w = openWindow(picture);
        WinSetDescrVisible(true, w);
        WinForm(w)->TbDescription->setPlainText(description);
        WinUpdateDescr(w);
        QApplication::processEvents();
        return w;
    }
};

// Two windows chosen print as the preview arranges them: on one sheet, one above the other at
// the default place's width, each with its texts and picture.
TEST_F(CupsPrinting, TwoWindowsChosenPrintAsThePreviewArrangesThemWithTheirTextsAndPictures) {
    const QImage pictures[2] = {printablePicture(642, 442, 0), printablePicture(642, 442, 60)};
    const QString descriptions[2] = {QStringLiteral("Rooftop site north\nAntenna mast 12 m"),
                                     QStringLiteral("Valley station east")};
    const int16_t windows[2] = {describedWindow(pictures[0], descriptions[0]),
                                describedWindow(pictures[1], descriptions[1])};
    const QStringList before = finishedJobs();
    printAllChosen();  // the dialog lists both; the operator takes both
    EXPECT_TRUE(seam::messageLog().empty());
    const QString pdf = newPdf(before, 60000);
    ASSERT_FALSE(pdf.isEmpty()) << "no PDF from the queue";

    // One sheet of the queue's paper.
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b")))) << info.toStdString();
    const int paperW = qRound(PrnPageSize(true) * 72), paperH = qRound(PrnPageSize(false) * 72);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+%1(\\.\\d+)? x %2(\\.\\d+)? pts").arg(paperW).arg(paperH))))
        << info.toStdString();

    ASSERT_EQ(PrnDpi(false), PrnDpi(true));
    // The job left the page records as they were; the arrangement it printed, made again.
    EXPECT_EQ(PrintPages[0].PictureCount, 0);
    PrintPageType page;
    {
        const std::vector<int16_t> chosen(std::begin(windows), std::end(windows));
        const PrvKeptPages kept;
        PrvArrangeWindows(&chosen);
        EXPECT_EQ(PrintPages[1].PictureCount, 0);
        page = PrintPages[0];
    }
    ASSERT_EQ(page.PictureCount, 2);
    const QString text = run(QStringLiteral("pdftotext"), {"-f", "1", "-l", "1", pdf, "-"});
    for (int16_t i = 0; i < 2; ++i) {
        const PagePictureType& pic = page.Pictures[i];
        const int k = pic.WindowIndex == windows[0] ? 0 : 1;
        EXPECT_EQ(pic.WindowIndex, windows[k]);
        EXPECT_NEAR(pic.Left, PrnDefaultMargin(), 1e-4);
        // pdftotext gives runs of blanks as one.
        EXPECT_TRUE(text.simplified().contains(WinCaptionOf(windows[k]).simplified())) << text.toStdString();
        for (const QString& line : descriptions[k].split('\n')) EXPECT_TRUE(text.contains(line)) << text.toStdString();
        EXPECT_LT(printedPictureRmse(pdf, 1, 0, pic, pictures[k]), 0.05) << "picture " << i;
    }
    EXPECT_NEAR(std::min(page.Pictures[0].Top, page.Pictures[1].Top), PrnDefaultMargin(), 1e-4);
    QFile::remove(pdf);
}

TEST_F(CupsPrinting, TheToolbarPrintsTheActiveWindowAndThePreviewItsPages) {
    // Windows made within a second share their caption; their descriptions tell them apart.
    const int16_t a = describedWindow(printablePicture(320, 200, 0), QStringLiteral("Window Alpha"));
    const int16_t b = describedWindow(printablePicture(320, 200, 40), QStringLiteral("Window Bravo"));
    const int16_t c = describedWindow(printablePicture(320, 200, 80), QStringLiteral("Window Charlie"));
    WinSetActive(b);
    QApplication::processEvents();
    ASSERT_EQ(WinActiveIndex(), b);
    // The preview's pages: records 0 to 2, one window each at its place, in their own order.
    const int16_t pages[3] = {c, a, b};
    for (int16_t p = 0; p < 3; ++p) {
        PrintPages[p].Pictures[0].WindowIndex = pages[p];
        PrnAddPicture(0, p);
    }
    struct Case {
        PrintSource mode;
        std::vector<int16_t> sheets;  // the window on each sheet
    };
    // Each job leaves the pages as they were for the next.
    for (const Case& job : {Case{PrintPreviewPages, {c, a, b}}, Case{PrintActiveWindow, {b}}}) {
        const QStringList before = finishedJobs();
        PrintSide().print(job.mode);
        EXPECT_TRUE(seam::messageLog().empty());
        const QString pdf = newPdf(before, 60000);
        ASSERT_FALSE(pdf.isEmpty()) << "mode " << job.mode;
        const QString info = run(QStringLiteral("pdfinfo"), {pdf});
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(job.sheets.size()))))
            << job.mode << info.toStdString();
        for (size_t k = 0; k < job.sheets.size(); ++k) {
            const QString n = QString::number(k + 1);
            const QString text = run(QStringLiteral("pdftotext"), {"-f", n, "-l", n, pdf, "-"}).simplified();
            for (int16_t w : {a, b, c})
                EXPECT_EQ(text.contains(Windows[size_t(w)].Description.trimmed()), w == job.sheets[k])
                    << job.mode << " sheet " << k + 1 << ": " << text.toStdString();
        }
        QFile::remove(pdf);
    }
}

// Jobs land in the print system's own folder, and the tests remove only what they made: the
// PDF folder in the home, where a desktop's PDF queue names files by job ids that repeat
// ours, keeps its files. The home is the test's own (ctest gives every test one).
TEST_F(CupsPrinting, JobsLandInThePrintSystemsOwnFolderAndLeaveTheUsersPdfFolderAlone) {
    const QDir home = QDir::home();
    const QString userPdf = home.filePath(QStringLiteral("PDF"));
    const bool madeFolder = !QFileInfo::exists(userPdf) && home.mkdir(QStringLiteral("PDF"));
    // Another print system's files under the ids that this one gives its next jobs.
    const int lastJob = cupsq::lastJobId();
    QStringList foreign;
    for (int id = lastJob + 1; id <= lastJob + 3; ++id)
        foreign << QStringLiteral("%1/other-%2-job_%3.pdf").arg(userPdf).arg(QCoreApplication::applicationPid()).arg(id);
    struct Cleanup {
        const QStringList& files;
        QString folder;
        ~Cleanup() {
            for (const QString& f : files) QFile::remove(f);
            if (!folder.isEmpty()) QDir().rmdir(folder);
        }
    } cleanup{foreign, madeFolder ? userPdf : QString()};
    for (const QString& f : foreign) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << f.toStdString();
        file.write("not ours");
    }
    ASSERT_EQ(cupsq::markerJob(), lastJob + 1);
    WinSetActive(openWindow(printablePicture(200, 100, 0)));
    const QStringList before = finishedJobs();
    PrintSide().print(PrintActiveWindow);
    const QString pdf = newPdf(before, 60000);
    ASSERT_FALSE(pdf.isEmpty()) << "no PDF from the queue";
    EXPECT_TRUE(pdf.startsWith(cupsq::sandboxFolder().absolutePath() + QLatin1Char('/'))) << pdf.toStdString();
    QFile::remove(pdf);
    for (const QString& f : foreign) {
        QFile file(f);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly) && file.readAll() == "not ours") << f.toStdString() << " was changed";
    }
}

TEST_F(CupsPrinting, WithoutAPrinterPrintingAndPageSetupReportItAndSendNoJob) {
    openWindow(printablePicture(200, 100, 0));
    openWindow(printablePicture(200, 100, 30));
    const QString none;
    plat_locale::setDefaultPrinterForTest(&none);
    const int lastJob = cupsq::lastJobId();
    bool dialogShown = false;
    seam::setDialogResponder([&](QDialog* d) {
        dialogShown = true;
        d->reject();
    });
    PrintSide().print(PrintChosenWindows);      // File > Print
    MnToolCommand(3);          // the toolbar's print button
    PrintSide().pageSetup();   // File > Page Setup
    seam::setDialogResponder({});
    EXPECT_FALSE(dialogShown);
    ASSERT_EQ(seam::messageLog().size(), 3u);
    for (const auto& m : seam::messageLog()) EXPECT_THAT(m.text, Says("No default printer.\n\nUse Control Panel to install and select a default printer."));
    // A job sent meanwhile would have taken the id that a job sent now gets.
    plat_locale::setDefaultPrinterForTest(nullptr);
    EXPECT_EQ(cupsq::markerJob(), lastJob + 1) << "a job went to the queue";
}

TEST_F(CupsPrinting, ThePreviewPrintsItsPagesWithThePicturesWhereItPutThem) {
    PrintTitle = false;
    const QImage pictures[2] = {printablePicture(400, 250, 0), printablePicture(400, 250, 70)};
    const int16_t windows[2] = {openWindow(pictures[0]), openWindow(pictures[1])};
    QString pdf;
    seam::setDialogResponder([&](QDialog* d) {
        auto* form = qobject_cast<FmPreview*>(d);
        ASSERT_TRUE(form);
        (void)QTest::qWaitForWindowExposed(form);
        // Two pictures on page 0, one above the other; the selected one is dragged down.
        ASSERT_EQ(PrintPages[0].PictureCount, 2);
        const PagePictureType& pic = PrintPages[0].Pictures[PrintPages[0].SelectedPicture];
        const QPoint from(pic.ViewRect.Left + pic.ViewRect.Width / 2, pic.ViewRect.Top + pic.ViewRect.Height / 2);
        const float topBefore = pic.Top;
        QWidget* view = form->findChild<QWidget*>(QStringLiteral("PbPreview"));
        QTest::mousePress(view, Qt::LeftButton, {}, from);
        QTest::mouseMove(view, from + QPoint(0, 25));
        QTest::mouseRelease(view, Qt::LeftButton, {}, from + QPoint(0, 25));
        EXPECT_NEAR(pic.Top - topBefore, PrvPixelToInch(25, false), PrvPixelToInch(1, false));  // from the pixel grid
        const QStringList before = finishedJobs();
        form->BtPrint->click();
        pdf = newPdf(before, 60000);
        form->BtClose->click();
    });
    PrintSide().showPrintPreview();
    seam::setDialogResponder({});
    EXPECT_TRUE(seam::messageLog().empty());
    ASSERT_FALSE(pdf.isEmpty()) << "no PDF from the queue";
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b")))) << info.toStdString();
    const PrintPageType& page = PrintPages[0];
    ASSERT_EQ(page.PictureCount, 2);
    for (int16_t i = 0; i < 2; ++i) {
        const PagePictureType& pic = page.Pictures[i];
        const int k = pic.WindowIndex == windows[0] ? 0 : 1;
        // Printed at the place the preview stored for it.
        EXPECT_NEAR(pic.Top, page.Layout[i].Top, 1e-4);
        EXPECT_LT(printedPictureRmse(pdf, 1, 0, pic, pictures[k]), 0.05) << "picture " << i;
    }
    QFile::remove(pdf);
}

// The [Print] section of a settings file as configparser reads it: key -> value.
std::map<QString, QString> printSection(const QString& file) {
    const QString judge = qEnvironmentVariable("LUMIVO_SOURCE_DIR") + QStringLiteral("/app/tests/shell_ini_judge.py");
    const QString said = run(qEnvironmentVariable("LUMIVO_PYTHON", QStringLiteral("/usr/bin/python3")), {judge, file});
    const QJsonArray doc = QJsonDocument::fromJson(said.toUtf8()).array();
    EXPECT_FALSE(doc.isEmpty()) << said.toStdString();
    std::map<QString, QString> keys;
    for (const auto& section : doc)
        if (section.toArray()[0].toString() == QLatin1String("Print"))
            for (const auto& entry : section.toArray()[1].toArray()) keys[entry.toArray()[0].toString()] = entry.toArray()[1].toString();
    return keys;
}

// The margins set in Page Setup stay page 0's through a print and the preview after it,
// and Exit writes them as they were.
TEST_F(CupsPrinting, PageSetupMarginsSurviveAPrintAndThePreviewAfterIt) {
    QTemporaryDir dir;
    IniSetAppFolder(dir.path() + QLatin1Char('/'));
    {
        QFile f(IniFileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Print]\r\nPage Left=2\r\n");
    }
    PrnLoadSettings(IniFileName());
    PrnSaveSettings(IniFileName());
    const std::map<QString, QString> before = printSection(IniFileName());
    ASSERT_EQ(before.at(QStringLiteral("Page Left")), QStringLiteral("2"));

    WinSetActive(describedWindow(printablePicture(320, 200, 0), QStringLiteral("Window Alpha")));
    const QStringList jobs = finishedJobs();
    PrintSide().print(PrintActiveWindow);  // the toolbar's print button
    const QString pdf = newPdf(jobs, 60000);
    ASSERT_FALSE(pdf.isEmpty()) << "no PDF from the queue";
    QFile::remove(pdf);
    seam::setDialogResponder([](QDialog* d) { qobject_cast<FmPreview*>(d)->BtClose->click(); });
    PrintSide().showPrintPreview();
    seam::setDialogResponder({});
    PrnSaveSettings(IniFileName());  // as Exit writes the settings
    const std::map<QString, QString> after = printSection(IniFileName());
    for (const char* key : {"Page Left", "Page Top", "Page Right", "Page Bottom"})
        EXPECT_EQ(after.at(QLatin1String(key)), before.at(QLatin1String(key))) << key;
    EXPECT_TRUE(seam::messageLog().empty());
    IniSetAppFolder(QString());
}

// A queue that does not accept jobs refuses the print: the operator is told, and no job
// stands in the queue.
TEST_F(CupsPrinting, AQueueThatRefusesTheJobIsReported) {
    WinSetActive(openWindow(printablePicture(200, 100, 0)));
    int code = -1;
    const QString refused = run(QStringLiteral("/usr/sbin/cupsreject"), {"-r", "closed for the test", "Draft"}, &code);
    ASSERT_EQ(code, 0) << refused.toStdString();
    struct Restore {
        ~Restore() {
            run(QStringLiteral("/usr/sbin/cupsaccept"), {"Draft"});
            gdi::Printer::current().select(gdi::Printer::defaultName());
        }
    } restore;
    ASSERT_TRUE(gdi::Printer::current().select(QStringLiteral("Draft")));
    const int lastJob = cupsq::lastJobId();
    PrintSide().print(PrintActiveWindow);
    ASSERT_EQ(seam::messageLog().size(), 1u);
    EXPECT_THAT(seam::messageLog()[0].text, Says("Error opening default printer."));
    // A job taken meanwhile would have taken the id that a job sent now gets.
    EXPECT_EQ(cupsq::markerJob(), lastJob + 1) << "a job stands in the queue";
}

}  // namespace
