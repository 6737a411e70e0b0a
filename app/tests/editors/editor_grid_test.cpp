// The shared grid as each editor window uses it, offscreen, with real wheel turns, clicks in
// the scroll bar and keys: typed text survives paging and a refused cell keeps the page;
// Delete and the moving keys act on the row each editor's user sees; each editor's cell
// colours; rows, headers and window size when the window is resized.
#include "editors/antenna_editor.h"
#include "editors/correction_set_editor.h"
#include "editors/kfactor_editor.h"
#include "editors/memory_editor.h"
#include "editors/paged_grid.h"
#include "editors/suppress_editor.h"
#include "instrument/list_names.h"
#include "screens/window_table.h"
#include "editor_test_support.h"
#include "grid_gestures.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <optional>

namespace {

using seam::Press;

// One grid of an editor window, and what its editor's rules make of it.
struct GridEditor {
    const char* name;
    void (*show)(const QString& path);
    const char* window;        // the editor window's object name
    const char* grid;          // the grid's object name; nullptr: the window's only grid
    int tab;                   // the correction set's tab that shows the grid, else -1
    const char* deleteButton;  // the Delete button that works on the grid's rows
    int columns;               // grid columns, the line numbers included
    int column;                // an editable column
    const char* typed;         // a text the column's check accepts ...
    const char* kept;          // ... and how the check shows it
    const char* refused;       // a text the check refuses (nullptr: the cells only mark errors)
    const char* refusal;       // the message that refuses it, as the string table writes it
    bool wheelPages;           // a notch of the wheel moves a page, else the system's wheel lines
    bool actsOnShownRow;       // Delete and keys act on TopRow + the focused line, else on the selected row
};

const GridEditor kEditors[] = {
    {"memory", OpenEditor<filekind::Memory>, "FmEditorMemory", nullptr, -1, "BtDel", 6, FmEditorMemory::ColFrequency,
     "433.5", "433.500000", "1-2", "Only numeric input allowed in this field", false, false},
    {"suppress", OpenEditor<filekind::Suppress>, "FmEditorSuppress", nullptr, -1, "BtDelete", 5, FmEditorSuppress::ColStart,
     "433.5", "433.500000", "1-2", "Only numeric input allowed in this field", false, true},
    {"k-factor", OpenEditor<filekind::Kfactor>, "FmEditorKfactor", nullptr, -1, "BtDelete", 4, FmEditorKfactor::ColFrequency,
     "433.5", "433.500000", "1-2", "Only numeric input allowed in this field", false, true},
    {"antenna", OpenEditor<filekind::Antenna>, "FmEditorAntenna", nullptr, -1, "BtDelete", 3, FmEditorAntenna::ColName,
     "Log 1", "Log 1", "Log,1", "Comma, single quote and/or double quote not allowed in this field", false, false},
    {"correction k-factor", OpenEditor<filekind::CorrectionSet>, "FmEditorCorrectionSet", "KT_Grid", 0, "KT_BtDelete", 4, 1,
     "433.5", "433.500000", nullptr, nullptr, true, true},
    {"correction omniphase", OpenEditor<filekind::CorrectionSet>, "FmEditorCorrectionSet", "OP_Grid", 1, "OP_BtDelete", 3, 2,
     "400", "360.00", nullptr, nullptr, true, true},
    {"correction azimuth", OpenEditor<filekind::CorrectionSet>, "FmEditorCorrectionSet", "AZ_Grid", 2, "AZ_BtDelete", 3, 2,
     "10|20,5", "10.00 | 20.50", nullptr, nullptr, true, true},
};

// The widget that takes the keyboard in a cell.
QWidget* input(PagedGrid* g, int line, int column) {
    if (QCheckBox* c = g->checkCell(line, column)) return c;
    if (QLineEdit* e = g->editCell(line, column)) return e;
    return g->memoCell(line, column);
}

// The coloured part of a cell and its colour.
QColor background(PagedGrid* g, int line, int column) {
    if (QCheckBox* c = g->checkCell(line, column)) return c->parentWidget()->palette().color(QPalette::Window);
    return input(g, line, column)->palette().color(QPalette::Base);
}

enum class Gesture { Wheel, ScrollBar };

class EditorGrid : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        WinInitTable();
    }
    void TearDown() override {
        seam::setDialogResponder({});
        EditorFilePath.clear();
        WinInitTable();
        EditorTest::TearDown();
    }
    // Opens the editor on a new list and runs the script on its grid; the editor is closed
    // without saving afterwards.
    void run(const GridEditor& e, const std::function<void(QDialog*, PagedGrid*)>& script) {
        bool ran = false;
        seam::setDialogResponder([&](QDialog* d) {
            if (d->objectName() != QLatin1String(e.window)) return;
            QApplication::setActiveWindow(d);
            auto* tabs = d->findChild<QTabWidget*>();
            if (e.tab >= 0 && tabs) tabs->setCurrentIndex(e.tab);
            PagedGrid* g = e.grid ? d->findChild<PagedGrid*>(QLatin1String(e.grid)) : d->findChild<PagedGrid*>();
            // A grid not found is a failure, not a case skipped.
            if (g && (e.tab < 0 || tabs)) {
                script(d, g);
                ran = true;
            }
            if (d->isVisible()) {
                seam::scriptMessages({Press::No});
                d->findChild<QPushButton*>(QStringLiteral("BtClose"))->click();
            }
            takeMessages();
        });
        e.show(QString());
        EXPECT_TRUE(ran) << e.name << ": the editor or its grid was not found";
    }
    // Types into a row's cell, scrolling it into view first, and leaves the cell.
    static void typeInto(QDialog* d, PagedGrid* g, int row, int column, const QString& text) {
        if (row < g->topRow() || row >= g->topRow() + g->visibleRows()) g->scrollTo(row);
        QApplication::setActiveWindow(d);
        g->setCellFocus(row, column);
        QTest::keyClicks(QApplication::focusWidget(), text);
    }
    static std::string shownText(PagedGrid* g, int row, int column) {
        if (row < g->topRow() || row >= g->topRow() + g->visibleRows()) g->scrollTo(row);
        return g->text(row - g->topRow(), column).toStdString();
    }
    static void page(PagedGrid* g, Gesture how, bool down) {
        if (how == Gesture::Wheel) turnWheel(QApplication::focusWidget(), down ? -1 : 1);
        else clickTrack(g->scrollBar(), down);
    }
    static int wheelRows(const GridEditor& e, PagedGrid* g) {
        return e.wheelPages ? g->visibleRows() : QApplication::wheelScrollLines();
    }
};

TEST_F(EditorGrid, TypedTextSurvivesPagingAndARefusedCellKeepsThePage) {
    for (const GridEditor& e : kEditors)
        for (Gesture how : {Gesture::Wheel, Gesture::ScrollBar}) {
            SCOPED_TRACE(std::string(e.name) + (how == Gesture::Wheel ? " wheel" : " scroll bar"));
            run(e, [&](QDialog* d, PagedGrid* g) {
                typeInto(d, g, 2, e.column, e.typed);
                page(g, how, true);
                EXPECT_GT(g->topRow(), 0);
                page(g, how, false);
                ASSERT_EQ(g->topRow(), 0);
                EXPECT_EQ(g->text(2, e.column).toStdString(), e.kept);
                EXPECT_TRUE(messageIds().empty());
                if (!e.refused) return;

                typeInto(d, g, 4, e.column, e.refused);
                QWidget* cell = input(g, 4, e.column);
                page(g, how, true);
                EXPECT_EQ(g->topRow(), 0);
                EXPECT_EQ(g->scrollBar()->value(), 0);
                EXPECT_EQ(g->text(4, e.column).toStdString(), e.refused);
                EXPECT_EQ(QApplication::focusWidget(), cell);
                EXPECT_THAT(messageTexts(), ::testing::ElementsAre(Says(e.refusal)));
                // Mended, the text goes with the page.
                qobject_cast<QLineEdit*>(cell)->selectAll();
                QTest::keyClicks(cell, e.typed);
                page(g, how, true);
                EXPECT_GT(g->topRow(), 0);
                EXPECT_EQ(shownText(g, 4, e.column), e.kept);
                EXPECT_TRUE(messageIds().empty());
            });
        }
}

TEST_F(EditorGrid, DeleteAndTheMovingKeysAfterTheWheelActOnTheRowTheUserSees) {
    for (const GridEditor& e : kEditors) {
        SCOPED_TRACE(e.name);
        run(e, [&](QDialog* d, PagedGrid* g) {
            const int step = wheelRows(e, g);
            const int selected = 2, shown = 2 + step;
            typeInto(d, g, shown, e.column, e.typed);
            g->scrollTo(0);
            typeInto(d, g, selected, e.column, e.typed);
            turnWheel(QApplication::focusWidget(), -1);
            ASSERT_EQ(g->topRow(), step);
            ASSERT_NE(g->text(2, e.column), "");  // the focused line shows the other row

            QPushButton* del = d->findChild<QPushButton*>(QLatin1String(e.deleteButton));
            ASSERT_NE(del, nullptr);
            EXPECT_TRUE(del->isEnabled());
            QTest::mouseClick(del, Qt::LeftButton);
            const int gone = e.actsOnShownRow ? shown : selected;
            const int stays = e.actsOnShownRow ? selected : shown;
            EXPECT_EQ(shownText(g, gone, e.column), "");
            EXPECT_NE(shownText(g, stays, e.column), "");

            // Down from the focused line after the wheel.
            g->scrollTo(0);
            QApplication::setActiveWindow(d);
            g->setCellFocus(selected, e.column);
            turnWheel(QApplication::focusWidget(), -1);
            ASSERT_EQ(g->topRow(), step);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            const int target = (e.actsOnShownRow ? shown : selected) + 1;
            EXPECT_EQ(g->currentRow(), target);
            const int line = target - g->topRow();
            ASSERT_TRUE(line >= 0 && line < g->visibleRows()) << line;
            EXPECT_EQ(QApplication::focusWidget(), input(g, line, e.column));
            EXPECT_TRUE(messageIds().empty());
        });
    }
}

TEST_F(EditorGrid, EachEditorColoursItsCellsAsItsRulesSay) {
    const QColor row{187, 187, 85}, focus{238, 238, 136}, focusedCell{221, 221, 119};
    struct Case {
        size_t editor;
        std::optional<QColor> currentRow;  // the focused row's other cells
        QColor focused;                    // the focused text cell
        int checkColumn;                   // a check box column, or -1
        bool checkHighlighted;             // a focused check box's cell
    };
    const Case cases[] = {
        {0, row, focus, FmEditorMemory::ColStatus, true},
        {1, std::nullopt, focusedCell, FmEditorSuppress::ColInclude, false},
        {2, std::nullopt, focusedCell, -1, false},
        {3, row, focus, FmEditorAntenna::ColInclude, true},
        {4, std::nullopt, focusedCell, -1, false},
    };
    for (const Case& c : cases) {
        const GridEditor& e = kEditors[c.editor];
        SCOPED_TRACE(e.name);
        run(e, [&](QDialog* d, PagedGrid* g) {
            QApplication::setActiveWindow(d);
            const QColor window = g->palette().color(QPalette::Base);
            const QColor button = g->palette().color(QPalette::Button);
            auto plain = [&](int line, int column) {
                QLineEdit* edit = g->editCell(line, column);
                return edit && edit->isReadOnly() ? button : window;
            };
            auto expectPage = [&](int focusedColumn, const QColor& focusedColour) {
                for (int line = 0; line < g->visibleRows(); ++line)
                    for (int column = 1; column < e.columns; ++column) {
                        SCOPED_TRACE(line * 100 + column);
                        QColor expected = plain(line, column);
                        if (line == 2 && c.currentRow) expected = *c.currentRow;
                        if (line == 2 && column == focusedColumn) expected = focusedColour;
                        EXPECT_EQ(background(g, line, column), expected);
                    }
            };
            g->setCellFocus(2, e.column);
            expectPage(e.column, c.focused);
            if (c.checkColumn < 0) return;
            g->setCellFocus(2, c.checkColumn);
            ASSERT_EQ(QApplication::focusWidget(), g->checkCell(2, c.checkColumn));
            expectPage(c.checkColumn, c.checkHighlighted ? c.focused : c.currentRow.value_or(window));
        });
    }
}

TEST_F(EditorGrid, ResizedWindowsKeepRowHeightsTheHeadersOnTopAndEverythingInView) {
    for (const GridEditor& e : kEditors) {
        SCOPED_TRACE(e.name);
        run(e, [&](QDialog* d, PagedGrid* g) {
            for (const QSize asked : {QSize(500, 400), QSize(1200, 900), QSize(200, 150)}) {
                SCOPED_TRACE(asked.width());
                d->resize(asked);
                QApplication::processEvents();
                // The window keeps room for all it lays out: no button is cut off.
                const QRect inside = d->rect();
                for (QPushButton* b : d->findChildren<QPushButton*>()) {
                    if (!b->isVisible()) continue;
                    EXPECT_TRUE(inside.contains(QRect(b->mapTo(d, QPoint(0, 0)), b->size())))
                        << b->objectName().toStdString();
                }
                int previousBottom = -1;
                for (int line = 0; line < g->visibleRows(); ++line) {
                    QWidget* cell = input(g, line, e.column);
                    const QRect r(cell->mapTo(d, QPoint(0, 0)), cell->size());
                    EXPECT_EQ(cell->height(), cell->maximumHeight() < QWIDGETSIZE_MAX ? cell->maximumHeight()
                                                                                     : cell->sizeHint().height())
                        << line;
                    EXPECT_TRUE(inside.contains(r)) << line;
                    if (line == 0) {
                        QLabel* header = g->header(e.column);
                        EXPECT_EQ(header->height(), header->sizeHint().height());
                        const int headerBottom = header->mapTo(d, QPoint(0, header->height())).y();
                        EXPECT_LE(headerBottom, r.top());
                        EXPECT_LE(r.top() - headerBottom, 4);  // the header sits on the first row
                    } else {
                        EXPECT_LE(r.top() - previousBottom, 2) << line;
                    }
                    previousBottom = r.bottom();
                }
            }
        });
    }
}

// Without a window manager nothing holds a window at its minimum size: an editor made
// 500 x 400 keeps its rows and headers whole and scrolls; the wheel over its header brings
// the button row into view.
TEST_F(EditorGrid, AnEditorSmallerThanItsMinimumScrollsInsteadOfSquashing) {
    for (const GridEditor& e : kEditors) {
        SCOPED_TRACE(e.name);
        run(e, [&](QDialog* d, PagedGrid* g) {
            const QSize minimum = d->minimumSize();
            d->windowHandle()->resize(500, 400);  // as the window system may, past the window's own limit
            QApplication::processEvents();
            ASSERT_EQ(d->size(), QSize(500, 400));
            ASSERT_GT(minimum.height(), 400);
            int previousBottom = -1;
            for (int line = 0; line < g->visibleRows(); ++line) {
                QWidget* cell = input(g, line, e.column);
                EXPECT_EQ(cell->height(), cell->maximumHeight() < QWIDGETSIZE_MAX ? cell->maximumHeight()
                                                                                 : cell->sizeHint().height())
                    << line;
                const int top = cell->mapTo(d, QPoint(0, 0)).y();
                if (line == 0) {
                    QLabel* header = g->header(e.column);
                    EXPECT_EQ(header->height(), header->sizeHint().height());
                    EXPECT_LE(header->mapTo(d, QPoint(0, header->height())).y(), top);
                } else {
                    EXPECT_LE(top - previousBottom, 2) << line;
                    EXPECT_GT(top, previousBottom) << line;
                }
                previousBottom = top + cell->height() - 1;
            }
            QPushButton* close = d->findChild<QPushButton*>(QStringLiteral("BtClose"));
            ASSERT_NE(close, nullptr);
            const QRect inside = d->rect();
            auto at = [&] { return QRect(close->mapTo(d, QPoint(0, 0)), close->size()); };
            EXPECT_FALSE(inside.contains(at()));
            // The wheel over the window's own scroll bars, down and right, until the Close
            // button is whole in view.
            auto* scroll = d->findChild<QAbstractScrollArea*>(QStringLiteral("EditorScroll"));
            ASSERT_NE(scroll, nullptr);
            // The window system's resize reaches the scroll area's own layout at the next events.
            (void)QTest::qWaitFor([&] { return scroll->verticalScrollBar()->isVisible(); }, 2000);
            auto turn = [&](QScrollBar* bar) {
                ASSERT_TRUE(bar->isVisible());
                const QPoint centre = bar->mapTo(d, bar->rect().center());
                QWidget* target = d->childAt(centre);
                ASSERT_EQ(target, bar);
                const QPoint where = bar->rect().center();
                QWheelEvent wheel(where, bar->mapToGlobal(where), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                                  Qt::NoScrollPhase, false);
                QSpontaneKeyEvent::setSpontaneous(&wheel);
                QApplication::instance()->notify(bar, &wheel);
            };
            for (int notch = 0; notch < 20 && at().bottom() > inside.bottom(); ++notch) turn(scroll->verticalScrollBar());
            for (int notch = 0; notch < 20 && at().right() > inside.right(); ++notch) turn(scroll->horizontalScrollBar());
            EXPECT_TRUE(inside.contains(at())) << at().x() << "," << at().y();
        });
    }
}

TEST_F(EditorGrid, HeadersLeaveRoomBetweenTheirTexts) {
    for (const GridEditor& e : kEditors) {
        SCOPED_TRACE(e.name);
        run(e, [&](QDialog*, PagedGrid* g) {
            for (int column = 0; column + 1 < e.columns; ++column) {
                QLabel* left = g->header(column);
                QLabel* right = g->header(column + 1);
                SCOPED_TRACE(left->text().toStdString() + " | " + right->text().toStdString());
                const int leftEnd = left->x() + left->contentsRect().left() + left->fontMetrics().horizontalAdvance(left->text());
                const int rightStart = right->x() + right->contentsRect().left();
                EXPECT_GE(rightStart - leftEnd, 6);
            }
        });
    }
}

}  // namespace
