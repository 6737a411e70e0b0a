// The description options dialog: limits by window kind, Apply, Default, Close and Cancel.
#include "screens/description_options.h"
#include "shell/message_service.h"
#include "shell/test_seam.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QPushButton>
#include <gtest/gtest.h>

#include "accessible_walk.h"

namespace {

// Cuts a text into lines of at most n characters (stands in for the screen windows' rule).
QString cutLines(const QString& text, int16_t n) {
    // Slices the text every n characters from its start and joins the pieces with CRLF, so 200 x's
    // at n = 50 give four lines of 50 and an empty text gives an empty string.
    QStringList lines;
    for (int i = 0; i < text.size(); i += n) lines << text.mid(i, n);
    return lines.join("\r\n");
}

// The dialog reaches this window only through the pointers and callbacks of DescrTarget. The
// description holds 200 x's padded with blanks to 1120 characters, the pane holds the unpadded 200
// x's, and relayouts counts the relayout calls.
struct Window {
    int16_t lineWidth = 70;
    QString description = QString(200, 'x').leftJustified(1120, ' ');
    QString pane = QString(200, 'x');
    int relayouts = 0;
    // Every pointer and lambda here captures this, so the Window must outlive any FmDescription
    // built from the target.
    DescrTarget target(int kind) {
        DescrTarget t;
        t.kind = kind;
        t.lineWidth = &lineWidth;
        t.description = &description;
        t.paneText = [this] { return pane; };
        t.setPaneText = [this](const QString& s) { pane = s; };
        t.relayout = [this] { ++relayouts; };
        t.cutLines = cutLines;
        return t;
    }
};

class DescriptionTest : public ::testing::Test {
protected:
    void SetUp() override { seam::activate(); }
    void TearDown() override { seam::deactivate(); }
    // Shows the dialog; script runs while it is open.
    int16_t run(Window& w, int kind, std::function<void(FmDescription*)> script) {
        FmDescription dlg(w.target(kind));
        bool ran = false;
        seam::setDialogResponder([&](QDialog* d) {
            script(static_cast<FmDescription*>(d));
            ran = true;
        });
        const int16_t r = DlgShow(&dlg);
        seam::setDialogResponder({});
        EXPECT_TRUE(ran) << "the dialog did not open";
        return r;
    }
};

TEST_F(DescriptionTest, ValidIntFollowsTheKindLimits) {
    Window w;
    FmDescription screen(w.target(2));
    FmDescription sweep(w.target(1));
    // By these rows a screen window (kind 2) accepts 40 to 100 and a sweep window (kind 1) accepts
    // 60 to 110. Halves round to even ("75.5" gives 76, "74.5" gives 74), outer blanks are allowed
    // but inner blanks and trailing letters are not, and "+6e1" reads as 60.
    const std::tuple<const char*, bool, bool, int> cases[] = {
        // text, valid for a screen window, valid for a sweep window, value
        {"40", true, false, 40},   {"100", true, true, 100}, {"39", false, false, 39}, {"101", false, true, 101},
        {"110", false, true, 110}, {"111", false, false, 111}, {"75.5", true, true, 76}, {"74.5", true, true, 74},
        {"abc", false, false, 0},  {"", false, false, 0},      {"99999", false, false, 0},
        {"50abc", false, false, 0}, {"5 0", false, false, 0},  {" 50 ", true, false, 50}, {"+6e1", true, true, 60},
    };
    for (auto [text, okScreen, okSweep, value] : cases) {
        int16_t v = 0;
        EXPECT_EQ(screen.ValidInt(text, v), okScreen) << text;
        // The value is checked only where the screen window accepts the text; the sweep result is
        // checked only for validity.
        if (okScreen) {
            EXPECT_EQ(v, value) << text;
        }
        EXPECT_EQ(sweep.ValidInt(text, v), okSweep) << text;
    }
}

TEST_F(DescriptionTest, ApplyTwiceThenCancelRestores) {
    Window w;
    const QString opening = w.pane;
    // Kind 2 is a screen window, whose default width is 70.
    const int16_t result = run(w, 2, [&](FmDescription* d) {
        EXPECT_TRUE(DescrOptionsOpen);
        EXPECT_EQ(d->LbDefault->text().toStdString(), "The default for this type of window is 70");
        d->Tb->setText("50");
        d->apply();
        EXPECT_EQ(w.lineWidth, 50);
        EXPECT_EQ(w.pane, cutLines(QString(200, 'x'), 50));
        d->Tb->setText("80");
        d->apply();
        EXPECT_EQ(w.pane, cutLines(QString(200, 'x'), 80));  // cut from the opening text, not the last
        d->cancel();
    });
    // Cancel returns 1 and undoes both Applies: the width, the pane and the padded description are
    // back as they opened, and the dialog no longer counts as open.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(w.lineWidth, 70);
    EXPECT_EQ(w.pane, opening);
    EXPECT_EQ(w.description, QString(200, 'x').leftJustified(1120, ' '));
    EXPECT_FALSE(DescrOptionsOpen);
}

TEST_F(DescriptionTest, CloseKeepsTheCutText) {
    Window w;
    const int16_t result = run(w, 2, [&](FmDescription* d) {
        d->Tb->setText("50");
        d->closeKeep();
    });
    // Close returns 0 and writes the cut lines into the description, without the blanks that
    // padded the opening text to 1120.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(w.lineWidth, 50);
    EXPECT_EQ(w.description, cutLines(QString(200, 'x'), 50)) << "stored without trailing blanks";
}

TEST_F(DescriptionTest, OutOfRangeIsRefusedWithTheLimits) {
    Window w;
    w.lineWidth = 90;
    run(w, 1, [&](FmDescription* d) {
        d->Tb->setText("111");
        d->apply();
        d->closeKeep();  // refused as well: the dialog stays open
        EXPECT_TRUE(d->isVisible());
        d->setDefault();
        EXPECT_EQ(d->Tb->text().toStdString(), "90");
        d->cancel();
    });
    // One message for the refused Apply and one for the refused Close; the first names the sweep
    // limits 60 and 110.
    ASSERT_EQ(seam::messageLog().size(), 2u);
    EXPECT_EQ(seam::messageLog()[0].text.toStdString(), "You must specify a number between 60 and 110.");
    // Nothing was accepted, so the width stays at 90.
    EXPECT_EQ(w.lineWidth, 90);
}

TEST_F(DescriptionTest, DefaultThenCloseKeepsTheDefault) {
    Window w;
    w.lineWidth = 55;
    run(w, 2, [&](FmDescription* d) {
        d->setDefault();
        d->closeKeep();
    });
    // Default sets the box to 70, the screen window's default, and Close keeps it over the earlier
    // 55.
    EXPECT_EQ(w.lineWidth, 70);
}

}  // namespace

namespace {

// The value box is read by its two label lines, the arrows by what they do.
TEST_F(DescriptionTest, EveryReachableControlIsNamed) {
    Window w;
    run(w, 2, [&](FmDescription* d) {
        d->show();
        const auto unnamed = a11y::unnamedControls(d);
        EXPECT_TRUE(unnamed.empty()) << ::testing::PrintToString(unnamed);
        // The value box is named by its two label texts joined with one blank.
        EXPECT_EQ(a11y::nameOf(d->Tb).toStdString(), (d->LbText1->text() + " " + d->LbText2->text()).toStdString());
        EXPECT_NE(a11y::nameOf(d->UpDown->up), a11y::nameOf(d->UpDown->down));
        d->cancel();
    });
}

}  // namespace
