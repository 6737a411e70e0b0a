// Text service against the real string library beside the tests.
#include "shell/text_service.h"
#include "entry_spies.h"
#include "shell_test_support.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// Each test starts with no connection registered, so "@3" has no instrument to name.
class TextService : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterConnection(nullptr);
    }
};

TEST_F(TextService, PlaceholderExpansionTable) {
    const QString product = QStringLiteral("Lumivo");
    const QString receiver = QStringLiteral("Portable Receiver");
    const QString maker = LangGetString(11802);
    // The assert keeps the "@4" case from passing on two empty texts.
    ASSERT_FALSE(maker.isEmpty());
    struct Case {
        const char* in;
        QString out;
    } cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"@", "@"},                       // "@" at the very end stays
        {"a@", "a@"},
        {"@x", "@x"},                     // any other character is kept
        {"@0@6", "@0@6"},
        {"@@5", "@" + product},           // the second "@" starts the placeholder
        {"@1", receiver},
        {"@2", receiver},
        {"@3", "NO"},                     // no known instrument identified yet
        {"@4", maker},
        {"@5", product},
        {"x@5y@1z", "x" + product + "y" + receiver + "z"},
        {"@@@", "@@@"},
    };
    // In "@@5" the first "@" is followed by "@", not a placeholder digit, so it is kept, and the
    // second "@" with the "5" becomes the product: "@Lumivo".
    for (const Case& c : cases) EXPECT_EQ(LangExpandPlaceholders(QString::fromUtf8(c.in)), c.out) << c.in;
}

TEST_F(TextService, InstrumentPrefixFollowsTheConnectSequence) {
    {
        // The braces end this spy before the second one is made. Here the prefix is string 11804,
        // which expands to "QV".
        PrefixSpy connection([] { return LangGetString(11804); });
        EXPECT_EQ(LangExpandPlaceholders(QStringLiteral("@3 model")), QStringLiteral("QV model"));
    }
    // A prefix source that leads back to itself still ends.
    PrefixSpy connection([] { return QStringLiteral("<@3>"); });
    // The prefix "<@3>" expands into itself. A result starting with "<<" shows that at least two
    // rounds ran before expansion stopped.
    EXPECT_TRUE(LangExpandPlaceholders(QStringLiteral("@3")).startsWith(QStringLiteral("<<")));
}

TEST_F(TextService, LookUpsDefaultsAndArguments) {
    EXPECT_EQ(LangGetString(13100), QStringLiteral("OK"));
    EXPECT_EQ(LangGetString(11800), QString());           // the table has no 11800
    EXPECT_EQ(LangGetString(60000), QString());
    EXPECT_EQ(LangGetStringDef(11800, QStringLiteral("dflt")), QStringLiteral("dflt"));
    // The default text is expanded too, so "@5" gives the product.
    EXPECT_EQ(LangGetStringDef(11800, QStringLiteral("@5")), QStringLiteral("Lumivo"));
    EXPECT_EQ(LangGetString(12705), QStringLiteral("%s  library not found."));
    // The argument replaces the "%s".
    EXPECT_EQ(LangGetString1(12705, QStringLiteral("LIBPIXLOR.SO")), QStringLiteral("LIBPIXLOR.SO  library not found."));
    // Argument texts are expanded too, and a "%s" inside them stays as it is.
    EXPECT_EQ(LangGetString1(12705, QStringLiteral("a@5b")), QStringLiteral("aLumivob  library not found."));
    // An argument of "%s" is not replaced again.
    EXPECT_EQ(LangGetString1(12705, QStringLiteral("%s")), QStringLiteral("%s  library not found."));
    // Non-ASCII text crosses the ANSI boundary both ways.
    EXPECT_EQ(LangGetString1(12705, QStringLiteral("Mess\u00e4ger \u00b5V")),
              QStringLiteral("Mess\u00e4ger \u00b5V  library not found."));
    // A missing id gives an empty text even with an argument.
    EXPECT_EQ(LangGetString1(11800, QStringLiteral("x")), QString());
}

TEST_F(TextService, ControlsGetTextByKind) {
    QPushButton button(QStringLiteral("design"));
    button.setGeometry(10, 20, 80, 25);
    LangApplyControl(&button, 13101);
    EXPECT_EQ(button.text(), QStringLiteral("&Yes"));
    EXPECT_EQ(button.geometry(), QRect(10, 20, 80, 25));  // no delta texts in the table

    QPushButton keeps(QStringLiteral("design"));
    // A missing id leaves the design text.
    LangApplyControl(&keeps, 11800);
    EXPECT_EQ(keeps.text(), QStringLiteral("design"));

    QLineEdit edit(QStringLiteral("old"));
    LangApplyControl(&edit, 13100);
    EXPECT_EQ(edit.text(), QStringLiteral("OK"));

    QListWidget list;
    list.addItem(QStringLiteral("row"));
    LangApplyControl(&list, 13100);
    // Applying a text to a list keeps its single row.
    EXPECT_EQ(list.count(), 1);

    QLabel label;
    LangApplyControl(&label, 12705);
    // Plain text shows the "%s" and any markup exactly as written.
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(label.text(), QStringLiteral("%s  library not found."));

    QWidget form;
    form.setWindowTitle(QStringLiteral("design"));
    // The title comes from the second id, 13100. The first id finds no layout text here.
    LangApplyForm(&form, 11700, 13100);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("OK"));
}

// Layout texts by id + 10000, in twips (15 per pixel): 1 has three numbers, 2 has four.
int fakeCtrlSizes(uint32_t id, int32_t v[4]) {
    // Returns how many numbers it filled. Ids other than 10001 and 10002 give 0.
    if (id == 10001) {
        v[0] = 150, v[1] = 300, v[2] = 450;
        return 3;
    }
    if (id == 10002) {
        v[0] = 150, v[1] = 300, v[2] = 450, v[3] = 600;
        return 4;
    }
    return 0;
}

TEST(TextServiceLayout, DeltasAreAddedByKindOfControl) {
    // Layout texts now come from fakeCtrlSizes: 150, 300, 450 and 600 twips are 10, 20, 30 and 40
    // pixels.
    LangSetCtrlSizeSourceForTest(fakeCtrlSizes);
    struct Case {
        const char* kind;
        uint32_t id;
        QRect expected;
    };
    // Each control starts at (10, 20), sized 100 by 50, before the deltas are added.
    auto apply = [](QWidget* w, uint32_t id) {
        w->setGeometry(10, 20, 100, 50);
        LangApplyControl(w, id);
        return w->geometry();
    };
    QComboBox dropDown, simple;
    // This property marks the combo as simple, so it also takes the height delta.
    simple.setProperty("comboStyle", 1);
    QListWidget list;
    QPushButton button;
    QFrame line;
    line.setFrameShape(QFrame::HLine);
    // Three numbers give left 10 + 10 = 20, top 20 + 20 = 40 and width 100 + 30 = 130.
    EXPECT_EQ(apply(&dropDown, 1), QRect(20, 40, 130, 50));   // three numbers move and widen a combo
    EXPECT_EQ(apply(&dropDown, 2), QRect(20, 40, 130, 50));   // its height stays unless it is simple
    EXPECT_EQ(apply(&simple, 2), QRect(20, 40, 130, 90));
    // A list given only three numbers is not moved.
    EXPECT_EQ(apply(&list, 1), QRect(10, 20, 100, 50));       // others need all four
    // Four numbers also add 40 to the height: 50 + 40 = 90.
    EXPECT_EQ(apply(&list, 2), QRect(20, 40, 130, 90));
    EXPECT_EQ(apply(&button, 2), QRect(20, 40, 130, 90));
    // Id 3 finds no layout text.
    EXPECT_EQ(apply(&button, 3), QRect(10, 20, 100, 50));
    // A line's end points move: (10,20)-(109,69) becomes (20,40)-(139,109).
    EXPECT_EQ(apply(&line, 2), QRect(QPoint(20, 40), QPoint(139, 109)));
    // A line given only three numbers stays where it is.
    EXPECT_EQ(apply(&line, 1), QRect(10, 20, 100, 50));

    QWidget form;
    form.setGeometry(100, 100, 300, 200);
    // Id 2 gives the form four deltas. 11800 has no title text.
    LangApplyForm(&form, 2, 11800);
    // 100 + 10, 100 + 20, 300 + 30 and 200 + 40.
    EXPECT_EQ(form.geometry(), QRect(110, 120, 330, 240));
    // Clears the test source set above.
    LangSetCtrlSizeSourceForTest(nullptr);
}

TEST(TextServiceFixed, MissingLibraryText) {
    // The library name appears upper-cased inside the fixed text.
    EXPECT_EQ(LangLibraryMissingText(QStringLiteral("libFennick.so")),
              QStringLiteral("Lumivo library LIBFENNICK.SO can not be loaded.\nRun setup again.\nLumivo aborted."));
}

}  // namespace
