// The toolbar tooltip: shown on the tenth 50 ms step over a button, placed under the pointer.
#include "shell/main_window.h"
#include "shell/menu_refresh.h"
#include "shell/text_service.h"
#include "shell/tooltips.h"

#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

TipInputs gIn;

class TooltipTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<MfMain>();
        MnInit();
        window->MDIForm_Init();
        window->show();
        TipState = TipStateType{};
        TipSetInputSource([] { return gIn; });
        gIn = TipInputs{};
    }
    void TearDown() override {
        TipSetInputSource(nullptr);
        TipHide();
        window.reset();
    }
    QPoint over(int button) {
        QToolButton* b = window->tool(button);
        return b->mapToGlobal(QPoint(b->width() / 2, b->height() / 2));
    }
    int stepsUntilShown(int limit) {
        for (int i = 1; i <= limit; ++i) {
            TipTimer();
            if (TipWindow()->isVisible()) return i;
        }
        return 0;
    }
    std::unique_ptr<MfMain> window;
};

TEST_F(TooltipTest, RestingOnOpenShowsItsTipOnTheTenthStep) {
    window->tool(1)->setEnabled(true);
    gIn.cursor = over(1);
    EXPECT_EQ(stepsUntilShown(20), 10);
    EXPECT_EQ(TipWindow()->text().toStdString(), "Open File");
    EXPECT_EQ(TipWindow()->geometry().topLeft(), gIn.cursor + QPoint(-2, 18));
    EXPECT_EQ(window->TmTips->interval(), 50);
}

TEST_F(TooltipTest, DisabledButtonsSaySoAndMovingHides) {
    window->tool(2)->setEnabled(false);
    window->tool(3)->setEnabled(true);
    gIn.cursor = over(2);
    EXPECT_EQ(stepsUntilShown(20), 10);
    EXPECT_EQ(TipWindow()->text().toStdString(), "Save to File (Disabled)");
    // Straight to the next button: the tip is replaced at the next step.
    gIn.cursor = over(3);
    EXPECT_EQ(stepsUntilShown(3), 1);
    EXPECT_EQ(TipWindow()->text().toStdString(), "Print");
    // Off the buttons: hidden at once, and a button reached while the counter runs down
    // shows its tip on the very next step.
    gIn.cursor = window->mapToGlobal(QPoint(5, 300));
    TipTimer();
    EXPECT_FALSE(TipWindow()->isVisible());
    TipTimer();
    gIn.cursor = over(1);
    EXPECT_EQ(stepsUntilShown(3), 1);
}

TEST_F(TooltipTest, OpenMenuOrInactiveWindowShowsNothing) {
    gIn.cursor = over(1);
    EXPECT_EQ(stepsUntilShown(10), 10);
    gIn.menuOpen = true;
    TipTimer();
    EXPECT_FALSE(TipWindow()->isVisible());
    gIn.menuOpen = false;
    gIn.mainActive = false;
    EXPECT_EQ(stepsUntilShown(30), 0);
}

TEST_F(TooltipTest, ConnectButtonFollowsTheLink) {
    auto tip = [](int button) { return LangGetString(TipTextId(button)).toStdString(); };
    EXPECT_EQ(tip(0), "Connect");  // no link library connected in the tests
    EXPECT_EQ(tip(1), "Open File");
    EXPECT_EQ(tip(17), "Zoom In");
    EXPECT_EQ(tip(20), "Help");
}

}  // namespace
