// The print preview's pages across gestures that follow each other: prints, openings of the
// preview, closed and new windows. Every print goes to the private print system's PDF queue;
// the PDF is judged from outside (poppler renders it, PIL tells which flat-coloured picture
// shows where), not by the program's own page records.
#include "gdi/printer.h"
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

#include <QCheckBox>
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
#include <QListWidget>
#include <QScrollBar>
#include <QPageSetupDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QDeadlineTimer>
#include <QTest>

#include <array>
#include <cctype>
#include <map>
#include <optional>
#include <tuple>

#include "child_run.h"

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
    std::vector<QSize> papers;  // each sheet's paper, in points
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

// `turned`: the sheets are landscape paper.
Printed judge(const QString& pdf, const Colours& colours, bool turned = false) {
    const QString script = testpaths::testScript(QStringLiteral("screens/print/pdf_colour_judge.py"));
    QStringList args{script};
    if (turned) args << QStringLiteral("--turned");
    args << pdf;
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
    for (const QJsonValue& size : doc.value(QStringLiteral("sizes")).toArray())
        printed.papers.emplace_back(size.toArray()[0].toInt(), size.toArray()[1].toInt());
    return printed;
}

// What the user sets in Page Setup before OK, in the dialog's own boxes: the paper by the
// start of its name in the size list (or by the key of the paper of that entry), the
// orientation, and margins in millimetres (left, top, right, bottom). An empty name, no
// orientation or a negative margin keeps what it shows.
struct PaperSetup {
    QString size = {};
    std::optional<QPageLayout::Orientation> orientation = std::nullopt;
    std::array<double, 4> marginsMm = {-1, -1, -1, -1};
    QString key = {};
};

// The paper of an entry of Page Setup's size list; an invalid one for its "Custom" entry.
QPageSize paperOf(const QComboBox& sizes, int at) {
    const QVariant data = sizes.itemData(at);
    return data.canConvert<QPageSize>() ? data.value<QPageSize>() : QPageSize();
}

// The queue's key of an entry of Page Setup's size list: an entry of a paper that the print
// system gives another size than the toolkit holds a size of its own, named as the paper.
QString keyOf(const QComboBox& sizes, int at) {
    for (const QPageSize& paper : QPrinterInfo::printerInfo(QStringLiteral("PDF")).supportedPageSizes())
        if (paper.name() == sizes.itemText(at) && sizes.itemData(at).canConvert<QPageSize>()) return paper.key();
    return paperOf(sizes, at).key();
}

void answerPageSetup(QDialog* d, const PaperSetup& s) {
    if (!s.size.isEmpty() || !s.key.isEmpty()) {
        auto* sizes = d->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
        ASSERT_TRUE(sizes);
        int at = sizes->findText(s.size, Qt::MatchStartsWith);
        if (!s.key.isEmpty()) {
            at = -1;
            for (int k = 0; k < sizes->count() && at < 0; ++k)
                if (keyOf(*sizes, k) == s.key) at = k;
        }
        QStringList names;
        for (int k = 0; k < sizes->count(); ++k) names << sizes->itemText(k);
        ASSERT_GE(at, 0) << "no paper " << (s.size + s.key).toStdString() << " among "
                         << names.join(", ").toStdString();
        sizes->setCurrentIndex(at);
    }
    if (s.orientation) {
        const bool landscape = *s.orientation == QPageLayout::Landscape;
        auto* button = d->findChild<QRadioButton*>(landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
        ASSERT_TRUE(button);
        button->click();
    }
    if (std::any_of(s.marginsMm.begin(), s.marginsMm.end(), [](double mm) { return mm >= 0; })) {
        auto* unit = d->findChild<QComboBox*>(QStringLiteral("unitCombo"));
        ASSERT_TRUE(unit);
        unit->setCurrentIndex(unit->findData(QVariant::fromValue(QPageLayout::Millimeter)));
        const char* sides[4] = {"leftMargin", "topMargin", "rightMargin", "bottomMargin"};
        for (int k = 0; k < 4; ++k) {
            if (s.marginsMm[size_t(k)] < 0) continue;
            auto* box = d->findChild<QDoubleSpinBox*>(QLatin1String(sides[k]));
            ASSERT_TRUE(box) << sides[k];
            box->setValue(s.marginsMm[size_t(k)]);
        }
    }
    d->accept();
}

struct RoadCase;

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
        // The paper that Page Setup chose goes with the printer object.
        gdi::Printer::current().select(gdi::Printer::defaultName());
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
    static Printed printing(const std::function<void()>& gesture, const Colours& colours = kFramed, bool turned = false) {
        const QString pdf = printedPdf(gesture);
        if (pdf.isEmpty()) return {};
        Printed printed = judge(pdf, colours, turned);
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
    // File > Page Setup, answered with `s`.
    static void filePageSetup(const PaperSetup& s) {
        bool shown = false;
        seam::setDialogResponder([&](QDialog* d) {
            shown = true;
            answerPageSetup(d, s);
        });
        PrintSide().pageSetup();
        seam::setDialogResponder({});
        EXPECT_TRUE(shown) << "Page Setup did not open";
    }
    // The toolbar's print button: the active window alone.
    Printed toolbarPrint(int16_t window) {
        WinSetActive(window);
        return printing([] { MnToolCommand(3); });
    }
    Printed filePrintAll() { return printing(printAllChosen); }
    // Print Preview: Print, then the Default button. Every colour printed once and whole, and
    // the added ones no smaller than the Default button's arrangement makes them.
    Printed printNoSmallerThanDefault(const Colours& colours, const Colours& added);
    // A run of the program in a child process that reads the settings of `folder` at its
    // start and writes them at Exit; true when its expectations held.
    static bool runThenExit(const QString& folder, const std::function<void()>& body) {
        return childrun::runInChild(
                   [&] {
                       IniSetAppFolder(folder);
                       PrnLoadSettings(IniFileName());
                       body();
                       PrnSaveSettings(IniFileName());  // as Exit writes the settings
                       return std::string("exited");
                   },
                   {240, 0})
            .ended;
    }
    // File > Print with the one window chosen in the selection dialog.
    static void printOneChosen(int16_t window) {
        seam::setDialogResponder([window](QDialog* d) {
            auto* list = d->findChild<QListWidget*>(QStringLiteral("LxWin"));
            auto* ok = d->findChild<QPushButton*>(QStringLiteral("BtOk"));
            ASSERT_TRUE(list && ok);
            list->clearSelection();
            bool found = false;
            for (int row = 0; row < list->count(); ++row)
                if (list->item(row)->data(Qt::UserRole).toInt() == window) {
                    list->item(row)->setSelected(true);
                    found = true;
                }
            EXPECT_TRUE(found) << "window " << window << " is not in the list";
            ok->click();
        });
        PrintSide().print(PrintChosenWindows);
        seam::setDialogResponder({});
    }
    // One sequence of the print roads (below).
    void expectOneArrangement(const RoadCase& c);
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
    auto near = [](const QRect& a, const QRect& b) { return (a.topLeft() - b.topLeft()).manhattanLength() <= 4; };
    close(blue);
    open("yellow");
    p = previewPrint();
    EXPECT_EQ(p.pages, 1) << p.said();
    expectEachOnceAndWhole(p, {"red", "green", "yellow"}, {"blue"});
    if (before.count("blue") && p.sheetsWith("yellow") == std::vector<int>{0}) {
        EXPECT_TRUE(near(p.sheets[0].at("yellow").box, before.at("blue").box)) << "yellow is not where blue was — " << p.said();
        for (const char* stays : {"red", "green"})
            EXPECT_TRUE(near(p.sheets[0].at(stays).box, before.at(stays).box)) << stays << " moved — " << p.said();
    } else {
        ADD_FAILURE() << "blue or yellow missing — " << p.said();
    }

    // The newest window takes the place that red left; none left on the page is as large as
    // the Default grid of four would make the other's, which goes to the next page.
    close(red);
    open("magenta");
    open("blue");
    p = previewPrint();
    EXPECT_EQ(p.pages, 2) << p.said();
    expectEachOnceAndWhole(p, {"green", "yellow", "magenta", "blue"}, {"red"});
    EXPECT_EQ(p.sheetsWith("magenta"), std::vector<int>{1}) << p.said();
    if (before.count("red") && p.sheetsWith("blue") == std::vector<int>{0})
        EXPECT_TRUE(near(p.sheets[0].at("blue").box, before.at("red").box)) << "blue is not where red was — " << p.said();
    else
        ADD_FAILURE() << "blue is not on the first sheet — " << p.said();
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
Printed asPrinted(const Viewed& v) { return Printed{int(v.pages.size()), v.pages, {}}; }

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
        setUp = true;
        answerPageSetup(d, {.marginsMm = {50.8, 50.8, 50.8, 50.8}});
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
        setUp = true;
        answerPageSetup(d, {.marginsMm = {-1, 80, -1, -1}});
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

// Paper of the sizes that the judge renders, in points.
const QSize kA4(595, 842), kLetter(612, 792);

// Every sheet of the print on that paper.
void expectPaper(const Printed& p, QSize points) {
    ASSERT_EQ(p.papers.size(), p.sheets.size()) << p.said();
    for (const QSize& paper : p.papers)
        EXPECT_LE((QPoint(paper.width(), paper.height()) - QPoint(points.width(), points.height())).manhattanLength(), 2)
            << paper.width() << " x " << paper.height() << " points";
}

const Colours kTwelve = {"red", "green", "blue", "yellow", "magenta", "cyan",
                         "orange", "purple", "navy", "brown", "teal", "lime"};

// Drags the lowest picture of the page that the view shows down by `pixels`, by its inside.
void dragLowestDown(FmPreview& f, const Colours& colours, int pixels) {
    const Sheet shown = viewedPage(f, colours);
    ASSERT_FALSE(shown.empty()) << "nothing on the page to drag";
    QRect lowest;
    for (const auto& [name, seen] : shown)
        if (seen.box.top() > lowest.top()) lowest = seen.box;
    QWidget* view = f.findChild<QWidget*>(QStringLiteral("PbPreview"));
    const QPoint from = lowest.center();
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    QTest::mouseMove(view, from + QPoint(0, pixels / 2));
    QTest::mouseMove(view, from + QPoint(0, pixels));
    QTest::mouseRelease(view, Qt::LeftButton, {}, from + QPoint(0, pixels));
    const Sheet after = viewedPage(f, colours);
    bool moved = false;
    for (const auto& [name, seen] : after) moved = moved || seen.box.top() > lowest.top();
    EXPECT_TRUE(moved) << "the drag moved nothing";
}

// Page Setup inside the preview that changes the paper fits every page to it as it fits page
// 0: each picture whole, none over another, on the paper chosen, and every page of the view
// as its sheet prints. Landscape, Letter, Letter turned with pictures on three pages, Page
// Setup twice, and a picture dragged on the second page before Page Setup.
TEST_F(PreviewSequence, PageSetupWithOtherPaperFitsEveryPageAsItPrints) {
    PrintBorder = false;  // frames would blend the edges of one colour into another
    using O = QPageLayout::Orientation;
    struct Case {
        const char* name;
        size_t pictures;
        std::vector<PaperSetup> setups;  // Page Setup opened once for each, in turn
        QSize paper;
        bool dragFirst = false;
    };
    const Case cases[] = {
        {"landscape", 6, {{.orientation = O::Landscape}}, kA4.transposed()},
        {"Letter", 6, {{.size = QStringLiteral("US Letter")}}, kLetter},
        {"Letter landscape, three pages", 10, {{.size = QStringLiteral("US Letter"), .orientation = O::Landscape}},
         kLetter.transposed()},
        {"landscape, then portrait again", 6, {{.orientation = O::Landscape}, {.orientation = O::Portrait}}, kA4},
        {"the second page's picture dragged, then landscape", 6, {{.orientation = O::Landscape}}, kA4.transposed(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh start: the printer's own paper, no picture on the pages, the smallest margins.
        gdi::Printer::current().select(gdi::Printer::defaultName());
        for (PrintPageType& page : PrintPages) page = PrintPageType{};
        PrnResetPages();
        const Colours shown(kTwelve.begin(), kTwelve.begin() + ptrdiff_t(c.pictures));
        std::vector<int16_t> windows;
        for (const std::string& colour : shown) windows.push_back(open(colour));
        size_t answered = 0;
        Viewed viewed;
        Printed p;
        preview(
            [&](FmPreview& f) {
                if (c.dragFirst) {
                    f.VsNrPages->setValue(1);
                    dragLowestDown(f, shown, 12);
                }
                for (size_t k = 0; k < c.setups.size(); ++k) f.BtSetup->click();
                viewed = viewedPages(f, shown);
                p = printing([&] { f.BtPrint->click(); }, shown, c.paper.width() > c.paper.height());
            },
            [&](QDialog* d) { answerPageSetup(d, c.setups[answered++ % c.setups.size()]); });
        EXPECT_EQ(answered, c.setups.size());
        EXPECT_EQ(size_t(p.pages), (c.pictures + 3) / 4) << p.said();
        expectPaper(p, c.paper);
        expectEachOnceAndWhole(p, shown);
        expectEachOnceAndWhole(asPrinted(viewed), shown);
        expectViewIsPaper(viewed, p, 1.0);
        std::cout << c.name << ": " << p.said() << "\n";
        for (int16_t w : windows) close(w);
    }
}

// What the Page Setup dialog shows as it opens, read in millimetres: the paper in its size
// list and in its size boxes, the orientation and the margins (left, top, right, bottom).
struct PageSetupShown {
    QString paper;
    QSizeF sizeMm;
    bool landscape = false;
    std::array<double, 4> marginsMm = {};
};

PageSetupShown pageSetupShown(QDialog* d) {
    PageSetupShown shown;
    auto* unit = d->findChild<QComboBox*>(QStringLiteral("unitCombo"));
    auto* sizes = d->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
    auto* width = d->findChild<QDoubleSpinBox*>(QStringLiteral("pageWidth"));
    auto* height = d->findChild<QDoubleSpinBox*>(QStringLiteral("pageHeight"));
    auto* landscape = d->findChild<QRadioButton*>(QStringLiteral("landscape"));
    if (!unit || !sizes || !width || !height || !landscape) {
        ADD_FAILURE() << "Page Setup lacks its boxes";
        return shown;
    }
    unit->setCurrentIndex(unit->findData(QVariant::fromValue(QPageLayout::Millimeter)));
    shown.paper = sizes->currentText();
    shown.sizeMm = QSizeF(width->value(), height->value());
    shown.landscape = landscape->isChecked();
    const char* sides[4] = {"leftMargin", "topMargin", "rightMargin", "bottomMargin"};
    for (size_t k = 0; k < 4; ++k)
        if (auto* box = d->findChild<QDoubleSpinBox*>(QLatin1String(sides[k]))) shown.marginsMm[k] = box->value();
    return shown;
}

// What the dialog should show: the paper by the start of its name, its size in millimetres
// as it lies, the orientation and the margins in millimetres (negative: not checked).
void expectShown(const PageSetupShown& shown, const char* paper, QSizeF mm, bool landscape,
                 std::array<double, 4> marginsMm = {-1, -1, -1, -1}) {
    EXPECT_TRUE(shown.paper.startsWith(QLatin1String(paper))) << "shows " << shown.paper.toStdString();
    EXPECT_NEAR(shown.sizeMm.width(), mm.width(), 0.5) << shown.paper.toStdString();
    EXPECT_NEAR(shown.sizeMm.height(), mm.height(), 0.5) << shown.paper.toStdString();
    EXPECT_EQ(shown.landscape, landscape);
    for (size_t k = 0; k < 4; ++k)
        if (marginsMm[k] >= 0) {
            EXPECT_NEAR(shown.marginsMm[k], marginsMm[k], 0.05) << "margin " << k;
        }
}

// Page Setup opens on the paper, orientation and margins in force, from the File menu and
// from the preview: after Letter, a change of the orientation alone or of the margins alone
// keeps Letter, and every print is on the paper chosen, the preview's view as its sheet.
TEST_F(PreviewSequence, PageSetupOpensOnThePaperAndMarginsInForce) {
    const QLocale metric(QLocale::German, QLocale::Germany);  // the dialog works in millimetres
    plat_locale::setLocaleForTest(&metric);
    PrintBorder = false;  // frames would blend the edges of one colour into another
    const int16_t red = open("red");
    open("green");
    const Colours two = {"red", "green"};
    const QSizeF letterMm(215.9, 279.4);
    using O = QPageLayout::Orientation;
    // File > Page Setup: what it shows, then the user's change and OK.
    auto fileSetup = [](PageSetupShown& shown, const PaperSetup& change) {
        bool opened = false;
        seam::setDialogResponder([&](QDialog* d) {
            opened = true;
            shown = pageSetupShown(d);
            answerPageSetup(d, change);
        });
        PrintSide().pageSetup();
        seam::setDialogResponder({});
        EXPECT_TRUE(opened) << "Page Setup did not open";
    };
    PageSetupShown shown;
    {
        SCOPED_TRACE("Letter");
        fileSetup(shown, {.size = QStringLiteral("US Letter")});
        expectShown(shown, "A4", {210, 297}, false);
        const Printed p = toolbarPrint(red);
        expectPaper(p, kLetter);
        expectEachOnceAndWhole(p, {"red"});
    }
    {
        SCOPED_TRACE("then the orientation alone");
        fileSetup(shown, {.orientation = O::Landscape});
        expectShown(shown, "US Letter", letterMm, false);
        const Printed p = printing(printAllChosen, two, true);
        expectPaper(p, kLetter.transposed());
        expectEachOnceAndWhole(p, two);
    }
    {
        SCOPED_TRACE("then the margins alone");
        fileSetup(shown, {.marginsMm = {30, 25, 20, 15}});
        expectShown(shown, "US Letter", letterMm.transposed(), true);
        EXPECT_NEAR(PrintPages[0].MarginLeft * 25.4, 30, 0.05);
        const Printed p = printing([&] { WinSetActive(red); MnToolCommand(3); }, {"red"}, true);
        expectPaper(p, kLetter.transposed());
        expectEachOnceAndWhole(p, {"red"});
    }
    {
        SCOPED_TRACE("the preview's Page Setup, confirmed as it stands, then portrait alone");
        std::vector<PageSetupShown> fromPreview;
        Viewed viewed;
        Printed p;
        preview(
            [&](FmPreview& f) {
                f.BtSetup->click();
                viewed = viewedPages(f, two);
                p = printing([&] { f.BtPrint->click(); }, two, true);
                f.BtSetup->click();
            },
            [&](QDialog* d) {
                fromPreview.push_back(pageSetupShown(d));
                answerPageSetup(d, fromPreview.size() == 1 ? PaperSetup{} : PaperSetup{.orientation = O::Portrait});
            });
        ASSERT_EQ(fromPreview.size(), 2u);
        expectShown(fromPreview[0], "US Letter", letterMm.transposed(), true, {30, 25, 20, 15});
        expectShown(fromPreview[1], "US Letter", letterMm.transposed(), true, {30, 25, 20, 15});
        expectPaper(p, kLetter.transposed());
        expectEachOnceAndWhole(p, two);
        expectViewIsPaper(viewed, p, 1.0);
    }
    {
        SCOPED_TRACE("File > Page Setup after the preview's portrait");
        fileSetup(shown, {});
        expectShown(shown, "US Letter", letterMm, false, {30, 25, 20, 15});
        Viewed viewed;
        Printed p;
        preview([&](FmPreview& f) {
            viewed = viewedPages(f, two);
            p = printing([&] { f.BtPrint->click(); }, two);
        });
        expectPaper(p, kLetter);
        expectEachOnceAndWhole(p, two);
        expectViewIsPaper(viewed, p, 1.0);
    }
}

// Return in "Screens per page" applies the number typed there and prints nothing; Return on a
// check box prints nothing either. Print takes its button: Return prints once it has the focus.
TEST_F(PreviewSequence, ReturnInScreensPerPageAppliesTheNumberAndPrintsNothing) {
    PrintBorder = false;  // frames would blend the edges of one colour into another
    const Colours three = {"red", "green", "blue"};
    for (const std::string& c : three) open(c);
    int lastJob = -1, marker = -1;
    int16_t perPage = 0;
    int pagesShown = -1;
    bool stayedOpen = false;
    Printed p;
    preview([&](FmPreview& f) {
        lastJob = cupsq::lastJobId();
        f.TbNrOfWindows->setFocus();
        typeInto(f.TbNrOfWindows, QStringLiteral("1"));
        QTest::keyClick(f.TbNrOfWindows, Qt::Key_Return);
        QTest::keyClick(f.TbNrOfWindows, Qt::Key_Enter, Qt::KeypadModifier);
        f.ChTitle->setFocus();
        QTest::keyClick(f.ChTitle, Qt::Key_Return);
        perPage = PicturesPerPage;
        pagesShown = f.VsNrPages->maximum() + 1;
        stayedOpen = f.isVisible();
        // A job sent meanwhile would have taken the id that the marker sent after it gets.
        marker = cupsq::markerJob();
        // Print's own key prints: the mnemonic clicks the button once the event loop runs.
        bool clicked = false;
        QObject::connect(f.BtPrint, &QAbstractButton::clicked, [&] { clicked = true; });
        p = printing([&] {
            f.activateWindow();
            QTest::keyClick(f.windowHandle(), Qt::Key_P, Qt::AltModifier);
            for (QDeadlineTimer d(10000); !clicked && !d.hasExpired();) QTest::qWait(10);
        }, three);
        EXPECT_TRUE(clicked) << "Alt+P did not click Print";
    });
    ASSERT_GT(marker, 0) << "the marker job did not finish";
    EXPECT_EQ(marker, lastJob + 1) << "Return sent a job to the queue";
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(perPage, 1);
    EXPECT_EQ(pagesShown, 3);
    EXPECT_EQ(p.pages, 3) << p.said();
    expectEachOnceAndWhole(p, three);
}

// Margins set through File > Page Setup after the preview arranged the page fit the page's
// arrangement as one block when the preview opens again, as Page Setup inside the preview
// does: each picture whole, inside the new margins and none over another, in the view and on
// paper. Wider margins, other margins once more, then landscape by the same road.
TEST_F(PreviewSequence, FilePageSetupFitsThePagesArrangementAsOneBlock) {
    setMargins("0");  // the printer's smallest
    PrintBorder = false;  // frames would blend the edges of one colour into another
    const Colours four = {"red", "green", "blue", "yellow"};
    for (const std::string& c : four) open(c);
    preview([](FmPreview&) {});
    using O = QPageLayout::Orientation;
    struct Round {
        const char* name;
        PaperSetup setup;
        QSize paper;
    };
    const Round rounds[] = {
        {"left 60, top 10, right 5, bottom 40 mm", {.marginsMm = {60, 10, 5, 40}}, kA4},
        {"then left 10, top 50, right 40, bottom 10 mm", {.marginsMm = {10, 50, 40, 10}}, kA4},
        {"then landscape", {.orientation = O::Landscape}, kA4.transposed()},
    };
    for (const Round& r : rounds) {
        SCOPED_TRACE(r.name);
        filePageSetup(r.setup);
        const PrintPageType& page = PrintPages[0];
        for (int k = 0; k < 4; ++k) {
            const float margins[4] = {page.MarginLeft, page.MarginTop, page.MarginRight, page.MarginBottom};
            if (r.setup.marginsMm[size_t(k)] >= 0) {
                EXPECT_NEAR(margins[k] * 25.4, r.setup.marginsMm[size_t(k)], 0.05) << k;
            }
        }
        const QRectF content(QPointF(page.MarginLeft * 25.4, page.MarginTop * 25.4),
                             QPointF(r.paper.width() * kMmPerPoint - page.MarginRight * 25.4,
                                     r.paper.height() * kMmPerPoint - page.MarginBottom * 25.4));
        Viewed viewed;
        Printed p;
        preview([&](FmPreview& f) {
            viewed = viewedPages(f, four);
            p = printing([&] { f.BtPrint->click(); }, four, r.paper.width() > r.paper.height());
        });
        EXPECT_EQ(p.pages, 1) << p.said();
        expectPaper(p, r.paper);
        expectEachOnceAndWhole(p, four);
        expectEachOnceAndWhole(asPrinted(viewed), four);
        expectViewIsPaper(viewed, p, 1.0);
        for (const Sheet& sheet : p.sheets)
            for (const auto& [name, seen] : sheet) {
                const QRectF printed = inMm(seen.box, kMmPerPoint);
                EXPECT_TRUE(content.adjusted(-1, -1, 1, 1).contains(printed))
                    << name << " at " << said(printed) << " outside the margins " << said(content);
            }
    }
}

// A picture's size on paper measured against the Default button's arrangement of its page,
// which the view shows after the print: no smaller, within the judges' millimetre.
void expectNoSmallerThanDefault(const Printed& p, const Viewed& grid, const Colours& added) {
    for (const std::string& c : added) {
        const std::vector<int> on = p.sheetsWith(c);
        ASSERT_EQ(on.size(), 1u) << c << " — " << p.said();
        const size_t k = size_t(on[0]);
        ASSERT_LT(k, grid.pages.size());
        ASSERT_TRUE(grid.pages[k].count(c)) << c << " left its page";
        const QRectF printed = inMm(p.sheets[k].at(c).box, kMmPerPoint);
        const QRectF dflt = inMm(grid.pages[k].at(c).box, grid.mmPerPixel);
        EXPECT_GE(printed.width(), dflt.width() - 1.5) << c << " printed " << said(printed) << ", Default " << said(dflt);
        EXPECT_GE(printed.height(), dflt.height() - 1.5) << c << " printed " << said(printed) << ", Default " << said(dflt);
    }
}

Printed PreviewSequence::printNoSmallerThanDefault(const Colours& colours, const Colours& added) {
    Printed p;
    Viewed grid;
    preview([&](FmPreview& f) {
        p = printing([&] { f.BtPrint->click(); }, colours);
        f.BtDflt->click();
        grid = viewedPages(f, colours);
    });
    expectEachOnceAndWhole(p, colours);
    expectNoSmallerThanDefault(p, grid, added);
    return p;
}

// A window opened after a print gets no smaller place than the Default button would give it
// on its page, or the next page; the three pictures already arranged stay as they were.
TEST_F(PreviewSequence, ANewWindowPrintsNoSmallerThanItsPagesDefaultGrid) {
    PrintBorder = false;  // frames would blend the edges of one colour into another
    open("red");
    open("green");
    const int16_t blue = open("blue");
    const Printed arranged = previewPrint();
    expectEachOnceAndWhole(arranged, {"red", "green", "blue"});
    toolbarPrint(blue);
    open("yellow", 200, 600);
    open("magenta", 900, 200);
    open("cyan");
    const Printed p = printNoSmallerThanDefault({"red", "green", "blue", "yellow", "magenta", "cyan"},
                                                {"yellow", "magenta", "cyan"});
    ASSERT_EQ(arranged.sheets.size(), 1u) << arranged.said();
    ASSERT_FALSE(p.sheets.empty());
    for (const char* stays : {"red", "green", "blue"}) {
        EXPECT_EQ(p.sheets[0].count(stays) ? p.sheets[0].at(stays).box : QRect(), arranged.sheets[0].at(stays).box)
            << stays << " moved — " << p.said();
    }
}

// The same after a restart: the arrangement that Exit kept in the settings gives the page's
// first picture its place, and the windows opened in the new run get whole places.
TEST_F(PreviewSequence, ANewWindowAfterARestartPrintsNoSmallerThanItsPagesDefaultGrid) {
    const QString folder = childrun::sharedFolder(settings.path()) + QLatin1Char('/');
    const childrun::Limits limits{180, 0};
    // The first run: A on the preview's page, Close, Exit.
    ASSERT_TRUE(runThenExit(folder, [&] {
        open("red");
        preview([](FmPreview&) {});
    }));
    // The next run: A, B and C; File > Print of all; Print Preview, Print, Default.
    const childrun::Outcome next = childrun::runInChild(
        [&] {
            IniSetAppFolder(folder);
            PrnLoadSettings(IniFileName());
            PrintBorder = false;  // frames would blend the edges of one colour into another
            open("red");
            open("green");
            open("blue");
            const Colours three = {"red", "green", "blue"};
            expectEachOnceAndWhole(filePrintAll(), three);
            return printNoSmallerThanDefault(three, {"green", "blue"}).said();
        },
        limits);
    EXPECT_TRUE(next.ended) << next.answer;
    std::cout << "after the restart: " << next.answer << "\n";
}


// The paper's area inside Page Setup's margins (page 0's), in millimetres of a sheet of that
// many points.
QRectF contentMm(QSize paper) {
    const PrintPageType& page = PrintPages[0];
    return QRectF(QPointF(page.MarginLeft * 25.4, page.MarginTop * 25.4),
                  QPointF(paper.width() * kMmPerPoint - page.MarginRight * 25.4,
                          paper.height() * kMmPerPoint - page.MarginBottom * 25.4));
}

// Every picture on every sheet inside Page Setup's margins, within the judges' millimetre.
void expectInsideTheMargins(const Printed& p) {
    ASSERT_EQ(p.papers.size(), p.sheets.size()) << p.said();
    for (size_t k = 0; k < p.sheets.size(); ++k) {
        const QRectF content = contentMm(p.papers[k]);
        for (const auto& [name, seen] : p.sheets[k]) {
            const QRectF printed = inMm(seen.box, kMmPerPoint);
            EXPECT_TRUE(content.adjusted(-1, -1, 1, 1).contains(printed))
                << name << " on sheet " << k + 1 << " at " << said(printed) << " outside the margins " << said(content);
        }
    }
}

// Two prints of the same pictures on the same sheets at the same places, within 2 points.
void expectSamePrint(const Printed& a, const Printed& b, const char* what) {
    ASSERT_EQ(a.sheets.size(), b.sheets.size()) << what << ": " << a.said() << " against " << b.said();
    for (size_t k = 0; k < a.sheets.size(); ++k) {
        EXPECT_EQ(a.sheets[k].size(), b.sheets[k].size()) << what << ": " << a.said() << " against " << b.said();
        for (const auto& [name, seen] : a.sheets[k]) {
            const auto other = b.sheets[k].find(name);
            if (other == b.sheets[k].end()) {
                ADD_FAILURE() << what << ": " << name << " not on sheet " << k + 1 << " of " << b.said();
                continue;
            }
            const QRect d(seen.box.topLeft() - other->second.box.topLeft(), seen.box.size() - other->second.box.size());
            EXPECT_LE(std::max({std::abs(d.x()), std::abs(d.y()), std::abs(d.width()), std::abs(d.height())}), 2)
                << what << ": " << name << " — " << a.said() << " against " << b.said();
        }
    }
}

// Every printed picture in the shape of its window's picture.
void expectShapes(const Printed& p, const std::map<std::string, QSize>& shapes) {
    for (const Sheet& sheet : p.sheets)
        for (const auto& [name, seen] : sheet) {
            const QSize s = shapes.at(name);
            const double printed = double(seen.box.width()) / seen.box.height(), own = double(s.width()) / s.height();
            EXPECT_NEAR(printed / own, 1.0, 0.06) << name << " printed " << seen.box.width() << " x " << seen.box.height()
                                                   << " points, its picture " << s.width() << " x " << s.height();
        }
}

// The windows of a sequence: the first n colours, all of the instrument's screen size or in
// mixed shapes (screen, tall, wide in turn).
std::map<std::string, QSize> shapesOf(size_t n, bool mixed) {
    const QSize kinds[3] = {{642, 442}, {200, 600}, {900, 200}};
    std::map<std::string, QSize> shapes;
    for (size_t k = 0; k < n; ++k) shapes[kTwelve[k]] = mixed ? kinds[k % 3] : kinds[0];
    return shapes;
}

// One sequence of the print roads: windows, File > Page Setup, a preview closed with Close,
// File > Page Setup again; then File > Print of all, the toolbar print, the preview's Print
// and File > Print of all once more.
struct RoadCase {
    const char* name;
    size_t windows;
    bool mixed = false;
    std::optional<PaperSetup> before = std::nullopt;  // File > Page Setup before any preview
    bool previewFirst = false;  // Print Preview, Close
    bool dragOnPage2 = false;   // in that preview, the lowest picture of page 2 dragged down
    std::optional<PaperSetup> after = std::nullopt;   // File > Page Setup after that preview
    QSize paper = kA4;
};

// The roads print one arrangement, the preview's: each picture once, whole, in its shape,
// none over another, inside Page Setup's margins on every sheet; File > Print of all before
// and after the preview and the preview's Print alike, the view as the paper; the toolbar
// the active window alone, on a sheet of its own. What printed goes to the output for the
// closing note.
void PreviewSequence::expectOneArrangement(const RoadCase& c) {
    SCOPED_TRACE(c.name);
    // A fresh start: the printer's own paper, no picture on the pages, the smallest margins.
    gdi::Printer::current().select(gdi::Printer::defaultName());
    for (PrintPageType& page : PrintPages) page = PrintPageType{};
    PrnResetPages();
    const std::map<std::string, QSize> shapes = shapesOf(c.windows, c.mixed);
    const Colours shown(kTwelve.begin(), kTwelve.begin() + ptrdiff_t(c.windows));
    std::vector<int16_t> windows;
    for (const std::string& colour : shown) windows.push_back(open(colour, shapes.at(colour).width(), shapes.at(colour).height()));
    if (c.before) filePageSetup(*c.before);
    if (c.previewFirst)
        preview([&](FmPreview& f) {
            if (c.dragOnPage2) {
                f.VsNrPages->setValue(1);
                QApplication::processEvents();
                dragLowestDown(f, shown, 12);
            }
        });
    if (c.after) filePageSetup(*c.after);
    const bool turned = c.paper.width() > c.paper.height();
    const Printed all = printing(printAllChosen, shown, turned);
    WinSetActive(windows.front());
    const Printed toolbar = printing([] { MnToolCommand(3); }, shown, turned);
    const size_t chosen = windows.size() > 1 ? 1 : 0;
    const Printed one = printing([&] { printOneChosen(windows[chosen]); }, shown, turned);
    Viewed viewed;
    Printed previewed;
    preview([&](FmPreview& f) {
        viewed = viewedPages(f, shown);
        previewed = printing([&] { f.BtPrint->click(); }, shown, turned);
    });
    const Printed again = printing(printAllChosen, shown, turned);
    for (const auto& [road, p] : {std::pair{"File > Print all", &all}, {"the preview's Print", &previewed},
                                  {"File > Print all after the preview", &again}}) {
        SCOPED_TRACE(road);
        expectPaper(*p, c.paper);
        expectEachOnceAndWhole(*p, shown);
        expectInsideTheMargins(*p);
        expectShapes(*p, shapes);
    }
    expectSamePrint(all, previewed, "File > Print all against the preview's Print");
    expectSamePrint(again, previewed, "File > Print all after the preview against its Print");
    expectViewIsPaper(viewed, previewed, 1.5);
    if (c.dragOnPage2 && previewed.sheets.size() == 2 && previewed.sheets[1].size() == 2) {
        // Page 2's arrangement, two pictures one above the other, stays whatever the paper.
        const QRect one = previewed.sheets[1].begin()->second.box, other = std::next(previewed.sheets[1].begin())->second.box;
        EXPECT_LE(std::abs(one.left() - other.left()), 3) << previewed.said();
        EXPECT_FALSE(one.top() < other.bottom() && other.top() < one.bottom()) << previewed.said();
    } else if (c.dragOnPage2) {
        ADD_FAILURE() << "page 2 does not hold its two pictures — " << previewed.said();
    }
    for (const auto& [road, p, colour] : {std::tuple{"the toolbar", &toolbar, shown.front()},
                                          {"File > Print of one", &one, shown[chosen]}}) {
        SCOPED_TRACE(road);
        EXPECT_EQ(p->pages, 1) << p->said();
        Colours others = shown;
        others.erase(std::find(others.begin(), others.end(), colour));
        expectEachOnceAndWhole(*p, {colour}, others);
        expectInsideTheMargins(*p);
        expectShapes(*p, shapes);
        // After a preview the picture prints where the preview put it.
        const std::vector<int> on = previewed.sheetsWith(colour);
        if (c.previewFirst && on.size() == 1 && p->sheetsWith(colour) == std::vector<int>{0}) {
            const QRect a = p->sheets[0].at(colour).box, b = previewed.sheets[size_t(on[0])].at(colour).box;
            EXPECT_LE((a.topLeft() - b.topLeft()).manhattanLength() + (a.bottomRight() - b.bottomRight()).manhattanLength(), 4)
                << colour << ": " << p->said() << " against the preview's " << previewed.said();
        }
    }
    std::cout << c.name << "\n  File > Print all: " << all.said() << "\n  toolbar: " << toolbar.said()
              << "\n  File > Print of " << shown[chosen] << ": " << one.said()
              << "\n  preview's Print: " << previewed.said() << "\n  File > Print all again: " << again.said() << "\n";
    for (int16_t w : windows) close(w);
}

// Each road case a test of its own, named for the case.
class PreviewRoads : public PreviewSequence, public ::testing::WithParamInterface<RoadCase> {};

std::string roadName(const ::testing::TestParamInfo<RoadCase>& info) {
    std::string name;
    for (const char* c = info.param.name; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
}

TEST_P(PreviewRoads, PrintOneArrangement) {
    PrintBorder = false;  // frames would blend the edges of one colour into another
    expectOneArrangement(GetParam());
}

using O = QPageLayout::Orientation;

// After a preview, File > Print prints the preview's pages, not the windows piled below one
// another; and six pictures arranged on two pages, then other paper through File > Page
// Setup: the menu print fits the arrangement as the preview does, page 2's arrangement (two
// pictures one above the other, the lower one dragged) stays, and no picture prints as a strip.
INSTANTIATE_TEST_SUITE_P(
    FilePrintAfterAPreviewPrintsThePreviewsArrangement, PreviewRoads,
    ::testing::Values(
        RoadCase{.name = "three pictures, after a preview", .windows = 3, .previewFirst = true},
        RoadCase{.name = "one picture, after a preview", .windows = 1, .previewFirst = true},
        RoadCase{.name = "seven of mixed shapes, after a preview", .windows = 7, .mixed = true, .previewFirst = true},
        RoadCase{.name = "six pictures on two pages, then Letter landscape",
                 .windows = 6,
                 .previewFirst = true,
                 .dragOnPage2 = true,
                 .after = PaperSetup{.size = QStringLiteral("US Letter"), .orientation = O::Landscape},
                 .paper = kLetter.transposed()},
        RoadCase{.name = "six pictures on two pages, then margins of 25 mm",
                 .windows = 6,
                 .previewFirst = true,
                 .dragOnPage2 = true,
                 .after = PaperSetup{.marginsMm = {25, 25, 25, 25}}}),
    roadName);

// Page Setup's margins hold on every sheet of every road and on every page of the preview,
// the grid of pages 2 and 3 included; on smaller paper too.
INSTANTIATE_TEST_SUITE_P(
    PageSetupsMarginsHoldOnEverySheetOfEveryRoad, PreviewRoads,
    ::testing::Values(
        RoadCase{.name = "30 mm on every side, six pictures", .windows = 6, .before = PaperSetup{.marginsMm = {30, 30, 30, 30}}},
        RoadCase{.name = "A5 landscape with 10 mm margins, six pictures",
                 .windows = 6,
                 .before = PaperSetup{.size = QStringLiteral("A5"), .orientation = O::Landscape, .marginsMm = {10, 10, 10, 10}},
                 .paper = QSize(595, 420)},
        RoadCase{.name = "40, 30, 10, 20 mm, twelve of mixed shapes on three pages",
                 .windows = 12,
                 .mixed = true,
                 .before = PaperSetup{.marginsMm = {40, 30, 10, 20}}},
        RoadCase{.name = "landscape with 30 mm, then a preview",
                 .windows = 5,
                 .before = PaperSetup{.orientation = O::Landscape, .marginsMm = {30, 30, 30, 30}},
                 .previewFirst = true,
                 .paper = kA4.transposed()}),
    roadName);

// Exit keeps Page Setup's margins and the first page's arrangement, whichever page the
// preview was left on; the next run prints other windows into them without piles or
// thumbnails, the same on every road.
TEST_F(PreviewSequence, AfterARestartEveryRoadPrintsIntoTheKeptMarginsAndArrangement) {
    PrintBorder = false;  // frames would blend the edges of one colour into another
    struct Case {
        const char* name;
        std::optional<PaperSetup> setup;  // File > Page Setup in the first run
        size_t first;                     // windows of the first run
        int page;                         // the preview's page shown at Close
        std::array<double, 4> marginsMm;  // Page Setup's margins in the next run; -1: the printer's smallest
    };
    const Case cases[] = {
        {"three pictures, preview, Close", std::nullopt, 3, 0, {-1, -1, -1, -1}},
        {"40, 30, 10, 20 mm, six pictures, preview left on page 2",
         PaperSetup{.marginsMm = {40, 30, 10, 20}}, 6, 1, {40, 30, 10, 20}},
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        const QString folder = childrun::sharedFolder(settings.path()) + QStringLiteral("/run%1/").arg(k);
        QDir().mkpath(folder);
        const childrun::Limits limits{240, 0};
        ASSERT_TRUE(runThenExit(folder, [&] {
            if (c.setup) filePageSetup(*c.setup);
            for (size_t w = 0; w < c.first; ++w) open(kTwelve[w]);
            preview([&](FmPreview& f) {
                f.VsNrPages->setValue(c.page);
                QApplication::processEvents();
                EXPECT_EQ(CurrentPage, c.page);
            });
        }));
        const childrun::Outcome next = childrun::runInChild(
            [&] {
                IniSetAppFolder(folder);
                PrnLoadSettings(IniFileName());
                const float margins[4] = {PrintPages[0].MarginLeft, PrintPages[0].MarginTop, PrintPages[0].MarginRight,
                                          PrintPages[0].MarginBottom};
                for (int side = 0; side < 4; ++side)
                    if (c.marginsMm[size_t(side)] >= 0) {
                        EXPECT_NEAR(margins[side] * 25.4, c.marginsMm[size_t(side)], 0.05) << side;
                    }
                // Other windows than the first run's, in the first run's number.
                const Colours shown(kTwelve.end() - ptrdiff_t(c.first), kTwelve.end());
                std::vector<int16_t> windows;
                for (const std::string& colour : shown) windows.push_back(open(colour));
                const Printed all = printing(printAllChosen, shown);
                expectEachOnceAndWhole(all, shown);
                expectInsideTheMargins(all);
                WinSetActive(windows.front());
                const Printed toolbar = printing([] { MnToolCommand(3); }, shown);
                expectEachOnceAndWhole(toolbar, {shown.front()}, Colours(shown.begin() + 1, shown.end()));
                expectInsideTheMargins(toolbar);
                const Printed previewed = printNoSmallerThanDefault(shown, shown);
                expectInsideTheMargins(previewed);
                expectSamePrint(all, previewed, "File > Print all against the preview's Print");
                return "File > Print all: " + all.said() + "\n  toolbar: " + toolbar.said() + "\n  preview's Print: " +
                       previewed.said();
            },
            limits);
        EXPECT_TRUE(next.ended) << next.answer;
        std::cout << c.name << ", after a restart:\n  " << next.answer << "\n";
    }
}

// The paper that Page Setup shows as it opens, by its key, and its orientation.
struct PaperShown {
    QString key;
    bool landscape = false;
};

PaperShown paperShown(QDialog* d) {
    auto* sizes = d->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
    auto* landscape = d->findChild<QRadioButton*>(QStringLiteral("landscape"));
    if (!sizes || !landscape) {
        ADD_FAILURE() << "Page Setup lacks its boxes";
        return {};
    }
    return {keyOf(*sizes, sizes->currentIndex()), landscape->isChecked()};
}

// A paper of the queue in one orientation.
struct PaperChoice {
    QPageSize paper;
    bool landscape = false;
    std::string said() const { return paper.name().toStdString() + (landscape ? " landscape" : " portrait"); }
    QPageLayout::Orientation orientation() const { return landscape ? QPageLayout::Landscape : QPageLayout::Portrait; }
    // The sheet in points as it lies: the size of the queue's PPD file where the toolkit knows
    // the key as another paper (beyond the rounding of whole points), else the toolkit's.
    QSize points() const {
        const QSize ppd = cupsq::ppdPaperPoints(paper.key());
        const QSizeF toolkit = paper.size(QPageSize::Point);
        const bool other = ppd.isValid() && (std::abs(ppd.width() - toolkit.width()) > 1.5 ||
                                             std::abs(ppd.height() - toolkit.height()) > 1.5);
        const QSize size = other ? ppd : paper.sizePoints();
        return landscape ? size.transposed() : size;
    }
};

// The preview's page in the shape of a sheet of that many points, to the pixel its rounding
// leaves.
bool inShape(QSize view, QSize sheet) {
    return std::abs(view.width() * sheet.height() - view.height() * sheet.width()) <= sheet.width() + sheet.height();
}

// What differs between the paper in force and `c` ("" when nothing).
std::string paperInForceDiffers(const PaperChoice& c) {
    const gdi::Printer& printer = gdi::Printer::current();
    const QString key = printer.paperKey();
    if (key == c.paper.key() && printer.orientation() == (c.landscape ? 2 : 1)) return "";
    return c.said() + ": in force " + key.toStdString() + (printer.orientation() == 2 ? " landscape" : " portrait");
}

// Every paper the queue offers, chosen in File > Page Setup and then in the preview's Page
// Setup, each time in the other orientation, is the paper in force, and Page Setup opens on it
// next time, on either road; the preview's page takes its shape. Most of them have no paper
// code of their own (ANSI C, B5 (ISO), 8x10, A0, Arch A, RA and SRA, ...), some share their
// size with another (ANSI A and US Letter, C5 and Envelope C5, 11x17, ANSI B and Tabloid).
TEST_F(PreviewSequence, EveryPaperChosenInPageSetupIsThePaperInForceAndShownAgain) {
    const QList<QPageSize> papers = QPrinterInfo::printerInfo(QStringLiteral("PDF")).supportedPageSizes();
    ASSERT_GE(papers.size(), 60);
    open("red");
    std::vector<PaperChoice> choices;
    // Each opening of Page Setup records what it shows and takes the next choice; the one after
    // the last is cancelled.
    std::vector<PaperShown> shown;
    size_t next = 0;
    auto answer = [&](QDialog* d) {
        shown.push_back(paperShown(d));
        if (next == choices.size()) return d->reject();
        const PaperChoice& c = choices[next++];
        answerPageSetup(d, {.orientation = c.orientation(), .key = c.paper.key()});
    };
    std::string wrong;
    PaperChoice before{QPageSize(QPageSize::A4), false};  // the queue's own paper
    for (const bool inPreview : {false, true}) {
        const char* road = inPreview ? "the preview's Page Setup" : "File > Page Setup";
        choices.clear();
        for (qsizetype k = 0; k < papers.size(); ++k) choices.push_back({papers[k], (k % 2 == 1) != inPreview});
        shown.clear();
        next = 0;
        // Opening k: the paper in force and the preview's page after it.
        auto afterOpening = [&](size_t k, const QWidget* page) {
            if (k == choices.size()) return;
            if (const std::string differs = paperInForceDiffers(choices[k]); !differs.empty())
                wrong += std::string(road) + ": " + differs + "\n";
            if (page && !inShape(page->size(), choices[k].points()))
                wrong += "the preview's page for " + choices[k].said() + " is " + std::to_string(page->width()) +
                         " x " + std::to_string(page->height()) + "\n";
        };
        if (inPreview) {
            preview(
                [&](FmPreview& f) {
                    for (size_t k = 0; k <= choices.size(); ++k) {
                        f.BtSetup->click();
                        afterOpening(k, f.findChild<QWidget*>(QStringLiteral("PbPreview")));
                    }
                },
                answer);
        } else {
            seam::setDialogResponder(answer);
            for (size_t k = 0; k <= choices.size(); ++k) {
                PrintSide().pageSetup();
                afterOpening(k, nullptr);
            }
            seam::setDialogResponder({});
        }
        // Opening k shows the choice before it.
        ASSERT_EQ(shown.size(), choices.size() + 1) << road;
        for (size_t k = 0; k < shown.size(); ++k) {
            if (k > 0) before = choices[k - 1];
            if (shown[k].key != before.paper.key() || shown[k].landscape != before.landscape)
                wrong += std::string(road) + " after " + before.said() + " shows " + shown[k].key.toStdString() +
                         (shown[k].landscape ? " landscape\n" : " portrait\n");
        }
    }
    EXPECT_EQ(wrong, "") << "of " << papers.size() << " papers on two roads";
}

// Papers without a code of their own, chosen in File > Page Setup or in the preview's Page
// Setup in either orientation, are the paper of the preview's page and of every print after:
// File > Page Setup, the preview, the toolbar's print; the preview's Page Setup, its Print,
// then File > Print.
TEST_F(PreviewSequence, APaperWithoutACodePrintsAsChosenOnEveryRoad) {
    PrintBorder = false;  // a frame would blend the picture's edges into other colours
    const int16_t red = open("red");
    const QList<QPageSize> offered = QPrinterInfo::printerInfo(QStringLiteral("PDF")).supportedPageSizes();
    for (const char* key : {"AnsiC", "ISOB5", "8x10"}) {
        const auto paper = std::find_if(offered.begin(), offered.end(),
                                        [&](const QPageSize& p) { return p.key() == QLatin1String(key); });
        ASSERT_NE(paper, offered.end()) << key;
        for (const bool landscape : {false, true}) {
            const PaperChoice c{*paper, landscape};
            const PaperSetup setup{.orientation = c.orientation(), .key = c.paper.key()};
            const QSize sheet = c.points();
            auto expectShape = [&](const QSize& view) {
                EXPECT_TRUE(inShape(view, sheet)) << "the preview's page is " << view.width() << " x " << view.height();
            };
            auto expectPrinted = [&](const Printed& p) {
                expectPaper(p, sheet);
                expectEachOnceAndWhole(p, {"red"});
            };
            auto viewOf = [](FmPreview& f) { return f.findChild<QWidget*>(QStringLiteral("PbPreview"))->size(); };
            {
                SCOPED_TRACE(c.said() + ", File > Page Setup");
                gdi::Printer::current().select(gdi::Printer::defaultName());  // from the queue's own A4
                filePageSetup(setup);
                preview([&](FmPreview& f) { expectShape(viewOf(f)); });
                expectPrinted(printing([&] { WinSetActive(red); MnToolCommand(3); }, {"red"}, landscape));
            }
            {
                SCOPED_TRACE(c.said() + ", the preview's Page Setup");
                gdi::Printer::current().select(gdi::Printer::defaultName());
                preview(
                    [&](FmPreview& f) {
                        f.BtSetup->click();
                        expectShape(viewOf(f));
                        expectPrinted(printing([&] { f.BtPrint->click(); }, {"red"}, landscape));
                    },
                    [&](QDialog* d) { answerPageSetup(d, setup); });
                expectPrinted(printing(printAllChosen, {"red"}, landscape));
            }
        }
    }
}

}  // namespace
