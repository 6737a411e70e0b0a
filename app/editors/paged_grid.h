#pragma once
// The one grid of the list editors: a fixed number of visible rows of cells over a row
// model without widgets, paged by a vertical scroll bar. The rows of the page show rows
// TopRow .. TopRow + VisibleRows - 1 of the model. How the grid marks where the user is
// depends on its marking: a selected row, or only the focused cell (see Marking). Editable
// cells are otherwise window-coloured, shown-only cells button-coloured, unless the editor
// colours cells itself. Up, Down, Enter, Page Up and Page Down move the focus between rows in
// the same column after the focused cell has passed its check; a cell whose text is refused
// keeps the focus. In a multi-line cell Up and Down move only from its first or last line.
// With a selection, Tab reaches the current row's cells only (see setTabStops).
// The wheel turns the scroll bar. The page moves by the user's hand (wheel, scroll bar) only
// after the focused cell has passed its check, so that no typed text is refilled away.
// Rows keep their height and stay below their headers however large the grid is laid out.
// The grid draws the lines between its cells; the cells draw no frames of their own.
// Edits reach the editor as signals; the grid changes no row itself.
#include <QColor>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollBar;

struct GridColumn {
    // Memo: a multi-line, word-wrapped text box without line breaks of its own.
    enum Kind { Line, Check, Edit, Shown, Memo };
    Kind kind = Edit;
    uint32_t headerId = 0;  // string id of the column header
    int width = 80;         // pixels
    Qt::Alignment align = Qt::AlignLeft;
    int maxLength = 32767;
    int firstNumber = 0;  // Line columns: the number shown for model row 0
    // Edit and Memo columns of numbers refuse, as it is typed, a character no number can
    // hold; a Memo column holds a list of numbers with listSeparator between them.
    bool numbers = false;
    QChar listSeparator = {};
};

// What the grid reads of its row model.
class GridRowSource {
public:
    virtual ~GridRowSource() = default;
    virtual int rowCount() const = 0;
    virtual QString cellText(int row, int column) const = 0;
    virtual bool cellChecked(int row, int column) const = 0;
};

class PagedGrid : public QWidget {
    Q_OBJECT
public:
    static inline const QColor kCurrentRowColor{187, 187, 85};
    static inline const QColor kFocusColor{238, 238, 136};
    static inline const QColor kFocusedCellColor{221, 221, 119};
    static constexpr int kHeaderMargin = 4;  // pixels each side of a header's text
    static constexpr int kLineWidth = 1;     // pixels of the lines between cells

    // Selection: the current row is a selection, highlighted with kCurrentRowColor and its
    // focused cell with kFocusColor; it stays current while the page shows other rows.
    // FocusedCell: only the focused text cell is highlighted, with kFocusedCellColor (check
    // boxes never); the current row is the one the focused line shows, also after a scroll.
    enum class Marking { Selection, FocusedCell };

    PagedGrid(std::vector<GridColumn> columns, int visibleRows, GridRowSource* source, QWidget* parent = nullptr);

    int visibleRows() const { return rows_; }
    int topRow() const { return top_; }
    int currentRow() const { return current_; }
    int currentColumn() const { return currentColumn_; }
    bool refreshing() const { return refreshing_; }
    QScrollBar* scrollBar() const { return scroll_; }
    QLabel* header(int column) const;
    QLabel* lineLabel(int gridRow) const;
    QLineEdit* editCell(int gridRow, int column) const;
    QCheckBox* checkCell(int gridRow, int column) const;
    QPlainTextEdit* memoCell(int gridRow, int column) const;
    // The text of an Edit, Shown or Memo cell; setting it reports no edit.
    QString text(int gridRow, int column) const;
    void setText(int gridRow, int column, const QString& text);
    // The model row a grid row shows.
    int rowToItem(int gridRow) const { return top_ + gridRow; }

    // Per-cell check run when an editable cell is left; false keeps the focus there.
    std::function<bool(int row, int column, QLineEdit* cell)> checkCellOnLeave;
    // The same on the cell's text, for Memo cells and for Edit cells without checkCellOnLeave;
    // a text the check rewrites goes back into the cell.
    std::function<bool(int row, int column, QString& text)> checkTextOnLeave;
    // The background of a cell other than a Line one, in place of the grid's own colouring.
    std::function<QColor(int row, int column, bool focused)> cellColour;
    // Asked before a click or a focused cell makes another row current; false keeps the
    // current row (the check has put the focus where it refused).
    std::function<bool()> mayLeaveRow;

    // Forgets the shown page, so that the next showPage fills every cell again.
    void invalidate() { top_ = -1; }
    // Shows the page at the scroll bar's value (refills when it moved or was invalidated).
    void showPage();
    // Makes a row current and colours the page; force colours also when it was current.
    void selectRow(int row, bool force);
    // Gives the focus to a visible row's cell of the column; nothing for hidden rows.
    void setCellFocus(int row, int column);
    // Moves the focus by step rows in the column, as the moving keys do.
    void moveBy(int step, int column);
    // Colours the page again (after the editor changed what cellColour answers).
    void recolour() { colourPage(); }
    // Scroll bar position of the first shown row.
    void scrollTo(int top);
    // The same as the user's scroll: the focused cell's check runs first, and a refusal
    // keeps the page (false).
    bool scrollByUser(int top);
    void setMarking(Marking marking);
    // Runs the check of every shown editable line cell, as leaving each would; the first
    // refused one gets the focus (false).
    bool checkShownCells();

signals:
    // The current row changed or was coloured again by force.
    void rowSelected(int row);
    void cellEdited(int row, int column, const QString& text);
    void checkClicked(int row, int column, bool checked);
    void cellFocused(int row, int column);
    void cellDoubleClicked(int row, int column);
    void headerClicked(int column);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct Cell {
        QWidget* widget = nullptr;   // the coloured cell
        QLineEdit* edit = nullptr;
        QCheckBox* check = nullptr;
        QLabel* label = nullptr;
        QPlainTextEdit* memo = nullptr;
    };
    Cell& cellAt(int gridRow, int column) { return cells_[size_t(gridRow) * columns_.size() + size_t(column)]; }
    const Cell& cellAt(int gridRow, int column) const {
        return cells_[size_t(gridRow) * columns_.size() + size_t(column)];
    }
    bool locate(const QObject* o, int& gridRow, int& column) const;
    // The cell input has the focus: its row becomes current and the cell the focused one,
    // once the row left may be left (false: the current row stays). Also for a cell that got
    // the focus without a focus event, which the window system withholds from a window the
    // program does not count as active.
    bool takeFocusedCell(int gridRow, int column, QWidget* input);
    void fitCellsToLines();
    void fillPage();
    void colourPage();
    void setTabStops();
    int stepOf(int key) const;
    bool memoMayLeave(const QPlainTextEdit* memo, int step) const;
    bool checkOnLeave(int gridRow, int column);
    bool focusedCellAccepts();

    std::vector<GridColumn> columns_;
    int rows_;
    GridRowSource* source_;
    std::vector<Cell> cells_;
    std::vector<QLabel*> headers_;
    QScrollBar* scroll_;
    int top_ = -1;
    int current_ = 0;
    int currentColumn_ = -1;
    QWidget* focused_ = nullptr;
    bool refreshing_ = false;
    Marking marking_ = Marking::Selection;
    int filledTop_ = 0;  // the first row of the page last filled, kept over invalidate()
};
