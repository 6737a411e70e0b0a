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

#include <cstdlib>

namespace {

// 50 rows: column 1 a check box, 2 an editable number, 3 shown only.
class Rows : public GridRowSource {
public:
    // Fifty texts for column 2, filled in SetUp as the row times ten (row 7 holds "70"); the
    // grid's leave check writes an accepted cell back here, so the next page fill shows it.
    std::vector<QString> values = std::vector<QString>(50);
    int rowCount() const override { return 50; }
    // Column 2 comes from values; every other column shows "r" and the row number, so only column
    // 2 can tell rows apart by content.
    QString cellText(int row, int column) const override {
        return column == 2 ? values[size_t(row)] : QString("r%1").arg(row);
    }
    // Even rows are checked: after scrolling to row 10, grid row 0 (list row 10) shows checked and
    // grid row 1 (list row 11) does not.
    bool cellChecked(int row, int) const override { return row % 2 == 0; }
};

class Grid : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        for (int i = 0; i < 50; ++i) rows.values[size_t(i)] = QString::number(i * 10);
        // Four columns over the 50 rows with 5 grid rows to a page; the paging test relies on that
        // height, since Page Down from row 2 lands on row 7 with row 3 on top.
        grid = new PagedGrid({{GridColumn::Line, 10811, 40},
                              {GridColumn::Check, 10812, 40},
                              {GridColumn::Edit, 10814, 90, Qt::AlignRight, 13},
                              {GridColumn::Shown, 10815, 60}},
                             5, &rows, &window);
        // Counts each leave check; the text "bad" shows message 12765 and returns false, which
        // keeps the current row and the focus where they are. Any other text is stored in
        // rows.values and accepted.
        grid->checkCellOnLeave = [this](int row, int, QLineEdit* cell) {
            ++checks;
            if (cell->text() == "bad") {
                MsgShow(12765);
                return false;
            }
            rows.values[size_t(row)] = cell->text();
            return true;
        };
        // The page is filled before the window shows, and the window is made active so key clicks
        // find a focus widget.
        grid->showPage();
        window.show();
        QApplication::setActiveWindow(&window);
        // Without an active window QApplication::focusWidget() can be null, and key() would then
        // click into nothing.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Colour of a cell as the tests read it: a check column cell is coloured on the check box's
    // parent (Window role), a text cell on the line edit itself (Base role).
    QColor base(int gridRow, int column) {
        QWidget* w = column == 1 ? grid->checkCell(gridRow, 1)->parentWidget() : grid->editCell(gridRow, column);
        return w->palette().color(column == 1 ? QPalette::Window : QPalette::Base);
    }
    // Goes to whichever widget has the focus, so every step follows the grid's own focus moves.
    void key(int k) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(k)); }

    QWidget window;
    Rows rows;
    PagedGrid* grid = nullptr;
    int checks = 0;
};

// Paging keys move only within column 2 and keep the scroll bar equal to topRow.
TEST_F(Grid, PagingKeysMoveInTheColumnAndScroll) {
    grid->setCellFocus(0, 2);
    EXPECT_EQ(QApplication::focusWidget(), grid->editCell(0, 2));
    // Each step is a key, then the current row and top row expected. Up on row 0 stays put; Return
    // moves down like Down; Page Down puts the new row at the bottom (7 with top 3); Page Up puts
    // it at the top (7 with top 7).
    const struct {
        int key;
        int row, top;
    } steps[] = {
        {Qt::Key_Up, 0, 0},          {Qt::Key_Down, 1, 0},      {Qt::Key_Return, 2, 0},
        {Qt::Key_PageDown, 7, 3},    {Qt::Key_PageDown, 12, 8}, {Qt::Key_PageUp, 7, 7},
        {Qt::Key_End, 7, 7},         // left to the cell
        {Qt::Key_PageDown, 12, 8},   {Qt::Key_PageDown, 17, 13}, {Qt::Key_PageDown, 22, 18},
    };
    // The focused widget must be the edit cell at grid row row - top, e.g. row 12 with top 8 is
    // grid row 4.
    for (const auto& s : steps) {
        key(s.key);
        EXPECT_EQ(grid->currentRow(), s.row) << s.key;
        EXPECT_EQ(grid->topRow(), s.top) << s.key;
        EXPECT_EQ(grid->scrollBar()->value(), s.top);
        EXPECT_EQ(QApplication::focusWidget(), grid->editCell(s.row - s.top, 2)) << s.key;
    }
    // Eight more pages from row 22 would pass row 49, so the grid stops at the last row, and
    // topRow 45 (50 - 5) is also the scroll bar's maximum.
    for (int i = 0; i < 8; ++i) key(Qt::Key_PageDown);
    EXPECT_EQ(grid->currentRow(), 49);
    EXPECT_EQ(grid->topRow(), 45);
    EXPECT_EQ(grid->scrollBar()->maximum(), 45);
    EXPECT_EQ(grid->editCell(4, 2)->text(), "490");
    EXPECT_EQ(grid->lineLabel(4)->text(), "49");
}

// The focused cell has the focus colour, the rest of its row the current-row colour, other rows
// their palette default: Base for an edit cell, Button for the shown-only column 3.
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

// "bad" is refused three times, by Down, by a click into row 3 and by a click on a line label, and
// each refusal shows one message while row 1 keeps the focus.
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

    // Setting "77" then makes Down pass the check, store "77" into row 1 and move to row 2 with no
    // message.
    QTest::keyClicks(cell, "7");
    cell->setText("77");
    key(Qt::Key_Down);
    EXPECT_EQ(rows.values[1], "77");
    EXPECT_EQ(grid->currentRow(), 2);
    EXPECT_TRUE(takeMessages().empty());
}

// Each signal's first argument is checked against the scroll of 3: the check box at grid row 2
// reports row 5, the double click at grid row 0 reports row 3.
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
    // Filling the page from the source sets cell texts without emitting cellEdited.
    grid->showPage();  // a refill is no edit
    EXPECT_EQ(edited.size(), 1);
    QTest::mouseClick(grid->checkCell(2, 1), Qt::LeftButton);
    ASSERT_EQ(checked.size(), 1);
    EXPECT_EQ(checked[0][0].toInt(), 5);
    QTest::mouseDClick(grid->editCell(0, 3), Qt::LeftButton);
    // At least one: a double click may report more than once.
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

// The grid draws a line around every cell but the line numbers, in the gap between the
// cells; a text cell draws no frame of its own, and the lines keep the pitch of framed text
// boxes. A check box sits whole and centred in its coloured cell.
TEST_F(Grid, CellsAreBoxedByTheGridsLinesAtTheRowsOfFramedBoxes) {
    // The grid is rendered to an image and compared pixel by pixel with the palette's Mid colour;
    // the pitch is the height a framed QLineEdit asks for.
    const QImage shot = grid->grab().toImage();
    const QRgb line = grid->palette().color(QPalette::Mid).rgb();
    const int pitch = QLineEdit().sizeHint().height();
    auto at = [&](QPoint p) { return shot.pixel(p); };
    // For each visible cell the pixel one step outside each edge must be line; a text cell's own
    // edge pixel must be its Base colour, and each row must start one pitch below the row above.
    for (int k = 0; k < grid->visibleRows(); ++k) {
        for (int c = 1; c < 4; ++c) {
            SCOPED_TRACE(QString("cell %1,%2").arg(k).arg(c).toStdString());
            const QRect r = c == 1 ? grid->checkCell(k, c)->parentWidget()->geometry() : grid->editCell(k, c)->geometry();
            const int middle = r.center().y();
            EXPECT_EQ(at({r.left() - 1, middle}), line);
            EXPECT_EQ(at({r.right() + 1, middle}), line);
            EXPECT_EQ(at({r.center().x(), r.top() - 1}), line);
            EXPECT_EQ(at({r.center().x(), r.bottom() + 1}), line);
            if (c > 1) {
                // The cell's own edge shows its background, not a frame.
                const QRgb background = grid->editCell(k, c)->palette().color(QPalette::Base).rgb();
                EXPECT_EQ(at({r.left(), middle}), background);
                EXPECT_EQ(at({r.center().x(), r.top()}), background);
            }
            if (k > 0) {
                const QRect above = c == 1 ? grid->checkCell(k - 1, c)->parentWidget()->geometry()
                                           : grid->editCell(k - 1, c)->geometry();
                EXPECT_EQ(r.top() - above.top(), pitch);
            }
        }
        // The box lies whole inside its cell, its centre within one pixel of the cell's centre to
        // allow for rounding odd sizes.
        QCheckBox* box = grid->checkCell(k, 1);
        const QRect inside = box->parentWidget()->rect();
        EXPECT_TRUE(inside.contains(box->geometry())) << k;
        EXPECT_LE(std::abs(box->geometry().center().x() - inside.center().x()), 1) << k;
        EXPECT_LE(std::abs(box->geometry().center().y() - inside.center().y()), 1) << k;
    }
}

}  // namespace
