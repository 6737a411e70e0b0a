// Printing without a printer: a job's sheets drawn on a PDF writer at 300 dots per inch,
// read back by pdftotext; the printer font fitting measured on that writer.
#include "screens/print_pages.h"
#include "screens/printer_setup.h"
#include "screens/printing.h"
#include "screens_test_support.h"
#include "judge_process.h"

#include <QLabel>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QProcess>

namespace {

// Each test prints into a fresh PDF job that SetUp opens at 300 dots per inch; finishedText ends
// the job and reads its text back, and TearDown calls PrnEndDoc again and clears every print page.
class Printing : public scrtest::ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // The pages are cleared before PrnResetPages, so the margins it settles start from empty
        // settings rather than from an earlier test's.
        for (PrintPageType& p : PrintPages) p = PrintPageType{};
        PrintBorder = true;
        PrintTitle = false;
        PrnResetPages();
        pdf = std::make_unique<QPdfWriter>(dir.filePath(QStringLiteral("job.pdf")));
        // The resolution is set before the writer becomes the output device, so the job's pixels
        // are 1/300 inch.
        pdf->setResolution(300);
        PrnSetOutputDevice(pdf.get());
        ASSERT_TRUE(PrnStartDoc());
    }
    void TearDown() override {
        PrnEndDoc();
        PrnSetOutputDevice(nullptr);
        for (PrintPageType& p : PrintPages) p = PrintPageType{};
        ScreensTest::TearDown();
    }
    // PrnEndDoc completes the file before pdftotext reads it; "-" sends the text to standard
    // output, and each sheet ends in a form feed, which the tests split on.
    QString finishedText() {
        PrnEndDoc();
        return QString::fromUtf8(runJudge(QStringLiteral("pdftotext"), {"-layout", dir.filePath(QStringLiteral("job.pdf")), "-"}).out);
    }
    QTemporaryDir dir;
    std::unique_ptr<QPdfWriter> pdf;
};

TEST_F(Printing, DescriptionFontMakesTheLineOfBlanksJustNarrowerThanTheRectangle) {
    struct Case {
        int32_t width, chars, height, lines;
    };
    // Each case gives a rectangle's width and height in pixels, then characters per line and
    // lines; the fit must be tight, below width - 4 at the fitted size but not at 0.1 point more.
    for (const Case c : {Case{1900, 70, 120, 3}, Case{1900, 70, 40, 1}, Case{600, 100, 300, 10}}) {
        PrnFitDescrFont(QStringLiteral("Liberation Sans"), c.width, c.chars, c.height, c.lines);
        const QString blanks(c.chars, ' ');
        EXPECT_LT(PrnTextWidth(blanks), c.width - 4) << c.width << "/" << c.height;
        const double fitted = PrnFontSize();
        PrnSetFont(QStringLiteral("Liberation Sans"), fitted + 0.1);
        EXPECT_GE(PrnTextWidth(blanks), c.width - 4) << c.width << "/" << c.height;
    }
    // A title wider than its band shrinks until it fits; one that fits keeps the band's size.
    PrnFitTitleFont(QString(200, 'W'), 60, 1000);
    EXPECT_LT(PrnTextWidth(QString(200, 'W')), 1000);
    PrnFitTitleFont(QStringLiteral("W"), 60, 1000);
    // A 60-pixel band that the text fits gives 58 pixels of font: at 300 dpi that is 58 × 72 / 300
    // = 13.92 points.
    EXPECT_NEAR(PrnFontSize(), PrnPointsForPixels(58), 1e-6);
    EXPECT_NEAR(PrnPointsForPixels(300), 72, 1e-9);  // an inch of pixels is 72 points
}

TEST_F(Printing, StatusBandWritesTabbedLinesAndIsSkippedWithoutText) {
    struct Case {
        QString status;
        std::vector<QString> shown, hidden;
    };
    // The first case must show its tabbed lines and both headers but not the untabbed line; the
    // empty status must show neither header.
    const Case cases[] = {
        {QStringLiteral("Frequency\t433.92 MHz\tpeak\nno cells on this line\nLevel\t-21.5 dBm\n"),
         {"Frequency", "433.92 MHz", "peak", "-21.5 dBm", "HEADLEFT", "HEADRIGHT"},
         {"no cells on this line"}},
        {QString(), {}, {"HEADLEFT", "HEADRIGHT"}},  // no line: no band, no division by zero
    };
    const int16_t w = openWindow(scrtest::testPicture(642, 442));
    MfScreen* form = WinForm(w);
    form->TbStatHead[0]->setText(QStringLiteral("HEADLEFT"));
    form->TbStatHead[2]->setText(QStringLiteral("HEADRIGHT"));
    int16_t sheet = 1;
    for (const Case& c : cases) {
        form->TbStatus->setPlainText(c.status);
        // Case k goes on sheet k of 2, one window per sheet.
        PrnPrintPageWindows(WindowList{1, w}, sheet, sheet, 2);
        ++sheet;
    }
    // The bands are laid out again with a status share, as a shown status pane gives.
    for (sheet = 1; sheet <= 2; ++sheet) PrintPages[sheet].Pictures[0].StatusFraction = 0.25f;
    PrnEndDoc();
    pdf = std::make_unique<QPdfWriter>(dir.filePath(QStringLiteral("job.pdf")));
    pdf->setResolution(300);
    PrnSetOutputDevice(pdf.get());
    ASSERT_TRUE(PrnStartDoc());
    for (sheet = 1; sheet <= 2; ++sheet) {
        form->TbStatus->setPlainText(cases[sheet - 1].status);
        PrnPrintPage(sheet, sheet, 2);
    }
    const QStringList pages = finishedText().split('\f');
    ASSERT_GE(pages.size(), 2);
    for (int k = 0; k < 2; ++k) {
        for (const QString& s : cases[k].shown) EXPECT_TRUE(pages[k].contains(s)) << k << " " << s.toStdString();
        for (const QString& s : cases[k].hidden) EXPECT_FALSE(pages[k].contains(s)) << k << " " << s.toStdString();
    }
}

TEST_F(Printing, SheetsCarryOneWindowEachWithoutSlotsAndTheTitleOnlyWhereAsked) {
    const int16_t a = openWindow(scrtest::testPicture(300, 200, 1));
    const int16_t b = openWindow(scrtest::testPicture(300, 200, 2));
    WindowList list{2, a, b}, page;
    // Each take moves one window from the list into the page; after both, the list's count,
    // list[0], is 0.
    PrnTakePageWindows(list, page);
    EXPECT_EQ(page, (WindowList{1, a}));
    PrnPrintPageWindows(page, 1, 1, 2);
    PrintTitle = true;
    PrnTakePageWindows(list, page);
    EXPECT_EQ(page, (WindowList{1, b}));
    PrnPrintPageWindows(page, 2, 2, 2);
    EXPECT_EQ(list[0], 0);
    const QStringList pages = finishedText().split('\f');
    ASSERT_GE(pages.size(), 2);
    // pdftotext gives runs of blanks as one.
    EXPECT_FALSE(pages[0].simplified().contains(WinCaptionOf(a).simplified()));
    EXPECT_TRUE(pages[1].simplified().contains(WinCaptionOf(b).simplified())) << pages[1].toStdString();
}

}  // namespace
