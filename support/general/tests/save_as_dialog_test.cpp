// The Save As dialog shown for real (offscreen) and answered the way a user would.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <string>
#include <vector>

#include "fennick.h"
#include "oleaut/bstr.h"
#include "save_as_dialog.h"
#include "desktop/file_dialogs.h"
#include "desktop/shell.h"

// Fontconfig keeps its caches to the end of the process; the widget tests load it.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace {

// Three types: index 1 is PNG and 2 is BMP. Index 3 is the wildcard type, whose "*" extension adds
// nothing to a typed name.
constexpr char kFilter[] = "PNG picture|*.png|BMP picture|*.bmp|All files|*.*";

class SaveAsDialogTest : public ::testing::Test {
protected:
    // One QApplication serves the whole process. argc and argv are static because QApplication
    // keeps references to them for its lifetime.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "fennick_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
    }

    // Clears both seams so that no test's driver or help handler outlives it.
    void TearDown() override {
        fennick::setSaveAsDriver(nullptr);
        fennick::setSaveAsHelpHandler(nullptr);
    }

    // The dialog's name box; a toolkit that builds it otherwise fails the test here.
    static QLineEdit* nameEdit(QFileDialog& d) {
        QLineEdit* box = desktop::fileDialogParts(d).nameBox;
        EXPECT_NE(box, nullptr) << "the dialog's name box is not found";
        return box;
    }

    static void type(QFileDialog& d, const QString& text) {
        QLineEdit* edit = nameEdit(d);
        ASSERT_NE(edit, nullptr);
        edit->setText(text);  // as typed, without the completer's popup
    }

    // Return in the name box accepts as a user would, so the dialog's own handling of folder names
    // and the replace question runs.
    static void pressOk(QFileDialog& d) { QTest::keyClick(nameEdit(d), Qt::Key_Return); }

    // Runs the exported dialog; the driver answers it. Returns the path or "<null>".
    std::string run(int16_t index, int32_t flags, const std::function<void(QFileDialog&)>& driver,
                    const char* initialFile = "") {
        fennick::setSaveAsDriver([driver](QFileDialog& d) {
            // The timer is parented to the dialog, so it goes away with it. If the driver leaves
            // the dialog open, this reject ends the run after 10 seconds.
            QTimer::singleShot(10000, &d, [&d] { d.reject(); });  // a stuck dialog fails, never hangs
            driver(d);
        });
        std::string folder = dir.path().toStdString();
        // The help file and context 11600 are what the help tests expect to receive back; the
        // folder is this test's temporary one.
        BSTR r = GenFileSaveDlg(nullptr, "File Save", kFilter, index, flags, "lumivo.chm", 11600, folder.c_str(),
                                initialFile);
        // A null result means the user cancelled. Otherwise the string is freed once its bytes are
        // copied.
        if (!r) return "<null>";
        std::string s(oleaut::byteView(r));
        oleaut::freeString(r);
        return s;
    }

    std::string inDir(const std::string& name) { return dir.path().toStdString() + "/" + name; }

    // A fresh temporary folder for each test, removed with the fixture.
    QTemporaryDir dir;
};

TEST_F(SaveAsDialogTest, NameWithoutExtensionGetsTheSelectedTypes) {
    QString shown;
    std::string path = run(2, 0, [&](QFileDialog& d) {
        type(d, "Picture");
        pressOk(d);
        // The box is read after accepting, to see the name the dialog completed: the extension is
        // added and the typed name lower-cased.
        shown = nameEdit(d)->text();
    });
    EXPECT_EQ(shown, "picture.bmp");
    EXPECT_EQ(path, inDir("picture.bmp"));
}

TEST_F(SaveAsDialogTest, NameWithExtensionStaysAsTyped) {
    std::string path = run(1, 0, [&](QFileDialog& d) {
        // A name with its own extension keeps its case and its extension even though the PNG type
        // is selected.
        type(d, "data.txt");
        pressOk(d);
    });
    EXPECT_EQ(path, inDir("data.txt"));
}

TEST_F(SaveAsDialogTest, ChangingTheTypeChangesTheExtension) {
    QString afterSwitch;
    std::string path = run(1, 0, [&](QFileDialog& d) {
        type(d, "Report.PNG");
        QComboBox* combo = desktop::fileDialogParts(d).types;
        ASSERT_NE(combo, nullptr) << "the dialog's type list is not found";
        QTest::keyClick(combo, Qt::Key_Down);  // PNG -> BMP
        // The extension follows the new type at once, and the name is lower-cased along with it.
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
        // A relative path goes under the start folder. The folder part keeps its case, while the
        // name part is lower-cased and given .png.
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
        // Typing a folder's name and pressing Return opens that folder instead of accepting, so
        // the dialog stays up for the next name.
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.directory().dirName(), "lists");
        type(d, "Mem");
        pressOk(d);
    });
    EXPECT_EQ(path, inDir("lists/mem.png"));
}

// The name saved under is the name picked: typed with real keys or clicked in the list, quotes
// and all, beside a file named like the part between them; an existing one is replaced only
// after the user agreed where the caller asks for that.
TEST_F(SaveAsDialogTest, TheNamePickedIsTheNameSavedUnder) {
    // The "v2" file gives the quoted part of a name something real to match. The expected paths
    // show that the whole name, quotes included, is used.
    for (const char* name : {"Mast \"v2\".png", "v2", "Old.png"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name;
    }
    auto typeKeys = [](QFileDialog& d, const QString& text) {
        QLineEdit* box = nameEdit(d);
        ASSERT_NE(box, nullptr);
        box->setFocus();
        // Ctrl+A followed by real keystrokes replaces the text through the box's own key handling,
        // unlike the setText in type.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
    };
    // Clicks a listed name once the folder is listed, scrolled to as a user would.
    auto click = [this](QFileDialog& d, const QString& name) {
        const desktop::FileDialogParts parts = desktop::fileDialogParts(d);
        ASSERT_TRUE(parts.complete()) << "the dialog's name box, type list or folder list is not found";
        const QModelIndex folder = parts.model->index(dir.path());
        // Waiting for the rows makes sure the folder model has loaded before a row's place is
        // measured.
        ASSERT_TRUE(QTest::qWaitFor([&] { return parts.model->rowCount(folder) == 2; }));  // the PNG type lists two
        const QModelIndex row = parts.model->index(dir.filePath(name));
        parts.list->setFocus();
        parts.list->scrollTo(row);
        const QRect at = parts.list->visualRect(row);
        // A real click must land inside the visible viewport, so the row is scrolled to and its
        // centre checked first.
        ASSERT_TRUE(parts.list->viewport()->rect().contains(at.center())) << name.toStdString();
        QTest::mouseClick(parts.list->viewport(), Qt::LeftButton, Qt::NoModifier, at.center());
    };
    // Answers the replace question the dialog asks, logging it.
    std::vector<std::string> asked;
    auto answer = [&](QMessageBox::StandardButton button) {
        // A zero-delay timer runs inside the message box's own event loop. It must be queued
        // before pressOk, which does not return until the box is answered.
        QTimer::singleShot(0, [&asked, button] {
            ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }));
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            asked.push_back(box->text().toStdString());
            QTest::mouseClick(box->button(button), Qt::LeftButton);
        });
    };
    EXPECT_EQ(run(1, 0, [&](QFileDialog& d) {
                  typeKeys(d, "say \"hi\"");
                  pressOk(d);
              }),
              inDir("say \"hi\".png"));
    EXPECT_EQ(run(1, 0, [&](QFileDialog& d) {
                  // Clicking selects the listed file, and Return in the list accepts it.
                  click(d, "Mast \"v2\".png");
                  QTest::keyClick(desktop::fileDialogParts(d).list, Qt::Key_Return);
              }),
              inDir("Mast \"v2\".png"));
    // Clicked, then the box typed over: the name typed stands.
    EXPECT_EQ(run(1, 0, [&](QFileDialog& d) {
                  click(d, "Old.png");
                  typeKeys(d, "New");
                  pressOk(d);
              }),
              inDir("new.png"));
    // An existing file, "Mast \"v2\".png", was picked above with no question asked, because flag
    // 0x2 was not set.
    EXPECT_TRUE(asked.empty());
    bool stillOpen = false;
    // 0x2 is kSaveAsOverwritePrompt. Answering No keeps the dialog open; answering Yes then
    // accepts the existing name as typed.
    EXPECT_EQ(run(1, 0x2, [&](QFileDialog& d) {
                  typeKeys(d, "Old.png");
                  answer(QMessageBox::No);
                  pressOk(d);
                  stillOpen = d.isVisible();
                  answer(QMessageBox::Yes);
                  pressOk(d);
              }),
              inDir("Old.png"));
    EXPECT_TRUE(stillOpen);
    // One question for each Return, both with the same text.
    EXPECT_EQ(asked, std::vector<std::string>(2, "Old.png already exists.\nDo you want to replace it?"));
}

TEST_F(SaveAsDialogTest, CancelGivesNull) {
    EXPECT_EQ(run(1, 0, [](QFileDialog& d) { d.reject(); }), "<null>");
}

TEST_F(SaveAsDialogTest, HelpButtonCallsHelpAndLeavesDialogOpen) {
    std::string file;
    int context = 0;
    // The handler takes the help layer's place and receives the request's help file and context
    // unchanged.
    fennick::setSaveAsHelpHandler([&](const std::string& f, int c) {
        file = f;
        context = c;
    });
    bool stillOpen = false;
    // 0x10 is kSaveAsShowHelp, which adds the Help button.
    std::string path = run(1, 0x10, [&](QFileDialog& d) {
        auto* box = d.findChild<QDialogButtonBox*>();
        ASSERT_NE(box, nullptr);
        QPushButton* help = box->button(QDialogButtonBox::Help);
        ASSERT_NE(help, nullptr);
        QTest::mouseClick(help, Qt::LeftButton);
        // Pressing Help must not close the dialog, so the driver rejects it itself.
        stillOpen = d.isVisible();
        d.reject();
    });
    EXPECT_EQ(file, "lumivo.chm");
    EXPECT_EQ(context, 11600);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(path, "<null>");
}

TEST_F(SaveAsDialogTest, HelpButtonOpensTheTopicThroughTheHelpLayer) {
    // With no help handler set, the help layer runs. A LUMIVO folder beside LUMIVO.chm maps
    // context 11600 to save_as.html, and the test expects that page to be opened.
    QDir(dir.path()).mkpath("LUMIVO");
    QFile map(dir.filePath("LUMIVO/map.txt"));
    ASSERT_TRUE(map.open(QIODevice::WriteOnly));
    map.write("11600=save_as.html\n");
    map.close();
    QFile page(dir.filePath("LUMIVO/save_as.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    QUrl opened;
    // The stub records the URL instead of opening it.
    desktop::setUrlOpener([&](const QUrl& url) {
        opened = url;
        return true;
    });
    fennick::setSaveAsDriver([](QFileDialog& d) {
        QTest::mouseClick(d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Help), Qt::LeftButton);
        d.reject();
    });
    std::string helpFile = dir.filePath("LUMIVO.chm").toStdString();
    // A null folder and a null file are accepted, and a rejected dialog gives a null result.
    EXPECT_EQ(GenFileSaveDlg(nullptr, "File Save", kFilter, 1, 0x10, helpFile.c_str(), 11600, nullptr, nullptr),
              nullptr);
    // Restored so that later tests get the real opener.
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
    // The extension comes from the first pattern, so "*.tar.gz;*.tgz" gives "targz". An index of
    // 0, an index past the last type, or a pattern with no dot gives an empty extension.
    for (const Case& c : cases) EXPECT_EQ(fennick::filterExtension(c.filter, c.index), c.ext) << c.filter;
    // Patterns split by ";" are joined with spaces inside the parentheses, and the empty trailing
    // pair is dropped.
    QStringList filters = fennick::nameFiltersOf("PNG|*.png;*.PNG|BMP|*.bmp||");
    EXPECT_EQ(filters, QStringList({"PNG (*.png *.PNG)", "BMP (*.bmp)"}));
}

TEST_F(SaveAsDialogTest, WindowFromPointFindsTheTopLevelWindow) {
    QWidget w;
    w.setGeometry(100, 100, 200, 150);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Coordinates are global; 5000,5000 is expected to lie outside every window shown, so the
    // result is null.
    EXPECT_EQ(GenWindowFromPoint(150, 150), w.windowHandle());
    EXPECT_EQ(GenWindowFromPoint(5000, 5000), nullptr);
}

TEST_F(SaveAsDialogTest, DoEventsDispatchesWaitingEvents) {
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    // The loop allows up to ten passes, since one pass is not bound to reach the zero-delay timer.
    for (int i = 0; i < 10 && !ran; ++i) GenDoEvents();
    EXPECT_TRUE(ran);
}

}  // namespace
