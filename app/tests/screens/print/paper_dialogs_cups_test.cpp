// The paper that the desktop's own dialogs show and give, worked as a user works them (keys
// typed, buttons clicked) while the program shows them, on the private print system's queues:
// "PDF" (A4 by default), "Office" (US Letter by default), "Desk" (nothing beyond US Legal),
// "Counter" (the papers of "PDF", no size of its own) and "Driverless" (described by the
// print system from IPP, its papers named in that description by their keys alone). What
// the queue prints is judged by pdfinfo.
#include "gdi/printer.h"
#include "locale/locale.h"
#include "screens/print_pages.h"
#include "screens/print_preview.h"
#include "screens/printer_setup.h"
#include "shell/entry_points.h"
#include "screens_test_support.h"
#include "shell_test_support.h"
#include "print/cups_queue.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using cupsq::finishedJobs;
using cupsq::newPdf;

// Works the next dialog of kind D that the program shows (one besides `besides`), once it is
// the modal window, with `steps`: from the event loop that the dialog runs.
template <class D>
class Works {
public:
    explicit Works(std::function<void(D&)> steps, const QWidget* besides = nullptr) : steps_(std::move(steps)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this, besides] {
            auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
            if (!dialog || dialog == besides || !dialog->isVisible()) return;
            timer_.stop();
            worked_ = true;
            steps_(*dialog);
        });
        timer_.start();
    }
    bool worked() const { return worked_; }

private:
    std::function<void(D&)> steps_;
    QTimer timer_;
    bool worked_ = false;
};

template <class W>
W* widgetIn(QWidget& dialog, const char* name) {
    W* w = dialog.findChild<W*>(QLatin1String(name));
    EXPECT_TRUE(w) << "no " << name;
    return w;
}

// Chooses the entry `text` of a list: a click opens it, the entry is typed and Enter takes it.
void typeInto(QWidget& dialog, const char* list, const QString& text) {
    auto* box = widgetIn<QComboBox>(dialog, list);
    if (!box) return;
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClicks(box->view(), text);
    QTest::keyClick(box->view(), Qt::Key_Return);
    EXPECT_EQ(box->currentText(), text) << list;
}

// Types a number over the value of a box.
void typeNumber(QWidget& dialog, const char* name, int value) {
    auto* box = widgetIn<QDoubleSpinBox>(dialog, name);
    if (!box) return;
    QLineEdit* edit = box->findChild<QLineEdit*>();
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, QString::number(value));
    QTest::keyClick(edit, Qt::Key_Tab);
}

void clickOk(QDialog& dialog) {
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    EXPECT_TRUE(buttons);
    if (buttons) QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

// What Page Setup shows of the paper: the entry of the list and the size in its unit.
struct Shown {
    QString paper;
    double width = 0, height = 0;
};
Shown shownPaper(QDialog& dialog) {
    auto* sizes = widgetIn<QComboBox>(dialog, "pageSizeCombo");
    auto* width = widgetIn<QDoubleSpinBox>(dialog, "pageWidth");
    auto* height = widgetIn<QDoubleSpinBox>(dialog, "pageHeight");
    if (!sizes || !width || !height) return {};
    return {sizes->currentText(), width->value(), height->value()};
}

// The size of the first page of a PDF, in points, the shorter side first.
QSizeF pdfPaper(const QString& pdf) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"))
                                          .match(cupsq::run(QStringLiteral("pdfinfo"), {pdf}));
    if (!m.hasMatch()) return {};
    const double a = m.captured(1).toDouble(), b = m.captured(2).toDouble();
    return {std::min(a, b), std::max(a, b)};
}

class PaperDialogs : public cupsq::ScreensOnTheQueue {
protected:
    void SetUp() override {
        ScreensOnTheQueue::SetUp();
        plat_locale::setLocaleForTest(&metric_);  // Page Setup in millimetres
        window_ = openWindow(QImage(200, 100, QImage::Format_RGB32));
    }
    void TearDown() override {
        seam::setDialogResponder({});
        gdi::Printer::current().select(gdi::Printer::defaultName());
        plat_locale::setLocaleForTest(nullptr);
        ScreensOnTheQueue::TearDown();
    }
    // The toolbar's print of the window: the paper of the PDF the queue made.
    QSizeF printedPaper() {
        WinSetActive(window_);
        const QStringList before = finishedJobs();
        PrintSide().print(PrintActiveWindow);
        const QString pdf = newPdf(before, 60000);
        EXPECT_FALSE(pdf.isEmpty()) << "no PDF from the queue";
        const QSizeF paper = pdfPaper(pdf);
        QFile::remove(pdf);
        return paper;
    }

    QLocale metric_{QLocale::German, QLocale::Germany};
    int16_t window_ = 0;
};

// Page Setup by one of its roads, worked by `steps`; false when it did not show.
using PageSetupRoad = bool (*)(const std::function<void(QPageSetupDialog&)>& steps);

bool filePageSetup(const std::function<void(QPageSetupDialog&)>& steps) {
    const Works<QPageSetupDialog> works(steps);
    PrintSide().pageSetup();
    return works.worked();
}

bool previewPageSetup(const std::function<void(QPageSetupDialog&)>& steps) {
    const Works<QPageSetupDialog> works(steps);
    bool shown = false;
    seam::setDialogResponder([&](QDialog* d) {
        auto* preview = qobject_cast<FmPreview*>(d);
        if (!preview) return;  // Page Setup: worked by its keys and clicks
        shown = true;
        QTest::mouseClick(preview->BtSetup, Qt::LeftButton);
        QTest::mouseClick(preview->BtClose, Qt::LeftButton);
    });
    PrintSide().showPrintPreview();
    seam::setDialogResponder({});
    EXPECT_TRUE(shown) << "the preview did not open";
    return works.worked();
}

constexpr double kMm = 72 / 25.4;  // points

// A custom paper chosen in Page Setup prints; Page Setup opened again shows it, and an OK
// there that changes a margin alone keeps it.
TEST_F(PaperDialogs, ACustomPaperIsShownAgainAndAMarginChangedAloneKeepsIt) {
    const struct {
        const char* road;
        PageSetupRoad setup;
    } roads[] = {{"File > Page Setup", filePageSetup}, {"the preview's Page Setup", previewPageSetup}};
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        gdi::Printer::current().select(gdi::Printer::defaultName());
        PrintPages[0] = PrintPageType{};
        ASSERT_TRUE(road.setup([](QPageSetupDialog& d) {
            typeInto(d, "pageSizeCombo", QStringLiteral("Custom"));
            typeNumber(d, "pageWidth", 100);
            typeNumber(d, "pageHeight", 150);
            clickOk(d);
        }));
        EXPECT_NEAR(printedPaper().width(), 100 * kMm, 0.5);
        Shown shown;
        ASSERT_TRUE(road.setup([&](QPageSetupDialog& d) {
            shown = shownPaper(d);
            typeNumber(d, "leftMargin", 30);
            clickOk(d);
        }));
        EXPECT_EQ(shown.paper, QStringLiteral("Custom"));
        EXPECT_DOUBLE_EQ(shown.width, 100);
        EXPECT_DOUBLE_EQ(shown.height, 150);
        EXPECT_NEAR(PrintPages[0].MarginLeft, 30 / 25.4, 0.001);
        const QSizeF printed = printedPaper();
        EXPECT_NEAR(printed.width(), 100 * kMm, 0.5);
        EXPECT_NEAR(printed.height(), 150 * kMm, 0.5);
        EXPECT_EQ(gdi::Printer::current().paperWidth(), 1000);
        EXPECT_EQ(gdi::Printer::current().paperLength(), 1500);
        // In inches, whose boxes show the paper rounded to a hundredth, it stays as it was.
        const QLocale inches(QLocale::English, QLocale::UnitedStates);
        plat_locale::setLocaleForTest(&inches);
        ASSERT_TRUE(road.setup([&](QPageSetupDialog& d) {
            shown = shownPaper(d);
            typeNumber(d, "leftMargin", 1);
            clickOk(d);
        }));
        plat_locale::setLocaleForTest(&metric_);
        EXPECT_EQ(shown.paper, QStringLiteral("Custom"));
        EXPECT_DOUBLE_EQ(shown.width, 3.94);
        EXPECT_EQ(gdi::Printer::current().paperWidth(), 1000);
        EXPECT_EQ(gdi::Printer::current().paperLength(), 1500);
        EXPECT_NEAR(PrintPages[0].MarginLeft, 1, 0.001);
    }
    EXPECT_TRUE(seam::messageLog().empty());
}

// Super B is the print system's, 13 x 19 in, not the toolkit's 305 x 487 mm of that name:
// Page Setup shows it, the queue prints it and Page Setup opened again shows it.
TEST_F(PaperDialogs, SuperBIsThePrintSystemsSuperB) {
    for (const bool landscape : {false, true}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        gdi::Printer::current().select(gdi::Printer::defaultName());
        Shown chosen, again;
        ASSERT_TRUE(filePageSetup([&](QPageSetupDialog& d) {
            typeInto(d, "pageSizeCombo", QStringLiteral("Super B"));
            if (landscape)
                if (auto* turn = widgetIn<QAbstractButton>(d, "landscape"))
                    QTest::mouseClick(turn, Qt::LeftButton, {}, QPoint(6, turn->height() / 2));  // its round
            chosen = shownPaper(d);
            clickOk(d);
        }));
        const QSizeF mm = landscape ? QSizeF(482.6, 330.2) : QSizeF(330.2, 482.6);
        EXPECT_NEAR(chosen.width, mm.width(), 0.01);
        EXPECT_NEAR(chosen.height, mm.height(), 0.01);
        const QSizeF printed = printedPaper();
        EXPECT_NEAR(printed.width(), 936, 0.5);
        EXPECT_NEAR(printed.height(), 1368, 0.5);
        ASSERT_TRUE(filePageSetup([&](QPageSetupDialog& d) {
            again = shownPaper(d);
            d.reject();
        }));
        EXPECT_EQ(again.paper, QStringLiteral("Super B"));
        EXPECT_NEAR(again.width, mm.width(), 0.01);
        EXPECT_EQ(gdi::Printer::current().paperKey(), QStringLiteral("SuperB"));
    }
    EXPECT_TRUE(seam::messageLog().empty());
}

// Another printer chosen in Print Setup keeps the paper in force where it takes it; where it
// does not, a message names the printer, the paper (as the print system names it to people)
// and the paper that stands, which is what prints: by the same rule whether or not its
// printer properties were opened and confirmed as they showed it. The properties show the
// paper in force where the printer takes it, and a paper chosen there is taken.
TEST_F(PaperDialogs, AnotherPrinterInPrintSetupKeepsThePaperOrSaysItCannot) {
    struct Case {
        const char* queue;
        int16_t width, length;  // the paper in force, tenths of a millimetre
        const char* key;        // its key ("" for a size of the user's own)
        bool landscape;
        bool properties;     // opened and confirmed
        const char* choose;  // the paper chosen there by the name it shows ("" for none)
        const char* kept;    // the paper afterwards (and what the properties show)
        QSizeF points;       // that paper, the shorter side first
        const char* message;
    };
    const QSizeF a3(842, 1191), a4(595, 842), ansiC(1224, 1584), legal(612, 1008), custom(283.5, 425.2);
    const char* deskA3 = "The printer Desk cannot take the paper A3 (297 x 420 mm).\n\nIt keeps the paper A4 (210 x 297 mm).";
    const char* counterCustom =
        "The printer Counter cannot take the paper 100 x 150 mm.\n\nIt keeps the paper A4 (210 x 297 mm).";
    const Case cases[] = {
        {"Office", 2970, 4200, "A3", false, false, "", "A3", a3, ""},
        {"Office", 4318, 5588, "AnsiC", true, false, "", "AnsiC", ansiC, ""},
        {"Desk", 2970, 4200, "A3", false, false, "", "A4", a4, deskA3},
        {"Desk", 4318, 5588, "AnsiC", true, false, "", "A4", a4,
         "The printer Desk cannot take the paper ANSI C (431.8 x 558.8 mm).\n\nIt keeps the paper A4 (210 x 297 mm)."},
        {"Office", 2970, 4200, "A3", false, true, "", "A3", a3, ""},
        {"Desk", 2970, 4200, "A3", false, true, "", "A4", a4, deskA3},
        {"Desk", 2970, 4200, "A3", false, true, "US Legal", "Legal", legal, ""},
        // A queue that lists papers takes those, but no size of the user's own.
        {"Counter", 2970, 4200, "A3", false, false, "", "A3", a3, ""},
        {"Counter", 1000, 1500, "", false, false, "", "A4", a4, counterCustom},
        {"Counter", 1000, 1500, "", false, true, "", "A4", a4, counterCustom},
        {"Draft", 1000, 1500, "", false, true, "", "", custom, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.queue) + " " + (*c.key ? c.key : "custom") +
                     (c.properties ? " with its properties" : "") + (*c.choose ? " choosing " : "") + c.choose);
        gdi::Printer& printer = gdi::Printer::current();
        printer.select(gdi::Printer::defaultName());
        ASSERT_TRUE(printer.setPaperDimensions(c.width, c.length, QLatin1String(c.key), 0));
        ASSERT_TRUE(printer.setOrientation(c.landscape ? 2 : 1));
        seam::messageLog().clear();
        QString shown;
        bool propertiesWorked = false;
        const Works<QPrintDialog> works([&](QPrintDialog& d) {
            typeInto(d, "printers", QLatin1String(c.queue));
            if (c.properties) {
                const Works<QDialog> properties(
                    [&](QDialog& p) {
                        if (auto* sizes = widgetIn<QComboBox>(p, "pageSizeCombo"))
                            shown = sizes->currentData().value<QPageSize>().key();
                        if (*c.choose) typeInto(p, "pageSizeCombo", QLatin1String(c.choose));
                        clickOk(p);
                    },
                    &d);
                if (auto* button = widgetIn<QAbstractButton>(d, "properties")) QTest::mouseClick(button, Qt::LeftButton);
                propertiesWorked = properties.worked();
            }
            clickOk(d);
        });
        PrintSide().printSetup();
        ASSERT_TRUE(works.worked());
        EXPECT_EQ(propertiesWorked, c.properties);
        if (c.properties && !*c.choose && *c.kept) {
            EXPECT_EQ(shown, QLatin1String(c.kept)) << "the printer properties";
        }
        EXPECT_EQ(printer.deviceName(), QLatin1String(c.queue));
        if (*c.kept) {
            EXPECT_EQ(printer.paperKey(), QString::fromLatin1(c.kept));
        }
        EXPECT_EQ(printer.orientation(), c.landscape ? 2 : 1);
        if (*c.message) {
            ASSERT_EQ(seam::messageLog().size(), 1u);
            EXPECT_EQ(seam::messageLog()[0].text, QString::fromLatin1(c.message));
        } else {
            EXPECT_TRUE(seam::messageLog().empty());
        }
        const QSizeF printed = printedPaper();
        EXPECT_NEAR(printed.width(), c.points.width(), 0.5);
        EXPECT_NEAR(printed.height(), c.points.height(), 0.5);
    }
}

// The paper chosen in the properties of the printer chosen in Print Setup is that printer's
// paper, taken by that printer's papers, not by those of the printer in force before: "PDF"
// has Super B at 13 x 19 in beside a paper "13x19" of that size, and "Desk" has neither.
TEST_F(PaperDialogs, APaperChosenInAnotherPrintersPropertiesIsThatPrintersPaper) {
    gdi::Printer& printer = gdi::Printer::current();
    ASSERT_TRUE(printer.select(QStringLiteral("Desk")));
    bool propertiesWorked = false;
    const Works<QPrintDialog> works([&](QPrintDialog& d) {
        typeInto(d, "printers", QStringLiteral("PDF"));
        const Works<QDialog> properties(
            [&](QDialog& p) {
                typeInto(p, "pageSizeCombo", QStringLiteral("Super B"));
                clickOk(p);
            },
            &d);
        if (auto* button = widgetIn<QAbstractButton>(d, "properties")) QTest::mouseClick(button, Qt::LeftButton);
        propertiesWorked = properties.worked();
        clickOk(d);
    });
    PrintSide().printSetup();
    ASSERT_TRUE(works.worked());
    ASSERT_TRUE(propertiesWorked);
    EXPECT_EQ(printer.deviceName(), QStringLiteral("PDF"));
    EXPECT_EQ(printer.paperKey(), QStringLiteral("SuperB"));
    Shown again;
    ASSERT_TRUE(filePageSetup([&](QPageSetupDialog& d) {
        again = shownPaper(d);
        d.reject();
    }));
    EXPECT_EQ(again.paper, QStringLiteral("Super B"));
    const QSizeF printed = printedPaper();
    EXPECT_NEAR(printed.width(), 936, 0.5);
    EXPECT_NEAR(printed.height(), 1368, 0.5);
    EXPECT_TRUE(seam::messageLog().empty());
}

// Page Setup on a queue whose description names its papers by their keys alone lists each by
// the name the print system gives it; a paper chosen by that name is taken.
TEST_F(PaperDialogs, PageSetupOnADriverlessQueueListsThePrintSystemsNames) {
    gdi::Printer& printer = gdi::Printer::current();
    ASSERT_TRUE(printer.select(QStringLiteral("Driverless")));
    QStringList raw;
    QString a4, a5;  // the entries of A4 and of the print system's A5, 148.52 x 209.9 mm
    int papers = 0;
    ASSERT_TRUE(filePageSetup([&](QPageSetupDialog& d) {
        auto* sizes = widgetIn<QComboBox>(d, "pageSizeCombo");
        if (!sizes) return;
        for (int k = 0; k < sizes->count(); ++k) {
            const QVariant data = sizes->itemData(k);
            if (!data.canConvert<QPageSize>()) continue;  // Custom
            ++papers;
            const QString key = data.value<QPageSize>().key(), text = sizes->itemText(k);
            if (text == key) raw << key;
            if (key == QLatin1String("A4.Borderless")) a4 = text;
            if (key == QLatin1String("148.52x209.9mm.Borderless")) a5 = text;
        }
        typeInto(d, "pageSizeCombo", a5);
        clickOk(d);
    }));
    EXPECT_GT(papers, 20);
    EXPECT_TRUE(raw.isEmpty()) << raw.join(QLatin1String(", ")).toStdString();
    // In English, or by its size where the print system has no names in the user's language.
    EXPECT_TRUE(a4 == QLatin1String("A4 (Borderless)") || a4 == QLatin1String("210 x 297 mm (Borderless)"))
        << a4.toStdString();
    EXPECT_EQ(a5, QStringLiteral("149 x 210 mm (Borderless)"));
    EXPECT_EQ(printer.paperKey(), QStringLiteral("148.52x209.9mm.Borderless"));
    EXPECT_TRUE(seam::messageLog().empty());
}

}  // namespace
