// Printer settings without a print system: the DEVNAMES layout, margins in the page
// setup dialog's units, the measurements' defaults, the margin limits and the refusal
// of Page Setup when there is no default printer.
#include "gdi/printer.h"
#include "locale/locale.h"
#include "screens/print_pages.h"
#include "screens/printer_setup.h"
#include "screens/screen_services.h"
#include "shell/entry_points.h"
#include "shell/main_window.h"
#include "shell/menu_refresh.h"
#include "shell/settings_file.h"
#include "shell/test_seam.h"
#include "text_ids.h"
#include "shell_test_support.h"

#include <QAction>
#include <QDialog>
#include <QPrintDialog>
#include <QPushButton>
#include <QDialogButtonBox>
#include <QLocale>
#include <QPrinterInfo>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string names(const DevNamesType& dn) { return std::string(dn.Names, sizeof dn.Names); }

TEST(DevNames, OffsetsCountFromTheBlockStartAndNamesAreZeroEnded) {
    struct Case {
        std::string driver, device, port;
        uint16_t device_offset, output_offset;
        std::string text;
    };
    const Case cases[] = {
        {"winspool", "Office Printer", "LPT1:", 17, 32, std::string("winspool\0Office Printer\0LPT1:\0", 30)},
        {"", "", "", 9, 10, std::string("\0\0\0", 3)},
        // Names longer than the block are cut; the offsets still point inside it.
        {"D", std::string(150, 'x'), "P", 10, 107, "D" + std::string(1, '\0') + std::string(98, 'x')},
    };
    for (const Case& c : cases) {
        DevNamesType dn;
        PrnMakeDevNames(QString::fromStdString(c.driver), QString::fromStdString(c.device),
                        QString::fromStdString(c.port), dn);
        EXPECT_EQ(dn.wDriverOffset, 8) << c.device;
        EXPECT_EQ(dn.wDeviceOffset, c.device_offset) << c.device;
        EXPECT_EQ(dn.wOutputOffset, c.output_offset) << c.device;
        EXPECT_EQ(dn.wDefault, 0);
        EXPECT_EQ(names(dn), (c.text + std::string(100, ' ')).substr(0, 100)) << c.device;
        // The block as bytes: the offsets name the fields where they lie.
        GlobalBlock block(sizeof(DevNamesType), '\0');
        PrnDevNamesToGlobal(dn, block);
        EXPECT_EQ(std::string(block.constData() + dn.wDriverOffset), c.driver);
    }
}

TEST(DevMode, BlocksCopyThePublishedBytesOnly) {
    DevModeType dm;
    std::memcpy(dm.dmDeviceName, "Office", 6);
    dm.dmCopies = 3;
    GlobalBlock small(100, '\x7f');
    PrnDevModeToGlobal(dm, small);  // cannot be locked for 148 bytes: unchanged
    EXPECT_EQ(small, GlobalBlock(100, '\x7f'));
    // A driver's block with private bytes after the published ones.
    GlobalBlock driver(148 + 64, '\0');
    PrnDevModeToGlobal(dm, driver);
    driver[150] = 'x';
    DevModeType back;
    back.dmCopies = 9;
    PrnDevModeFromGlobal(GlobalBlock(20, '\0'), back);  // too short: unchanged
    EXPECT_EQ(back.dmCopies, 9);
    PrnDevModeFromGlobal(driver, back);
    EXPECT_EQ(back.dmCopies, 3);
    EXPECT_EQ(PrnDevModeName(back), QStringLiteral("Office"));
    std::memset(back.dmDeviceName, 'A', 32);  // no zero: all 32 characters
    EXPECT_EQ(PrnDevModeName(back), QString(32, QLatin1Char('A')));
}

class Locale : public ::testing::Test {
protected:
    void use(QLocale::Language language, QLocale::Territory territory) {
        const QLocale l(language, territory);
        plat_locale::setLocaleForTest(&l);
    }
    void TearDown() override { plat_locale::setLocaleForTest(nullptr); }
};

TEST_F(Locale, MarginsGoToTheDialogInItsUnitsAndComeBack) {
    struct Case {
        QLocale::Language language;
        QLocale::Territory territory;
        float inches;
        int32_t units;
    };
    const Case cases[] = {
        {QLocale::German, QLocale::Germany, 1.0f, 2540},        // hundredths of a millimetre
        {QLocale::German, QLocale::Germany, 0.5f, 1270},
        {QLocale::German, QLocale::Germany, 0.0f, 0},
        {QLocale::English, QLocale::UnitedStates, 1.0f, 1000},  // thousandths of an inch
        {QLocale::English, QLocale::UnitedStates, 0.25f, 250},
        {QLocale::English, QLocale::UnitedStates, 0.0004f, 0},  // to the nearest unit
        {QLocale::English, QLocale::UnitedStates, 0.0016f, 2},
    };
    for (const Case& c : cases) {
        use(c.language, c.territory);
        EXPECT_EQ(PpMarginToDialog(c.inches), c.units) << c.inches << " " << c.territory;
        EXPECT_NEAR(PpMarginFromDialog(c.units), c.inches, 0.001) << c.units << " " << c.territory;
    }
    use(QLocale::German, QLocale::Germany);
    EXPECT_FLOAT_EQ(PpMarginFromDialog(2540), 1.0f);
    EXPECT_FLOAT_EQ(PpMarginFromDialog(1000), 1000 / 2540.0f);
}

// The tests run with a print system that answers nothing: no printer at all.
class NoPrinter : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QPrinterInfo::availablePrinterNames().isEmpty()) << "the tests must not see a print system";
        ASSERT_FALSE(gdi::Printer::current().hasDc());
        seam::activate();
    }
    void TearDown() override {
        seam::deactivate();
        PrintPages[0] = PrintPageType{};
    }
};

TEST_F(NoPrinter, MeasurementsTakeTheirDefaults) {
    EXPECT_EQ(PrnDpi(true), 150);
    EXPECT_EQ(PrnDpi(false), 150);
    EXPECT_FLOAT_EQ(PrnPageSize(true), 8.25f);
    EXPECT_FLOAT_EQ(PrnPageSize(false), 11.7f);
    EXPECT_FLOAT_EQ(PrnMinMargin(true), 1.0f);
    EXPECT_FLOAT_EQ(PrnMinMargin(false), 1.0f);
    EXPECT_FLOAT_EQ(PrnDefaultMargin(), 1.0f);  // min(max(1, 0.825), max(1, 1.17))
}

TEST_F(NoPrinter, MarginsAreKeptWithinTheMinimumAndTwoInchesApart) {
    struct Case {
        float left, top, right, bottom;     // as set
        float eleft, etop, eright, ebottom;  // after the reset
    };
    const Case cases[] = {
        {0, 0, 0, 0, 1, 1, 1, 1},                     // raised to the minimum of 1 inch
        {1.5f, 2, 0.5f, 1.25f, 1.5f, 2, 1, 1.25f},     // room enough: only the minimum applies
        {4, 5, 3, 5, 3.6f, 4.8f, 2.6f, 4.8f},          // 8.25 - 7 and 11.7 - 10: 0.1 off both until 2 inches are left
        {6, 1, 1, 9, 5.2f, 1, 1, 8.7f},                // the margin at its minimum stays, the other goes on
    };
    for (const Case& c : cases) {
        PrintPageType& page = PrintPages[0];
        page.MarginLeft = c.left, page.MarginTop = c.top, page.MarginRight = c.right, page.MarginBottom = c.bottom;
        CurrentPage = 7;
        PrnResetPages();
        EXPECT_EQ(CurrentPage, 0);
        EXPECT_NEAR(page.MarginLeft, c.eleft, 1e-4) << c.left;
        EXPECT_NEAR(page.MarginTop, c.etop, 1e-4) << c.top;
        EXPECT_NEAR(page.MarginRight, c.eright, 1e-4) << c.right;
        EXPECT_NEAR(page.MarginBottom, c.ebottom, 1e-4) << c.bottom;
        EXPECT_GE(8.25f - page.MarginLeft - page.MarginRight, 1.999f);
    }
}

TEST_F(NoPrinter, CheckAndPageSetupReportNoDefaultPrinterAndShowNoDialog) {
    EXPECT_EQ(IniGetDefaultPrinter(), QString());
    bool dialogShown = false;
    seam::setDialogResponder([&](QDialog* d) {
        dialogShown = true;
        d->reject();
    });
    EXPECT_FALSE(PrnCheckDefaultPrinter());
    PrintPages[0].MarginLeft = 1.5f;
    PpPageSetup(false);
    EXPECT_FALSE(dialogShown);
    EXPECT_FLOAT_EQ(PrintPages[0].MarginLeft, 1.5f);
    ASSERT_EQ(seam::messageLog().size(), 2u);
    for (const seam::ShownMessage& m : seam::messageLog()) {
        EXPECT_THAT(m.text, Says("No default printer.\n\nUse Control Panel to install and select a default printer."));
    }
}

TEST_F(NoPrinter, FileMenuReachesPageSetupAndPrintSetup) {
    MfMain main;
    MnInit();
    main.MDIForm_Init();
    ScRegisterEntryPoints(true);
    int printDialogs = 0;
    seam::setDialogResponder([&](QDialog* d) {
        printDialogs += qobject_cast<QPrintDialog*>(d) != nullptr;
        d->reject();
    });
    for (const char* item : {"MnFilePageSetup", "MnFilePrintSetup"}) {
        QAction* a = main.action(item);
        ASSERT_TRUE(a) << item;
        a->setEnabled(true);
        a->trigger();
    }
    ScRegisterEntryPoints(false);
    ASSERT_EQ(seam::messageLog().size(), 1u);
    EXPECT_THAT(seam::messageLog()[0].text, Says("No default printer.\n\nUse Control Panel to install and select a default printer."));
    EXPECT_EQ(printDialogs, 1);
}

// Print Setup only confirms the printer settings: its title is the menu's command and its
// confirm button says OK, not Print.
TEST_F(NoPrinter, PrintSetupConfirmsSettingsAndPrintsNothing) {
    int shown = 0;
    seam::setDialogResponder([&](QDialog* d) {
        auto* dialog = qobject_cast<QPrintDialog*>(d);
        ASSERT_TRUE(dialog);
        ++shown;
        EXPECT_EQ(dialog->windowTitle().toStdString(), "Print Setup");
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        ASSERT_TRUE(buttons);
        QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(ok->text().remove('&').toStdString(), "OK");
        for (QAbstractButton* b : buttons->buttons()) EXPECT_NE(b->text().remove('&').toStdString(), "Print");
        d->reject();
    });
    PrnPrintSetup();
    EXPECT_EQ(shown, 1);
}

}  // namespace
