// The print preview's pages across gestures that follow each other: prints, openings of the
// preview, closed and new windows. Every print goes to the private print system's PDF queue;
// the PDF is judged from outside (poppler renders it, PIL tells which flat-coloured picture
// shows where), not by the program's own page records.
#include "locale/locale.h"
#include "screens/preview_pages.h"
#include "screens/print_pages.h"
#include "screens/print_preview.h"
#include "screens/printer_setup.h"
#include "screens/printing.h"
#include "shell/entry_points.h"
#include "shell/file_menu.h"
#include "shell/menu_refresh.h"
#include "shell/settings_file.h"
#include "test_paths.h"
#include "screens_test_support.h"
#include "print/cups_queue.h"

#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QPageLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QPageSetupDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <map>

namespace {

using cupsq::finishedJobs;
using cupsq::newPdf;

// The flat colours of the test pictures, as the judge names them. The first five are told
// apart with frames around the pictures, the others only without.
const std::map<std::string, QRgb> kColours = {
    {"red", qRgb(230, 30, 30)},    {"green", qRgb(30, 170, 60)},   {"blue", qRgb(40, 60, 220)},
    {"yellow", qRgb(240, 220, 20)}, {"magenta", qRgb(200, 40, 200)}, {"cyan", qRgb(30, 210, 220)},
    {"orange", qRgb(245, 140, 20)}, {"purple", qRgb(120, 30, 140)},  {"navy", qRgb(20, 20, 100)},
    {"brown", qRgb(120, 70, 20)},   {"teal", qRgb(20, 110, 110)},    {"lime", qRgb(150, 230, 40)}};
using Colours = std::vector<std::string>;
const Colours kFramed = {"red", "green", "blue", "yellow", "magenta"};
constexpr double kMmPerPoint = 25.4 / 72;

// One colour on a printed sheet: its pixels and their bounding box, in points.
struct Seen {
    int count = 0;
    QRect box;
    // Shown whole: the colour fills its box (no other picture lies over part of it) and the
    // box is a picture's, not a stray edge.
    bool whole() const { return box.width() >= 40 && box.height() >= 30 && count >= 0.95 * box.width() * box.height(); }
};
using Sheet = std::map<std::string, Seen>;

struct Printed {
    int pages = 0;
    std::vector<Sheet> sheets;
    // "red on 1, green on 2" — what a failure shows.
    std::string said() const {
        std::string s = std::to_string(pages) + " page(s):";
        for (size_t k = 0; k < sheets.size(); ++k) {
            s += " [" + std::to_string(k + 1) + ":";
            for (const auto& [name, seen] : sheets[k])
                s += " " + name + (seen.whole() ? "" : "(part)") + "@" + std::to_string(seen.box.x()) + "," +
                     std::to_string(seen.box.y()) + " " + std::to_string(seen.box.width()) + "x" +
                     std::to_string(seen.box.height());
            s += "]";
        }
        return s;
    }
    // The sheets that show the colour.
    std::vector<int> sheetsWith(const std::string& colour) const {
        std::vector<int> found;
        for (size_t k = 0; k < sheets.size(); ++k)
            if (sheets[k].count(colour)) found.push_back(int(k));
        return found;
    }
};

Printed judge(const QString& pdf, const Colours& colours) {
    const QString script = testpaths::testScript(QStringLiteral("screens/print/pdf_colour_judge.py"));
    QStringList args{script, pdf};
    for (const std::string& c : colours) args << QString::fromStdString(c);
    const QString said = cupsq::run(qEnvironmentVariable("LUMIVO_PYTHON", QStringLiteral("/usr/bin/python3")), args);
    const QJsonObject doc = QJsonDocument::fromJson(said.toUtf8()).object();
    EXPECT_FALSE(doc.isEmpty()) << said.toStdString();
    Printed printed;
    printed.pages = doc.value(QStringLiteral("pages")).toInt();
    for (const QJsonValue& sheet : doc.value(QStringLiteral("sheets")).toArray()) {
        Sheet seen;
        const QJsonObject colours = sheet.toObject();
        for (auto it = colours.begin(); it != colours.end(); ++it) {
            const QJsonObject c = it.value().toObject();
            const QJsonArray b = c.value(QStringLiteral("box")).toArray();
            seen[it.key().toStdString()] = {c.value(QStringLiteral("count")).toInt(),
                                            QRect(QPoint(b[0].toInt(), b[1].toInt()), QPoint(b[2].toInt() - 1, b[3].toInt() - 1))};
        }
        printed.sheets.push_back(seen);
    }
    return printed;
}

// Each test runs in a program of its own (ctest starts one per test), whose preview has not
// opened yet.
class PreviewSequence : public cupsq::ScreensOnTheQueue {
protected:
    void SetUp() override {
        ScreensOnTheQueue::SetUp();
        PicturesPerPage = 4;
        PrintBorder = true;
        PrintTitle = false;
        PrnResetPages();
    }
    void TearDown() override {
        seam::setDialogResponder({});
        plat_locale::setLocaleForTest(nullptr);
        IniSetAppFolder(QString());
        PicturesPerPage = 4;
        ScreensOnTheQueue::TearDown();
    }

    // File > Open of a flat-coloured PNG, by default of the instrument's screen size.
    int16_t open(const std::string& colour, int width = 642, int height = 442) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(kColours.at(colour));
        const QString path = files.filePath(QString::fromStdString(colour) + QStringLiteral(".png"));
        EXPECT_TRUE(image.save(path));
        bool first = true;
        EXPECT_TRUE(FileOpenByExtension(path, first, true)) << colour;
        QApplication::processEvents();
        const int16_t w = WinActiveIndex();
        EXPECT_TRUE(WinIsPictureFile(w)) << colour;
        return w;
    }
    // File > Close of the window.
    void close(int16_t window) {
        WinSetActive(window);
        WinCloseActive();
        QApplication::processEvents();
        EXPECT_FALSE(WinIsUsed(window));
    }
    // File > Print Preview; `act` works the open dialog, which then closes with Close unless
    // `act` ended it. Page Setup, when the preview opens it, is answered by `setup`, or
    // confirmed as it stands.
    void preview(const std::function<void(FmPreview&)>& act, const std::function<void(QDialog*)>& setup = {}) {
        bool shown = false;
        seam::setDialogResponder([&](QDialog* d) {
            if (qobject_cast<QPageSetupDialog*>(d)) return setup ? setup(d) : d->accept();
            auto* form = qobject_cast<FmPreview*>(d);
            ASSERT_TRUE(form);
            shown = true;
            (void)QTest::qWaitForWindowExposed(form);
            act(*form);
            if (form->isVisible()) form->BtClose->click();
        });
        PrintSide().showPrintPreview();
        seam::setDialogResponder({});
        EXPECT_TRUE(shown) << "the preview did not open";
    }
    // Runs a print gesture; the PDF that it gives.
    static QString printedPdf(const std::function<void()>& gesture) {
        const QStringList before = finishedJobs();
        gesture();
        const QString pdf = newPdf(before, 60000);
        EXPECT_FALSE(pdf.isEmpty()) << "no PDF from the queue";
        return pdf;
    }
    // Runs a print gesture and judges the PDF that it gives.
    static Printed printing(const std::function<void()>& gesture, const Colours& colours = kFramed) {
        const QString pdf = printedPdf(gesture);
        if (pdf.isEmpty()) return {};
        Printed printed = judge(pdf, colours);
        QFile::remove(pdf);
        return printed;
    }
    // [Print] margins of that many inches on all four sides, as the settings file gives them.
    void setMargins(const char* inches) {
        IniSetAppFolder(settings.path() + QLatin1Char('/'));
        QFile f(IniFileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[Print]\r\nPage Left=%1\r\nPage Top=%1\r\nPage Right=%1\r\nPage Bottom=%1\r\n")
                    .arg(QLatin1String(inches)).toLatin1());
        f.close();
        PrnLoadSettings(IniFileName());
    }
    // The toolbar's print button: the active window alone.
    Printed toolbarPrint(int16_t window) {
        WinSetActive(window);
        return printing([] { MnToolCommand(3); });
    }
    Printed filePrintAll() { return printing(printAllChosen); }
    // Print Preview, Print, Close.
    Printed previewPrint() {
        Printed printed;
        preview([&](FmPreview& f) { printed = printing([&] { f.BtPrint->click(); }); });
        return printed;
    }

    QTemporaryDir files, settings;
};

// What the page view shows of the colours on each page, found as the judge finds them on
// paper (in view pixels).
struct Viewed {
    std::vector<Sheet> pages;
    double mmPerPixel = 0;
};

Sheet viewedPage(FmPreview& f, const Colours& colours) {
    const QImage image = f.findChild<QWidget*>(QStringLiteral("PbPreview"))->grab().toImage();
    Sheet sheet;
    for (const std::string& name : colours) {
        const QColor c(kColours.at(name));
        Seen seen;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor v(image.pixel(x, y));
                if (std::abs(v.red() - c.red()) <= 40 && std::abs(v.green() - c.green()) <= 40 &&
                    std::abs(v.blue() - c.blue()) <= 40) {
                    ++seen.count;
                    seen.box |= QRect(x, y, 1, 1);
                }
            }
        if (seen.count) sheet[name] = seen;
    }
    return sheet;
}

// Every page of the open preview, paged through with its bar.
Viewed viewedPages(FmPreview& f, const Colours& colours) {
    Viewed v;
    for (int page = 0; page <= f.VsNrPages->maximum(); ++page) {
        f.VsNrPages->setValue(page);
        QApplication::processEvents();
        v.pages.push_back(viewedPage(f, colours));
    }
    v.mmPerPixel = PrnPageSize(true) * 25.4 / f.findChild<QWidget*>(QStringLiteral("PbPreview"))->width();
    return v;
}

// Selects all of the box's text and types the new text, key by key.
void typeInto(QWidget* box, const QString& text) {
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
    QApplication::processEvents();
}

QRectF inMm(const QRect& r, double mmPer) {
    return QRectF(r.left() * mmPer, r.top() * mmPer, (r.right() + 1 - r.left()) * mmPer, (r.bottom() + 1 - r.top()) * mmPer);
}

std::string said(const QRectF& r) {
    return "(" + std::to_string(r.left()) + ", " + std::to_string(r.top()) + ")-(" + std::to_string(r.right()) + ", " +
           std::to_string(r.bottom()) + ") mm";
}

// The view shows each page as it prints: the same pictures, within `mm` of their places on paper.
void expectViewIsPaper(const Viewed& v, const Printed& p, double mm) {
    ASSERT_EQ(v.pages.size(), p.sheets.size()) << p.said();
    for (size_t k = 0; k < p.sheets.size(); ++k) {
        EXPECT_EQ(v.pages[k].size(), p.sheets[k].size()) << "page " << k << " — " << p.said();
        for (const auto& [name, printed] : p.sheets[k]) {
            const auto shown = v.pages[k].find(name);
            if (shown == v.pages[k].end()) {
                ADD_FAILURE() << name << " printed on sheet " << k + 1 << " but not shown on its page";
                continue;
            }
            const QRectF a = inMm(shown->second.box, v.mmPerPixel), b = inMm(printed.box, kMmPerPoint);
            const double off = std::max({std::abs(a.left() - b.left()), std::abs(a.top() - b.top()),
                                         std::abs(a.right() - b.right()), std::abs(a.bottom() - b.bottom())});
            EXPECT_LE(off, mm) << name << " on page " << k << ": view " << said(a) << ", paper " << said(b);
        }
    }
}

// Every colour of `shown` on exactly one sheet, whole; no colour of `gone` anywhere; and no
// two pictures of a sheet on each other.
void expectEachOnceAndWhole(const Printed& p, const std::vector<std::string>& shown,
                            const std::vector<std::string>& gone = {}) {
    for (const std::string& c : shown) {
        const std::vector<int> on = p.sheetsWith(c);
        ASSERT_EQ(on.size(), 1u) << c << " — " << p.said();
        EXPECT_TRUE(p.sheets[size_t(on[0])].at(c).whole()) << c << " is partly hidden — " << p.said();
    }
    for (const std::string& c : gone) EXPECT_TRUE(p.sheetsWith(c).empty()) << c << " — " << p.said();
    for (const Sheet& sheet : p.sheets)
        for (auto a = sheet.begin(); a != sheet.end(); ++a)
            for (auto b = std::next(a); b != sheet.end(); ++b)
                EXPECT_FALSE(a->second.box.intersects(b->second.box)) << a->first << " and " << b->first << " — " << p.said();
}

// A window printed after the preview was opened stands on the pages once, whether a print
// or an opening of the preview put it there.
TEST_F(PreviewSequence, AWindowPrintedBetweenOpeningsIsPrintedOnce) {
    const int16_t red = open("red");
    preview([](FmPreview&) {});
    Printed p = toolbarPrint(red);
    EXPECT_EQ(p.pages, 1) << p.said();
    expectEachOnceAndWhole(p, {"red"});
    p = previewPrint();
    EXPECT_EQ(p.pages, 1) << p.said();
    expectEachOnceAndWhole(p, {"red"});

    // Two more windows, printed through File > Print with all three chosen, then the preview.
    open("green");
    open("blue");
    p = filePrintAll();
    expectEachOnceAndWhole(p, {"red", "green", "blue"});
    p = previewPrint();
    expectEachOnceAndWhole(p, {"red", "green", "blue"});
    // And once more, unchanged: nothing was added or closed meanwhile.
    const int pages = p.pages;
    p = previewPrint();
    EXPECT_EQ(p.pages, pages) << p.said();
    expectEachOnceAndWhole(p, {"red", "green", "blue"});
}

// A closed window's place is free again; a new window takes a free place and hides nothing;
// the pictures that stay keep their places.
TEST_F(PreviewSequence, ANewWindowTakesAFreePlaceNotAnotherPicturesPlace) {
    const int16_t red = open("red");
    open("green");
    const int16_t blue = open("blue");
    Printed p = previewPrint();
    EXPECT_EQ(p.pages, 1) << p.said();
    expectEachOnceAndWhole(p, {"red", "green", "blue"});
    const Sheet before = p.sheets.empty() ? Sheet{} : p.sheets[0];
    close(blue);
    open("yellow");
    p = previewPrint();
    EXPECT_EQ(p.pages, 1) << p.said();
    expectEachOnceAndWhole(p, {"red", "green", "yellow"}, {"blue"});
    if (before.count("blue") && p.sheetsWith("yellow") == std::vector<int>{0}) {
        auto near = [](const QRect& a, const QRect& b) { return (a.topLeft() - b.topLeft()).manhattanLength() <= 4; };
        EXPECT_TRUE(near(p.sheets[0].at("yellow").box, before.at("blue").box)) << "yellow is not where blue was — " << p.said();
        for (const char* stays : {"red", "green"})
            EXPECT_TRUE(near(p.sheets[0].at(stays).box, before.at(stays).box)) << stays << " moved — " << p.said();
    } else {
        ADD_FAILURE() << "blue or yellow missing — " << p.said();
    }

    close(red);
    open("magenta");
    open("blue");
    p = previewPrint();
    EXPECT_EQ(p.pages, 1) << p.said();
    expectEachOnceAndWhole(p, {"green", "yellow", "magenta", "blue"}, {"red"});
}

// What the preview showed of the one red picture on its pages and what its Print printed.
struct RedShown {
    QStringList labels, afterSetup;  // the position labels at opening, and after Page Setup's OK
    QRectF view;                     // where the page view shows red, in millimetres of paper
    Printed printed;
};

// A picture that a print put on the pages gets its place in the view when the preview opens:
// the position the dialog shows is the one Page Setup then gives, the page view shows the
// picture there, and Print puts it there on paper. First in a program whose preview has not
// opened yet, then after the picture was deleted from the preview's pages and printed again.
TEST_F(PreviewSequence, APrintedPictureHasItsPlaceInTheViewWhenThePreviewOpens) {
    const QLocale metric(QLocale::German, QLocale::Germany);
    plat_locale::setLocaleForTest(&metric);
    // Toolbar Print, then Print Preview: its labels and page view, Page Setup, Print, and
    // Delete so that the picture leaves the pages again.
    auto printThenPreview = [&](int16_t red) {
        RedShown shown;
        Printed p = toolbarPrint(red);
        EXPECT_EQ(p.pages, 1) << p.said();
        expectEachOnceAndWhole(p, {"red"});
        preview([&](FmPreview& f) {
            for (QLabel* l : f.LbPosVal) shown.labels << l->text();
            const QImage image = f.findChild<QWidget*>(QStringLiteral("PbPreview"))->grab().toImage();
            QRect red;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixel(x, y) == kColours.at("red")) red |= QRect(x, y, 1, 1);
            const double mmPerPixel = PrnPageSize(true) * 25.4 / image.width();
            shown.view = QRectF(red.left() * mmPerPixel, red.top() * mmPerPixel, red.width() * mmPerPixel,
                                red.height() * mmPerPixel);
            f.BtSetup->click();
            for (QLabel* l : f.LbPosVal) shown.afterSetup << l->text();
            shown.printed = printing([&] { f.BtPrint->click(); });
            QTest::keyClick(&f, Qt::Key_Delete);
        });
        return shown;
    };
    struct Case {
        const char* margins;  // [Print] Page Left, Top, Right and Bottom, inches
        QStringList labels;
    };
    // The print lays the 642 x 442 picture out 0.83 inch from the corner, 6.61 inches wide,
    // within the minimum margins of its sheet. On a page with margins of 2 inches it is as
    // wide as they allow (4.26 inches) and keeps its aspect, as on paper. The labels read the
    // page view, whose pixels are about half a millimetre.
    const Case cases[] = {{"2", {"50.80mm", "50.80mm", "159.11mm", "125.58mm"}},
                          {"0", {"20.83mm", "20.83mm", "188.54mm", "136.20mm"}}};
    for (const Case& c : cases) {
        setMargins(c.margins);
        const int16_t red = open("red");
        for (const char* round : {"first opening", "after Delete"}) {
            SCOPED_TRACE(std::string("margins ") + c.margins + ", " + round);
            const RedShown shown = printThenPreview(red);
            EXPECT_EQ(shown.labels, c.labels);
            EXPECT_EQ(shown.afterSetup, shown.labels);
            ASSERT_EQ(shown.labels.size(), 4);
            const QRectF place(QPointF(shown.labels[0].chopped(2).toDouble(), shown.labels[1].chopped(2).toDouble()),
                               QPointF(shown.labels[2].chopped(2).toDouble(), shown.labels[3].chopped(2).toDouble()));
            // The page view shows the picture there (a view pixel is about 0.5 mm)...
            EXPECT_NEAR(shown.view.left(), place.left(), 1.5);
            EXPECT_NEAR(shown.view.top(), place.top(), 1.5);
            EXPECT_NEAR(shown.view.right(), place.right(), 1.5);
            EXPECT_NEAR(shown.view.bottom(), place.bottom(), 1.5);
            // ...and Print puts it there, in points on the sheet.
            const Printed& p = shown.printed;
            EXPECT_EQ(p.pages, 1) << p.said();
            expectEachOnceAndWhole(p, {"red"});
            ASSERT_EQ(p.sheetsWith("red").size(), 1u);
            const QRect printed = p.sheets[0].at("red").box;
            const double pt = 72 / 25.4;
            EXPECT_NEAR(printed.left(), place.left() * pt, 3) << p.said();
            EXPECT_NEAR(printed.top(), place.top() * pt, 3) << p.said();
            EXPECT_NEAR(printed.right(), place.right() * pt, 4) << p.said();
            EXPECT_NEAR(printed.bottom(), place.bottom() * pt, 4) << p.said();
        }
        close(red);
    }
}

// With no picture on any page, the preview's Print prints nothing.
TEST_F(PreviewSequence, PrintWithNoPictureOnThePagesPrintsNothing) {
    open("red");
    int lastJob = -1, marker = -1;
    bool printEnabled = true;
    Printed p;
    preview([&](FmPreview& f) {
        ASSERT_EQ(PrintPages[0].PictureCount, 1);
        QTest::keyClick(&f, Qt::Key_Delete);
        ASSERT_EQ(PrintPages[0].PictureCount, 0);
        printEnabled = f.BtPrint->isEnabled();
        lastJob = cupsq::lastJobId();
        f.BtPrint->click();
        QTest::keyClick(&f, Qt::Key_P, Qt::AltModifier);
        PrnPrint(PrintPreviewPages);  // the job itself, whatever the button
        // A job sent meanwhile would have taken the id that the marker sent after it gets.
        marker = cupsq::markerJob();
        // Insert brings the picture back, and Print prints it.
        QTest::keyClick(&f, Qt::Key_Insert);
        EXPECT_TRUE(f.BtPrint->isEnabled());
        p = printing([&] { f.BtPrint->click(); });
    });
    EXPECT_FALSE(printEnabled) << "Print stays enabled with nothing to print";
    ASSERT_GT(marker, 0) << "the marker job did not finish";
    EXPECT_EQ(marker, lastJob + 1) << "a job went to the queue";
    EXPECT_TRUE(seam::messageLog().empty());
    EXPECT_EQ(p.pages, 1) << p.said();
    expectEachOnceAndWhole(p, {"red"});
}

// The pictures as the view shows them, judged as paper is.
Printed asPrinted(const Viewed& v) { return Printed{int(v.pages.size()), v.pages}; }

// On a page with wide margins the default grid lies between them: every picture whole, none
// over another, in the view and on paper alike, with 4 on a page, re-flowed to 6, and 12
// windows re-flowed to 10.
TEST_F(PreviewSequence, TheGridLiesBetweenWideMarginsAndTheViewShowsWhatPrints) {
    setMargins("2");
    PrintBorder = false;  // frames would blend the edges of one colour into another
    const Colours six = {"red", "green", "blue", "yellow", "magenta", "cyan"};
    const Colours twelve = {"red",    "green",  "blue", "yellow", "magenta", "cyan",
                            "orange", "purple", "navy", "brown",  "teal",    "lime"};
    for (const std::string& c : six) open(c);
    struct Round {
        const char* perPage;  // typed into the box, or nothing for the box as it stands
        Colours open;         // windows opened before the preview
        const Colours& shown;
        int sheets;
    };
    const Round rounds[] = {{nullptr, {}, six, 2},
                            {"6", {}, six, 1},
                            {"10", {"orange", "purple", "navy", "brown", "teal", "lime"}, twelve, 2}};
    for (const Round& r : rounds) {
        SCOPED_TRACE(r.perPage ? std::string(r.perPage) + " on a page" : "4 on a page");
        for (const std::string& c : r.open) open(c);
        Viewed viewed;
        Printed p;
        preview([&](FmPreview& f) {
            if (r.perPage) typeInto(f.TbNrOfWindows, QString::fromLatin1(r.perPage));
            viewed = viewedPages(f, r.shown);
            p = printing([&] { f.BtPrint->click(); }, r.shown);
        });
        EXPECT_EQ(p.pages, r.sheets) << p.said();
        expectEachOnceAndWhole(p, r.shown);
        expectEachOnceAndWhole(asPrinted(viewed), r.shown);
        expectViewIsPaper(viewed, p, 1.5);
    }
}

// Page Setup inside the preview keeps a screen's picture in its shape: the position labels,
// the view and the paper agree within a millimetre.
TEST_F(PreviewSequence, PageSetupInThePreviewKeepsThePicturesShape) {
    const QLocale metric(QLocale::German, QLocale::Germany);
    plat_locale::setLocaleForTest(&metric);
    setMargins("0");  // the printer's smallest
    open("red");
    QStringList labels;
    Viewed viewed;
    Printed p;
    bool setUp = false;
    auto wideMargins = [&](QDialog* d) {
        auto* unit = d->findChild<QComboBox*>(QStringLiteral("unitCombo"));
        ASSERT_TRUE(unit);
        unit->setCurrentIndex(unit->findData(QVariant::fromValue(QPageLayout::Millimeter)));
        for (const char* side : {"leftMargin", "topMargin", "rightMargin", "bottomMargin"}) {
            auto* box = d->findChild<QDoubleSpinBox*>(QLatin1String(side));
            ASSERT_TRUE(box) << side;
            box->setValue(50.8);
        }
        setUp = true;
        d->accept();
    };
    preview([&](FmPreview& f) {
        f.BtSetup->click();
        for (QLabel* l : f.LbPosVal) labels << l->text();
        viewed = viewedPages(f, {"red"});
        p = printing([&] { f.BtPrint->click(); });
    }, wideMargins);
    ASSERT_TRUE(setUp);
    EXPECT_FLOAT_EQ(PrintPages[0].MarginLeft, 2.0f);
    ASSERT_EQ(labels.size(), 4);
    const QRectF place(QPointF(labels[0].chopped(2).toDouble(), labels[1].chopped(2).toDouble()),
                       QPointF(labels[2].chopped(2).toDouble(), labels[3].chopped(2).toDouble()));
    EXPECT_NEAR(place.left(), 50.8, 0.01);
    EXPECT_NEAR(place.width() / place.height(), 642.0 / 442, 0.02) << said(place);
    EXPECT_EQ(p.pages, 1) << p.said();
    expectEachOnceAndWhole(p, {"red"});
    expectViewIsPaper(viewed, p, 1.0);
    ASSERT_EQ(p.sheetsWith("red").size(), 1u);
    const QRectF paper = inMm(p.sheets[0].at("red").box, kMmPerPoint);
    for (auto [label, printed] : {std::pair{place.left(), paper.left()}, {place.top(), paper.top()},
                                  {place.right(), paper.right()}, {place.bottom(), paper.bottom()}})
        EXPECT_NEAR(label, printed, 1.0) << "labels " << said(place) << ", paper " << said(paper);
}

// Page Setup inside the preview with a wider top margin: the four pictures that the grid
// stacked between 2-inch margins stay apart, each whole and in its shape, in the view and on
// paper; pushed in one by one, the top picture would land on the next.
TEST_F(PreviewSequence, PageSetupWithAWiderMarginLaysNoPictureOverAnother) {
    setMargins("2");
    PrintBorder = false;  // frames would blend the edges of one colour into another
    const Colours four = {"red", "green", "blue", "yellow"};
    for (const std::string& c : four) open(c);
    bool setUp = false;
    auto widerTop = [&](QDialog* d) {
        auto* unit = d->findChild<QComboBox*>(QStringLiteral("unitCombo"));
        ASSERT_TRUE(unit);
        unit->setCurrentIndex(unit->findData(QVariant::fromValue(QPageLayout::Millimeter)));
        auto* top = d->findChild<QDoubleSpinBox*>(QStringLiteral("topMargin"));
        ASSERT_TRUE(top);
        top->setValue(80);
        setUp = true;
        d->accept();
    };
    Viewed viewed;
    Printed p;
    preview([&](FmPreview& f) {
        f.BtSetup->click();
        viewed = viewedPages(f, four);
        p = printing([&] { f.BtPrint->click(); }, four);
    }, widerTop);
    ASSERT_TRUE(setUp);
    EXPECT_NEAR(PrintPages[0].MarginTop, 80 / 25.4, 0.01);
    EXPECT_EQ(p.pages, 1) << p.said();
    expectEachOnceAndWhole(p, four);
    expectEachOnceAndWhole(asPrinted(viewed), four);
    expectViewIsPaper(viewed, p, 1.5);
    for (const Sheet& sheet : p.sheets)
        for (const auto& [name, seen] : sheet) {
            EXPECT_NEAR(double(seen.box.width()) / seen.box.height(), 642.0 / 442, 0.05) << name << " — " << p.said();
            EXPECT_GE(seen.box.top() * kMmPerPoint, 80 - 1) << name << " above the top margin — " << p.said();
        }
}

// After a print, windows opened since get a whole place on a page, or the next page; none is
// squeezed into what is left beside the pictures already there. Two pictures of this shape
// leave a strip below them, too low for a third.
TEST_F(PreviewSequence, AWindowOpenedAfterAPrintIsNotPrintedAsAThumbnail) {
    open("red", 642, 400);
    preview([](FmPreview&) {});
    open("green", 642, 400);
    open("blue", 642, 400);
    Printed p = filePrintAll();
    expectEachOnceAndWhole(p, {"red", "green", "blue"});
    p = previewPrint();
    expectEachOnceAndWhole(p, {"red", "green", "blue"});
    const double paperWidth = PrnPageSize(true) * 72;
    for (const Sheet& sheet : p.sheets)
        for (const auto& [name, seen] : sheet)
            EXPECT_GE(seen.box.width(), 0.4 * paperWidth) << name << " is a thumbnail — " << p.said();
}

// A new window that took a closed window's index gets a place of its own in its own shape,
// not the closed window's box.
TEST_F(PreviewSequence, ANewWindowInAClosedWindowsIndexKeepsItsOwnShape) {
    const int16_t red = open("red");
    open("green");
    preview([](FmPreview&) {});
    close(red);
    const int16_t yellow = open("yellow", 642, 200);
    ASSERT_EQ(yellow, red) << "the new window did not take the closed window's index";
    Viewed viewed;
    Printed p;
    preview([&](FmPreview& f) {
        viewed = viewedPages(f, kFramed);
        p = printing([&] { f.BtPrint->click(); });
    });
    expectEachOnceAndWhole(p, {"green", "yellow"}, {"red"});
    expectViewIsPaper(viewed, p, 1.5);
    ASSERT_EQ(viewed.pages.size(), 1u);
    ASSERT_TRUE(viewed.pages[0].count("yellow"));
    const QRect shown = viewed.pages[0].at("yellow").box;
    EXPECT_NEAR(double(shown.width()) / shown.height(), 642.0 / 200, 0.15)
        << "yellow shown " << shown.width() << " x " << shown.height();
}

// A job is named for what it prints: the window's title, or the program's name for several
// windows; the queue's file and the PDF's title carry it.
TEST_F(PreviewSequence, PrintJobsAreNamedForWhatTheyPrint) {
    const int16_t red = open("red");
    open("green");
    struct Case {
        const char* gesture;
        std::function<void()> print;
        QString name;
    };
    const Case cases[] = {
        {"toolbar", [&] { WinSetActive(red); MnToolCommand(3); }, WinCaptionOf(red)},
        {"File > Print of both", [] { printAllChosen(); }, QStringLiteral("Lumivo")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gesture);
        ASSERT_FALSE(c.name.isEmpty());
        const QString pdf = printedPdf(c.print);
        ASSERT_FALSE(pdf.isEmpty());
        EXPECT_EQ(cupsq::pdfTitle(pdf), c.name);
        EXPECT_TRUE(QFileInfo(pdf).fileName().startsWith(c.name.section(QLatin1Char('.'), 0, 0)))
            << QFileInfo(pdf).fileName().toStdString();
        QFile::remove(pdf);
    }
}

}  // namespace
