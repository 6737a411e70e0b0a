// Printer settings against the private print system (tests/print/cups_sandbox.py): a
// PDF queue "PDF" is the default printer. Its PPD file is the judge of the paper
// and the printable area; the desktop's own dialogs are answered through their widgets.
#include "gdi/printer.h"
#include "locale/locale.h"
#include "screens/print_pages.h"
#include "screens/printer_setup.h"
#include "shell/settings_file.h"
#include "shell/test_seam.h"
#include "text_ids.h"
#include "shell_test_support.h"
#include "print/cups_queue.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFile>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <cstring>

namespace {

const QString kPpd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");

// One value of the queue's PPD file: the text in quotes after "*<key>" (with its option).
QString ppdValue(const QString& key) {
    QFile f(kPpd);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromLatin1(f.readAll());
    const QRegularExpression line(QStringLiteral("^\\*%1:\\s*\"?([^\"\\n]*)").arg(QRegularExpression::escape(key)),
                                  QRegularExpression::MultilineOption);
    return line.match(text).captured(1).trimmed();
}

// Paper of the queue's default size in inches, and its printable margins.
struct Paper {
    double width, height, left, bottom, right, top;
};
Paper defaultPaper() {
    const QString size = ppdValue(QStringLiteral("DefaultPageSize"));
    const QStringList dim = ppdValue(QStringLiteral("PaperDimension %1/%1").arg(size)).split(' ');
    const QStringList area = ppdValue(QStringLiteral("ImageableArea %1/%1").arg(size)).split(' ');
    const double w = dim.value(0).toDouble() / 72, h = dim.value(1).toDouble() / 72;
    return {w, h, area.value(0).toDouble() / 72, area.value(1).toDouble() / 72, w - area.value(2).toDouble() / 72,
            h - area.value(3).toDouble() / 72};
}

template <class W>
W* child(QDialog* d, const char* name) {
    W* w = d->findChild<W*>(QLatin1String(name));
    if (!w) {
        QStringList names;
        for (QObject* o : d->findChildren<QObject*>())
            if (!o->objectName().isEmpty()) names << o->objectName();
        ADD_FAILURE() << "no " << name << " among " << names.join(' ').toStdString();
    }
    return w;
}

class CupsPrinter : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(qEnvironmentVariable("CUPS_SERVER").endsWith(QLatin1String("cups.sock")))
            << "run through ctest: the fixture starts the print system";
        seam::activate();
        // The default printer afresh, whatever a test before this one in the process set.
        gdi::Printer::current().select(gdi::Printer::defaultName());
    }
    void TearDown() override {
        seam::deactivate();
        plat_locale::setLocaleForTest(nullptr);
        PrintPages[0] = PrintPageType{};
    }
    // Runs action while the responder answers the dialog it shows; false when none showed.
    bool answer(const std::function<void()>& action, const std::function<void(QDialog*)>& responder) {
        bool shown = false;
        seam::setDialogResponder([&](QDialog* d) {
            shown = true;
            responder(d);
        });
        action();
        seam::setDialogResponder({});
        return shown;
    }
};

TEST_F(CupsPrinter, TheDefaultPrinterIsFoundAndMeasured) {
    EXPECT_TRUE(IniGetDefaultPrinter().startsWith(QLatin1String("PDF,")));
    EXPECT_TRUE(PrnCheckDefaultPrinter());
    EXPECT_TRUE(seam::messageLog().empty());
    const Paper paper = defaultPaper();
    ASSERT_GT(paper.width, 1.0);
    constexpr double mm = 1 / 25.4;  // the printable size comes in whole millimetres
    EXPECT_NEAR(PrnPageSize(true), paper.width, 0.01);
    EXPECT_NEAR(PrnPageSize(false), paper.height, 0.01);
    EXPECT_NEAR(PrnMinMargin(true), std::max(0.0, (paper.left + paper.right) / 2), mm);
    EXPECT_NEAR(PrnMinMargin(false), std::max(0.0, (paper.top + paper.bottom) / 2), mm);
    EXPECT_GE(PrnDpi(true), 72);
    EXPECT_EQ(PrnDpi(true), PrnDpi(false));
    EXPECT_NEAR(PrnDefaultMargin(), std::min(0.1 * paper.width, 0.1 * paper.height), 0.01);

    DevModeType dm;
    PrnDevModeFromPrinter(dm);
    EXPECT_EQ(std::string(dm.dmDeviceName, 32), "PDF" + std::string(29, ' '));
    EXPECT_EQ(dm.dmSize, 148);
    // Orientation, paper code, length, width, copies, source, quality, colour, duplex, form.
    EXPECT_EQ(dm.dmFields, 0x11F0Fu);
    EXPECT_EQ(dm.dmOrientation, 1);
    EXPECT_EQ(dm.dmPaperSize, 9);  // A4, the queue's default
    EXPECT_EQ(dm.dmPaperWidth, 2100);
    EXPECT_EQ(dm.dmPaperLength, 2970);
    EXPECT_EQ(std::string(dm.dmFormName), "A4");
    EXPECT_EQ(dm.dmCopies, 1);
    EXPECT_EQ(dm.dmPrintQuality, PrnDpi(true));
    DevNamesType dn;
    PrnDevNamesFromPrinter(dn);
    const std::string driver = ppdValue(QStringLiteral("NickName")).toStdString();
    EXPECT_EQ(std::string(dn.Names + dn.wDriverOffset - 8), driver);
    EXPECT_EQ(std::string(dn.Names + dn.wDeviceOffset - 8), "PDF");
    EXPECT_EQ(std::string(dn.Names + dn.wOutputOffset - 8), "PDF");
    EXPECT_EQ(dn.wDeviceOffset, 8 + driver.size() + 1);
}

TEST_F(CupsPrinter, PrintSetupAppliesWhatTheUserConfirmsAndCancelChangesNothing) {
    const bool shown = answer(PrnPrintSetup, [](QDialog* d) {
        ASSERT_TRUE(qobject_cast<QPrintDialog*>(d));
        if (auto* copies = child<QSpinBox>(d, "copies")) copies->setValue(3);
        d->accept();
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(gdi::Printer::current().copies(), 3);
    EXPECT_EQ(gdi::Printer::current().deviceName(), QStringLiteral("PDF"));
    EXPECT_TRUE(answer(PrnPrintSetup, [](QDialog* d) {
        auto* copies = child<QSpinBox>(d, "copies");
        if (copies) copies->setValue(5);
        EXPECT_TRUE(copies) << "no copies box: the cancel would be checked on nothing";
        d->reject();
    }));
    EXPECT_EQ(gdi::Printer::current().copies(), 3);
}

TEST_F(CupsPrinter, PageSetupShowsTheMarginsAndStoresTheChosenOnesInEitherLocale) {
    struct Case {
        QLocale locale;
        QPageLayout::Unit shown;  // the unit the test reads the dialog in
        double one_inch, typed;    // a margin of 1 inch there, and the value typed
        float inches;              // what page 0 then holds
    };
    const Case cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), QPageLayout::Millimeter, 25.4, 30.0, 30 / 25.4f},
        {QLocale(QLocale::English, QLocale::UnitedStates), QPageLayout::Inch, 1.0, 1.5, 1.5f},
    };
    for (const Case& c : cases) {
        plat_locale::setLocaleForTest(&c.locale);
        PrintPageType& page = PrintPages[0];
        page.MarginLeft = page.MarginTop = page.MarginRight = page.MarginBottom = 1.0f;
        CurrentPage = 3;
        double leftShown = 0;
        const bool shown = answer([] { PpPageSetup(false); }, [&](QDialog* d) {
            ASSERT_TRUE(qobject_cast<QPageSetupDialog*>(d));
            auto* unit = child<QComboBox>(d, "unitCombo");
            auto* left = child<QDoubleSpinBox>(d, "leftMargin");
            if (!unit || !left) return d->reject();
            unit->setCurrentIndex(unit->findData(QVariant::fromValue(c.shown)));
            leftShown = left->value();
            left->setValue(c.typed);
            d->accept();
        });
        EXPECT_TRUE(shown);
        EXPECT_NEAR(leftShown, c.one_inch, 0.01) << c.locale.name().toStdString();
        EXPECT_NEAR(page.MarginLeft, c.inches, 0.001) << c.locale.name().toStdString();
        EXPECT_NEAR(page.MarginTop, 1.0f, 0.001);
        EXPECT_EQ(CurrentPage, 0);
    }
    // Cancelled: nothing changes.
    PrintPages[0].MarginLeft = 2.0f;
    answer([] { PpPageSetup(false); }, [](QDialog* d) { d->reject(); });
    EXPECT_FLOAT_EQ(PrintPages[0].MarginLeft, 2.0f);
}

TEST_F(CupsPrinter, PageSetupTurnsThePaperAndTheMeasurementsFollow) {
    const Paper paper = defaultPaper();
    answer([] { PpPageSetup(false); }, [](QDialog* d) {
        if (auto* landscape = child<QAbstractButton>(d, "landscape")) landscape->click();
        d->accept();
    });
    EXPECT_EQ(gdi::Printer::current().orientation(), 2);
    EXPECT_NEAR(PrnPageSize(true), paper.height, 0.01);
    EXPECT_NEAR(PrnPageSize(false), paper.width, 0.01);
    DevModeType dm;
    PrnDevModeFromPrinter(dm);
    EXPECT_EQ(dm.dmOrientation, 2);
}

TEST_F(CupsPrinter, WithoutADefaultPrinterPageSetupReportsItAndShowsNoDialog) {
    const QString none;
    plat_locale::setDefaultPrinterForTest(&none);
    const bool shown = answer([] { PpPageSetup(false); }, [](QDialog* d) { d->reject(); });
    plat_locale::setDefaultPrinterForTest(nullptr);
    EXPECT_FALSE(shown);
    ASSERT_EQ(seam::messageLog().size(), 1u);
    EXPECT_THAT(seam::messageLog()[0].text, Says("No default printer.\n\nUse Control Panel to install and select a default printer."));
}

// The PDF that the queue wrote for a job of that title, waited for.
QString waitForPdf(const QString& title, int ms) {
    const QDir out = cupsq::pdfFolder();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        const QStringList found = out.entryList({title + QStringLiteral("*.pdf")}, QDir::Files);
        // Complete once the backend has closed it and the job has left the queue.
        if (!found.isEmpty() && QProcess::execute(QStringLiteral("sh"), {"-c", "test -z \"$(lpstat -o)\""}) == 0)
            return out.filePath(found.first());
        QThread::msleep(100);
    }
    return {};
}

TEST_F(CupsPrinter, TheDeviceContextPrintsAJobThatReachesTheQueue) {
    QPrinter* device = gdi::Printer::current().device();
    ASSERT_TRUE(device);
    const QString title = QStringLiteral("lumivo-device-%1").arg(QDateTime::currentMSecsSinceEpoch());
    device->setDocName(title);
    {
        QPainter painter(device);
        ASSERT_TRUE(painter.isActive());
        painter.setFont(QFont(QStringLiteral("Liberation Sans"), 24));
        painter.drawText(QPointF(PrnDpi(true), PrnDpi(false)), QStringLiteral("Lumivo printer check"));
    }
    const QString pdf = waitForPdf(title, 60000);
    ASSERT_FALSE(pdf.isEmpty()) << "no PDF from the queue";
    EXPECT_TRUE(cupsq::run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).contains(QLatin1String("Lumivo printer check")));
    const Paper paper = defaultPaper();
    const QRegularExpression size(
        QStringLiteral("Page size:\\s+%1 x %2 pts").arg(qRound(paper.width * 72)).arg(qRound(paper.height * 72)));
    const QString info = cupsq::run(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(size)) << info.toStdString();
    QFile::remove(pdf);
}

TEST_F(CupsPrinter, PrintSetupSwitchesToThePrinterChosenThere) {
    answer(PrnPrintSetup, [](QDialog* d) {
        if (auto* printers = child<QComboBox>(d, "printers")) printers->setCurrentIndex(printers->findText("Draft"));
        d->accept();
    });
    EXPECT_EQ(gdi::Printer::current().deviceName(), QStringLiteral("Draft"));
    DevNamesType dn;
    PrnDevNamesFromPrinter(dn);
    EXPECT_EQ(std::string(dn.Names + dn.wDeviceOffset - 8), "Draft");
}

TEST_F(CupsPrinter, TheBlocksPrinterBecomesCurrentAndItsSettingsApplyEvenWithoutOne) {
    struct Case {
        const char* name;  // device name in the block
        int16_t copies;
        const char* current;  // the current printer afterwards
    };
    const Case cases[] = {
        {"Draft", 2, "Draft"},
        {"pdf", 4, "PDF"},       // another letter case finds the printer
        {"Nowhere", 5, "PDF"},   // no such printer: unchanged, settings still applied
    };
    for (const Case& c : cases) {
        DevModeType dm;
        PrnDevModeFromPrinter(dm);
        std::memset(dm.dmDeviceName, 0, sizeof dm.dmDeviceName);
        std::memcpy(dm.dmDeviceName, c.name, std::strlen(c.name));
        dm.dmCopies = c.copies;
        dm.dmOrientation = 2;
        PrnSelectPrinter(dm);
        PrnApplyDevMode(dm);
        EXPECT_EQ(gdi::Printer::current().deviceName().toStdString(), c.current) << c.name;
        EXPECT_EQ(gdi::Printer::current().copies(), c.copies) << c.name;
        EXPECT_EQ(gdi::Printer::current().orientation(), 2) << c.name;
    }
    // A field not marked in dmFields is left alone.
    DevModeType dm;
    PrnDevModeFromPrinter(dm);
    dm.dmFields &= ~uint32_t(DM_COPIES);
    dm.dmCopies = 9;
    PrnApplyDevMode(dm);
    EXPECT_EQ(gdi::Printer::current().copies(), 5);
}

// Every paper the queue offers, in either orientation, as the dialogs hand it back (the
// dialog's own printer written into a DEVMODE) becomes the current printer's paper at the size
// of the queue's PPD file, and the DEVMODE of the current printer gives the next dialog that
// paper again. Most have no paper code of their own (ANSI C, B5 (ISO), 8x10, ...), some share
// a size with another (ANSI A and US Letter, C5 and Envelope C5, 11x17, ANSI B and Tabloid,
// 13x19 and Super B, which the toolkit knows at another size).
TEST_F(CupsPrinter, EveryPaperOfTheQueueGoesToThePrinterAndBackToTheDialogs) {
    const QList<QPageSize> papers = QPrinterInfo::printerInfo(QStringLiteral("PDF")).supportedPageSizes();
    ASSERT_GE(papers.size(), 60);
    gdi::Printer chosen, next;  // the printer of the dialog the user answers, and of the next
    ASSERT_TRUE(chosen.select(QStringLiteral("PDF")));
    std::string wrong;
    int cases = 0;
    for (const QPageSize& paper : papers)
        for (const auto orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
            ++cases;
            const bool landscape = orientation == QPageLayout::Landscape;
            const std::string said = paper.name().toStdString() + (landscape ? " landscape" : " portrait");
            const QStringList dim = ppdValue(QStringLiteral("PaperDimension %1/%2").arg(paper.key(), paper.name())).split(' ');
            ASSERT_EQ(dim.size(), 2) << said << ": no size in the PPD file";
            const QSizeF inches(dim[0].toDouble() / 72, dim[1].toDouble() / 72);
            ASSERT_TRUE(chosen.device()->setPageSize(paper)) << said;
            chosen.device()->setPageOrientation(orientation);
            DevModeType dm;
            PrnDevModeOf(chosen, dm);
            PrnSelectPrinter(dm);
            PrnApplyDevMode(dm);
            const gdi::Printer& current = gdi::Printer::current();
            const QSizeF measured(PrnPageSize(!landscape), PrnPageSize(landscape));  // the paper unturned
            const QSizeF off = measured - inches;
            // The PPD file's sizes are whole points; the toolkit's may lie a point from them.
            if (current.paperKey() != paper.key() || current.orientation() != (landscape ? 2 : 1) ||
                std::abs(off.width()) > 1.5 / 72 || std::abs(off.height()) > 1.5 / 72)
                wrong += said + ": in force " + current.paperKey().toStdString() + " " +
                         std::to_string(measured.width() * 25.4) + " x " + std::to_string(measured.height() * 25.4) +
                         " mm" + (current.orientation() == 2 ? " landscape\n" : " portrait\n");
            DevModeType again;
            PrnDevModeFromPrinter(again);
            EXPECT_EQ(PrnApplyDevModeTo(next, again), 0u) << said;
            if (next.paperKey() != paper.key() || next.orientation() != (landscape ? 2 : 1))
                wrong += said + ": the next dialog gets " + next.paperKey().toStdString() + "\n";
        }
    EXPECT_EQ(wrong, "") << "of " << cases << " papers and orientations";
    EXPECT_TRUE(seam::messageLog().empty());
}

// A paper the printer cannot take is refused with a message that names it (a size of the
// user's own by its size, not by the key the toolkit makes of it), and the paper in force
// stays; a size of its own that the printer takes is taken.
TEST_F(CupsPrinter, APaperThePrinterCannotTakeIsRefusedWithAMessage) {
    struct Case {
        const char* said;
        int16_t width, length;  // tenths of a millimetre
        const char* key;
        const char* message;  // none where the paper is taken
    };
    const Case cases[] = {
        {"smaller than the queue takes", 100, 100, "Tiny",
         "The printer PDF cannot take the paper Tiny (10 x 10 mm).\n\nIt keeps the paper A4 (210 x 297 mm)."},
        {"a size of its own, smaller than the queue takes", 50, 50, "Custom.5x5mm",
         "The printer PDF cannot take the paper 5 x 5 mm.\n\nIt keeps the paper A4 (210 x 297 mm)."},
        {"a size of its own", 1000, 1500, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        gdi::Printer::current().select(gdi::Printer::defaultName());
        seam::messageLog().clear();
        DevModeType dm;
        PrnDevModeFromPrinter(dm);
        dm.dmPaperSize = 256;  // a size of the user's
        dm.dmPaperWidth = c.width;
        dm.dmPaperLength = c.length;
        std::memset(dm.dmFormName, 0, sizeof dm.dmFormName);
        std::memcpy(dm.dmFormName, c.key, std::strlen(c.key));
        PrnApplyDevMode(dm);
        const gdi::Printer& printer = gdi::Printer::current();
        if (!c.message) {
            EXPECT_EQ(printer.paperWidth(), c.width);
            EXPECT_EQ(printer.paperLength(), c.length);
            EXPECT_NEAR(PrnPageSize(false), c.length / 254.0, 0.01);
            EXPECT_TRUE(seam::messageLog().empty());
        } else {
            EXPECT_EQ(printer.paperKey(), QStringLiteral("A4"));
            EXPECT_EQ(printer.paperWidth(), 2100);
            ASSERT_EQ(seam::messageLog().size(), 1u);
            EXPECT_EQ(seam::messageLog()[0].text, QLatin1String(c.message));
        }
    }
}

// Print Setup confirmed keeps the paper chosen in Page Setup, whether or not its printer
// properties were opened, and they open on that paper; a paper chosen there is taken.
TEST_F(CupsPrinter, PrintSetupKeepsThePaperChosenInPageSetup) {
    // The paper of the entry of the dialog's size list that shows, or that `key` chooses.
    auto paperIn = [](QDialog* d, const QString& key = {}) {
        auto* sizes = d->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
        if (!sizes) {
            ADD_FAILURE() << "no paper sizes";
            return QString();
        }
        for (int k = 0; k < sizes->count() && !key.isEmpty(); ++k)
            if (sizes->itemData(k).value<QPageSize>().key() == key) sizes->setCurrentIndex(k);
        return sizes->currentData().value<QPageSize>().key();
    };
    // Print Setup with its printer properties opened, answered by `properties`, then OK.
    auto printSetupWithProperties = [&](const std::function<void(QDialog*)>& properties) {
        return answer(PrnPrintSetup, [&](QDialog* d) {
            auto* button = child<QAbstractButton>(d, "properties");
            if (!button) return d->reject();
            // The properties run as a dialog of their own while the button's click lasts.
            QTimer::singleShot(0, d, [&, d] {
                const QList<QDialog*> opened = d->findChildren<QDialog*>();
                EXPECT_EQ(opened.size(), 1);
                for (QDialog* p : opened) properties(p);
                QTimer::singleShot(0, d, [d] { d->accept(); });
            });
            button->click();
        });
    };
    for (const char* key : {"ISOB5", "AnsiC", "8x10", "A3", "Letter"}) {
        SCOPED_TRACE(key);
        gdi::Printer::current().select(gdi::Printer::defaultName());
        EXPECT_TRUE(answer([] { PpPageSetup(false); }, [&](QDialog* d) {
            paperIn(d, QLatin1String(key));
            if (auto* landscape = child<QAbstractButton>(d, "landscape")) landscape->click();
            d->accept();
        }));
        ASSERT_EQ(gdi::Printer::current().paperKey(), QLatin1String(key));
        EXPECT_TRUE(answer(PrnPrintSetup, [](QDialog* d) { d->accept(); }));
        EXPECT_EQ(gdi::Printer::current().paperKey(), QLatin1String(key)) << "after Print Setup";
        EXPECT_EQ(gdi::Printer::current().orientation(), 2);
        QString shown;
        EXPECT_TRUE(printSetupWithProperties([&](QDialog* p) {
            shown = paperIn(p);
            p->accept();
        }));
        EXPECT_EQ(shown, QLatin1String(key)) << "the printer properties";
        EXPECT_EQ(gdi::Printer::current().paperKey(), QLatin1String(key)) << "after the printer properties";
    }
    printSetupWithProperties([&](QDialog* p) {
        paperIn(p, QStringLiteral("A5"));
        p->accept();
    });
    EXPECT_EQ(gdi::Printer::current().paperKey(), QStringLiteral("A5"));
    EXPECT_TRUE(seam::messageLog().empty());
}

}  // namespace
