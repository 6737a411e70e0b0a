// The Save As dialog shown for real (offscreen) and answered the way a user would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <string>

#include "fennick.h"
#include "oleaut/bstr.h"
#include "save_as_dialog.h"
#include "desktop/shell.h"

// Fontconfig keeps its caches to the end of the process; the widget tests load it.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace {

constexpr char kFilter[] = "PNG picture|*.png|BMP picture|*.bmp|All files|*.*";

class SaveAsDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "fennick_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
    }

    void TearDown() override {
        fennick::setSaveAsDriver(nullptr);
        fennick::setSaveAsHelpHandler(nullptr);
    }

    static QLineEdit* nameEdit(QFileDialog& d) { return d.findChild<QLineEdit*>("fileNameEdit"); }

    static void type(QFileDialog& d, const QString& text) {
        QLineEdit* edit = nameEdit(d);
        ASSERT_NE(edit, nullptr);
        edit->setText(text);  // as typed, without the completer's popup
    }

    static void pressOk(QFileDialog& d) { QTest::keyClick(nameEdit(d), Qt::Key_Return); }

    // Runs the exported dialog; the driver answers it. Returns the path or "<null>".
    std::string run(int16_t index, int32_t flags, const std::function<void(QFileDialog&)>& driver,
                    const char* initialFile = "") {
        fennick::setSaveAsDriver([driver](QFileDialog& d) {
            QTimer::singleShot(10000, &d, [&d] { d.reject(); });  // a stuck dialog fails, never hangs
            driver(d);
        });
        std::string folder = dir.path().toStdString();
        BSTR r = GenFileSaveDlg(nullptr, "File Save", kFilter, index, flags, "lumivo.chm", 11600, folder.c_str(),
                                initialFile);
        if (!r) return "<null>";
        std::string s(oleaut::byteView(r));
        oleaut::freeString(r);
        return s;
    }

    std::string inDir(const std::string& name) { return dir.path().toStdString() + "/" + name; }

    QTemporaryDir dir;
};

TEST_F(SaveAsDialogTest, NameWithoutExtensionGetsTheSelectedTypes) {
    QString shown;
    std::string path = run(2, 0, [&](QFileDialog& d) {
        type(d, "Picture");
        pressOk(d);
        shown = nameEdit(d)->text();
    });
    EXPECT_EQ(shown, "picture.bmp");
    EXPECT_EQ(path, inDir("picture.bmp"));
}

TEST_F(SaveAsDialogTest, NameWithExtensionStaysAsTyped) {
    std::string path = run(1, 0, [&](QFileDialog& d) {
        type(d, "data.txt");
        pressOk(d);
    });
    EXPECT_EQ(path, inDir("data.txt"));
}

TEST_F(SaveAsDialogTest, ChangingTheTypeChangesTheExtension) {
    QString afterSwitch;
    std::string path = run(1, 0, [&](QFileDialog& d) {
        type(d, "Report.PNG");
        auto* combo = d.findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(combo, nullptr);
        QTest::keyClick(combo, Qt::Key_Down);  // PNG -> BMP
        afterSwitch = nameEdit(d)->text();
        pressOk(d);
    });
    EXPECT_EQ(afterSwitch, "report.bmp");
    EXPECT_EQ(path, inDir("report.bmp"));
}

TEST_F(SaveAsDialogTest, WildcardTypeAddsNoExtension) {
    std::string path = run(3, 0, [&](QFileDialog& d) {
        type(d, "notes");
        pressOk(d);
    });
    EXPECT_EQ(path, inDir("notes"));
}

TEST_F(SaveAsDialogTest, InitialFileAndFolderCaseAreKept) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("Sub"));
    std::string path = run(1, 0, [&](QFileDialog& d) {
        EXPECT_EQ(nameEdit(d)->text(), "Start.png");
        type(d, "Sub/Picture");
        pressOk(d);
    }, "Start.png");
    EXPECT_EQ(path, inDir("Sub/picture.png"));
}

TEST_F(SaveAsDialogTest, TypedFolderNameOpensTheFolder) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("lists"));
    std::string path = run(1, 0, [&](QFileDialog& d) {
        type(d, "lists");
        pressOk(d);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.directory().dirName(), "lists");
        type(d, "Mem");
        pressOk(d);
    });
    EXPECT_EQ(path, inDir("lists/mem.png"));
}

TEST_F(SaveAsDialogTest, CancelGivesNull) {
    EXPECT_EQ(run(1, 0, [](QFileDialog& d) { d.reject(); }), "<null>");
}

TEST_F(SaveAsDialogTest, HelpButtonCallsHelpAndLeavesDialogOpen) {
    std::string file;
    int context = 0;
    fennick::setSaveAsHelpHandler([&](const std::string& f, int c) {
        file = f;
        context = c;
    });
    bool stillOpen = false;
    std::string path = run(1, 0x10, [&](QFileDialog& d) {
        auto* box = d.findChild<QDialogButtonBox*>();
        ASSERT_NE(box, nullptr);
        QPushButton* help = box->button(QDialogButtonBox::Help);
        ASSERT_NE(help, nullptr);
        QTest::mouseClick(help, Qt::LeftButton);
        stillOpen = d.isVisible();
        d.reject();
    });
    EXPECT_EQ(file, "lumivo.chm");
    EXPECT_EQ(context, 11600);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(path, "<null>");
}

TEST_F(SaveAsDialogTest, HelpButtonOpensTheTopicThroughTheHelpLayer) {
    QDir(dir.path()).mkpath("LUMIVO");
    QFile map(dir.filePath("LUMIVO/map.txt"));
    ASSERT_TRUE(map.open(QIODevice::WriteOnly));
    map.write("11600=save_as.html\n");
    map.close();
    QFile page(dir.filePath("LUMIVO/save_as.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    QUrl opened;
    desktop::setUrlOpener([&](const QUrl& url) {
        opened = url;
        return true;
    });
    fennick::setSaveAsDriver([](QFileDialog& d) {
        QTest::mouseClick(d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Help), Qt::LeftButton);
        d.reject();
    });
    std::string helpFile = dir.filePath("LUMIVO.chm").toStdString();
    EXPECT_EQ(GenFileSaveDlg(nullptr, "File Save", kFilter, 1, 0x10, helpFile.c_str(), 11600, nullptr, nullptr),
              nullptr);
    desktop::setUrlOpener(nullptr);
    EXPECT_EQ(opened, QUrl::fromLocalFile(dir.filePath("LUMIVO/save_as.html")));
}

TEST_F(SaveAsDialogTest, NoHelpButtonWithoutTheFlag) {
    run(1, 0, [&](QFileDialog& d) {
        auto* box = d.findChild<QDialogButtonBox*>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->button(QDialogButtonBox::Help), nullptr);
        d.reject();
    });
}

TEST(SaveAsFilter, ExtensionsOfTypes) {
    struct Case {
        const char* filter;
        int index;
        const char* ext;
    } cases[] = {{"A|*.PNG|B|*.bmp", 1, "png"},      {"A|*.PNG|B|*.bmp", 2, "bmp"}, {"A|*.PNG|B|*.bmp", 3, ""},
                 {"A|*.tar.gz;*.tgz|", 1, "targz"}, {"All|*.*", 1, "*"},          {"A|noext", 1, ""},
                 {"A|*.png", 0, ""}};
    for (const Case& c : cases) EXPECT_EQ(fennick::filterExtension(c.filter, c.index), c.ext) << c.filter;
    QStringList filters = fennick::nameFiltersOf("PNG|*.png;*.PNG|BMP|*.bmp||");
    EXPECT_EQ(filters, QStringList({"PNG (*.png *.PNG)", "BMP (*.bmp)"}));
}

TEST_F(SaveAsDialogTest, WindowFromPointFindsTheTopLevelWindow) {
    QWidget w;
    w.setGeometry(100, 100, 200, 150);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(GenWindowFromPoint(150, 150), w.windowHandle());
    EXPECT_EQ(GenWindowFromPoint(5000, 5000), nullptr);
}

TEST_F(SaveAsDialogTest, DoEventsDispatchesWaitingEvents) {
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    for (int i = 0; i < 10 && !ran; ++i) GenDoEvents();
    EXPECT_TRUE(ran);
}

}  // namespace
