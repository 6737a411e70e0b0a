// The editors' paged grid, offscreen: paging keys, scroll bar, colours, the wheel and the
// check of a cell that is left.
#include "editors/paged_grid.h"
#include "editor_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

namespace {

// 50 rows: column 1 a check box, 2 an editable number, 3 shown only.
class Rows : public GridRowSource {
public:
    std::vector<QString> values = std::vector<QString>(50);
    int rowCount() const override { return 50; }
    QString cellText(int row, int column) const override {
        return column == 2 ? values[size_t(row)] : QString("r%1").arg(row);
    }
    bool cellChecked(int row, int) const override { return row % 2 == 0; }
};

class Grid : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        for (int i = 0; i < 50; ++i) rows.values[size_t(i)] = QString::number(i * 10);
        grid = new PagedGrid({{GridColumn::Line, 10811, 40},
                              {GridColumn::Check, 10812, 40},
                              {GridColumn::Edit, 10814, 90, Qt::AlignRight, 13},
                              {GridColumn::Shown, 10815, 60}},
                             5, &rows, &window);
        grid->checkCellOnLeave = [this](int row, int, QLineEdit* cell) {
            ++checks;
            if (cell->text() == "bad") {
                MsgShow(12765);
                return false;
            }
            rows.values[size_t(row)] = cell->text();
            return true;
        };
        grid->showPage();
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    QColor base(int gridRow, int column) {
        QWidget* w = column == 1 ? grid->checkCell(gridRow, 1)->parentWidget() : grid->editCell(gridRow, column);
        return w->palette().color(column == 1 ? QPalette::Window : QPalette::Base);
    }
    void key(int k) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(k)); }

    QWidget window;
    Rows rows;
    PagedGrid* grid = nullptr;
    int checks = 0;
};

TEST_F(Grid, PagingKeysMoveInTheColumnAndScroll) {
    grid->setCellFocus(0, 2);
    EXPECT_EQ(QApplication::focusWidget(), grid->editCell(0, 2));
    const struct {
        int key;
        int row, top;
    } steps[] = {
        {Qt::Key_Up, 0, 0},          {Qt::Key_Down, 1, 0},      {Qt::Key_Return, 2, 0},
        {Qt::Key_PageDown, 7, 3},    {Qt::Key_PageDown, 12, 8}, {Qt::Key_PageUp, 7, 7},
        {Qt::Key_End, 7, 7},         // left to the cell
        {Qt::Key_PageDown, 12, 8},   {Qt::Key_PageDown, 17, 13}, {Qt::Key_PageDown, 22, 18},
    };
    for (const auto& s : steps) {
        key(s.key);
        EXPECT_EQ(grid->currentRow(), s.row) << s.key;
        EXPECT_EQ(grid->topRow(), s.top) << s.key;
        EXPECT_EQ(grid->scrollBar()->value(), s.top);
        EXPECT_EQ(QApplication::focusWidget(), grid->editCell(s.row - s.top, 2)) << s.key;
    }
    for (int i = 0; i < 8; ++i) key(Qt::Key_PageDown);
    EXPECT_EQ(grid->currentRow(), 49);
    EXPECT_EQ(grid->topRow(), 45);
    EXPECT_EQ(grid->scrollBar()->maximum(), 45);
    EXPECT_EQ(grid->editCell(4, 2)->text(), "490");
    EXPECT_EQ(grid->lineLabel(4)->text(), "49");
}

TEST_F(Grid, CurrentRowAndFocusedCellColours) {
    grid->setCellFocus(2, 2);
    EXPECT_EQ(base(2, 2), PagedGrid::kFocusColor);
    EXPECT_EQ(base(2, 1), PagedGrid::kCurrentRowColor);
    EXPECT_EQ(base(2, 3), PagedGrid::kCurrentRowColor);
    EXPECT_EQ(base(1, 2), grid->palette().color(QPalette::Base));
    EXPECT_EQ(base(1, 3), grid->palette().color(QPalette::Button));
    grid->setCellFocus(2, 1);
    EXPECT_EQ(base(2, 1), PagedGrid::kFocusColor);
    EXPECT_EQ(base(2, 2), PagedGrid::kCurrentRowColor);
    // Scrolled out of view, the current row's colours leave the page.
    grid->scrollTo(10);
    for (int k = 0; k < 5; ++k) EXPECT_NE(base(k, 3), PagedGrid::kCurrentRowColor) << k;
    EXPECT_EQ(grid->editCell(0, 2)->text(), "100");
    EXPECT_EQ(grid->checkCell(0, 1)->isChecked(), true);
    EXPECT_EQ(grid->checkCell(1, 1)->isChecked(), false);
}

TEST_F(Grid, ARefusedCellKeepsTheFocus) {
    grid->setCellFocus(1, 2);
    QLineEdit* cell = grid->editCell(1, 2);
    cell->setText("bad");
    key(Qt::Key_Down);
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(QApplication::focusWidget(), cell);
    // A click into another row's cell is refused the same way.
    QTest::mouseClick(grid->editCell(3, 2), Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), cell);
    EXPECT_EQ(grid->currentRow(), 1);
    // So is a click on a line label.
    QTest::mouseClick(grid->lineLabel(4), Qt::LeftButton);
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_THAT(messageTexts(), ::testing::ElementsAre(Says("Only numeric input allowed in this field"), Says("Only numeric input allowed in this field"), Says("Only numeric input allowed in this field")));

    QTest::keyClicks(cell, "7");
    cell->setText("77");
    key(Qt::Key_Down);
    EXPECT_EQ(rows.values[1], "77");
    EXPECT_EQ(grid->currentRow(), 2);
    EXPECT_TRUE(takeMessages().empty());
}

TEST_F(Grid, EditsWheelAndClicksReachTheEditor) {
    QSignalSpy edited(grid, &PagedGrid::cellEdited);
    QSignalSpy checked(grid, &PagedGrid::checkClicked);
    QSignalSpy doubled(grid, &PagedGrid::cellDoubleClicked);
    QSignalSpy headers(grid, &PagedGrid::headerClicked);
    grid->scrollTo(3);
    grid->setCellFocus(4, 2);
    QTest::keyClicks(QApplication::focusWidget(), "5");
    ASSERT_EQ(edited.size(), 1);
    EXPECT_EQ(edited[0][0].toInt(), 4);
    EXPECT_EQ(edited[0][2].toString(), "5");
    grid->showPage();  // a refill is no edit
    EXPECT_EQ(edited.size(), 1);
    QTest::mouseClick(grid->checkCell(2, 1), Qt::LeftButton);
    ASSERT_EQ(checked.size(), 1);
    EXPECT_EQ(checked[0][0].toInt(), 5);
    QTest::mouseDClick(grid->editCell(0, 3), Qt::LeftButton);
    ASSERT_GE(doubled.size(), 1);
    EXPECT_EQ(doubled[0][0].toInt(), 3);
    QTest::mouseClick(grid->header(2), Qt::LeftButton);
    ASSERT_EQ(headers.size(), 1);
    EXPECT_EQ(headers[0][0].toInt(), 2);

    // A turn over a cell reaches the grid (a cell takes no wheel of its own).
    const QPoint at = grid->editCell(2, 3)->geometry().center();
    QWheelEvent down(at, grid->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid, &down);
    EXPECT_GT(grid->topRow(), 3);
    EXPECT_EQ(grid->scrollBar()->value(), grid->topRow());
}

}  // namespace
