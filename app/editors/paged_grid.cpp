#include "editors/paged_grid.h"

#include "editors/field_validation.h"
#include "editors/number_fields.h"
#include "shell/text_service.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStyle>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>

namespace {

void setCellColour(QWidget* w, QPalette::ColorRole role, const QColor& colour) {
    if (w->palette().color(role) == colour) return;
    QPalette p = w->palette();
    p.setColor(role, colour);
    w->setPalette(p);
}

// A multi-line cell: word-wrapped, at most maxLength characters, and no line breaks, which
// would split a value (Enter moves to the next row instead; pasted breaks become blanks).
// A cell that takes only some characters drops the others as they are typed or pasted.
class MemoCell : public QPlainTextEdit {
public:
    MemoCell(int maxLength, std::function<bool(QChar)> takes, QWidget* parent)
        : QPlainTextEdit(parent), maxLength_(maxLength), takes_(std::move(takes)) {
        setTabChangesFocus(true);
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        connect(this, &QPlainTextEdit::textChanged, this, [this] { keepToOneLine(); });
    }

private:
    void keepToOneLine() {
        const QString text = toPlainText();
        QString kept = text;
        for (const char c : {'\n', '\r', '\t'}) kept.replace(QLatin1Char(c), QLatin1Char(' '));
        const int caret = textCursor().position();
        int position = caret;
        if (takes_) {
            const QString typed = kept;
            kept.clear();
            for (qsizetype i = 0; i < typed.size(); ++i) {
                if (takes_(typed[i])) kept += typed[i];
                else if (i < caret) --position;
            }
            if (kept.size() < typed.size()) QApplication::beep();
        }
        kept.truncate(maxLength_);
        if (kept == text) return;
        position = std::clamp(position, 0, int(kept.size()));
        const QSignalBlocker quiet(this);
        setPlainText(kept);
        QTextCursor c = textCursor();
        c.setPosition(position);
        setTextCursor(c);
        // The change under way goes on to its other receivers, who read the kept text.
    }

    int maxLength_;
    std::function<bool(QChar)> takes_;
};

// The coloured cell behind a status check box, which it keeps centred by hand: a layout in
// each of the page's cells costs more to build and to show than the box itself.
class CheckCell : public QWidget {
public:
    explicit CheckCell(QWidget* parent) : QWidget(parent), box_(new QCheckBox(this)) { setAutoFillBackground(true); }
    QCheckBox* box() const { return box_; }
    QSize sizeHint() const override { return box_->sizeHint() + QSize(2 * kMargin, 0); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent*) override {
        const QRect room = rect().adjusted(kMargin, 0, -kMargin, 0);
        box_->setGeometry(QStyle::alignedRect(layoutDirection(), Qt::AlignCenter,
                                              box_->sizeHint().boundedTo(room.size()), room));
    }

private:
    static constexpr int kMargin = 2;
    QCheckBox* box_;
};

// The characters a Memo cell of the column takes; all when it is no number list.
std::function<bool(QChar)> takesOf(const GridColumn& column) {
    if (!column.numbers) return {};
    return [separator = column.listSeparator](QChar c) {
        return EdIsNumberCharacter(c) || (!separator.isNull() && c == separator);
    };
}

// "TbCol3_7": the control's kind, the column and the grid row, as the window's cells are named.
QString cellName(QStringView kind, int column, int gridRow) {
    return kind.toString() + QString::number(column) + QLatin1Char('_') + QString::number(gridRow);
}

}  // namespace

PagedGrid::PagedGrid(std::vector<GridColumn> columns, int visibleRows, GridRowSource* source, QWidget* parent)
    : QWidget(parent), columns_(std::move(columns)), rows_(visibleRows), source_(source) {
    auto* layout = new QGridLayout(this);
    // The grid's lines are drawn in the gaps between the cells and below the last row
    // (paintEvent).
    layout->setContentsMargins(0, 0, 0, kLineWidth);
    layout->setSpacing(kLineWidth);
    const int nColumns = int(columns_.size());
    // A column is as wide as its header's text where the given width is too narrow for the
    // fonts we draw with; the margins keep neighbouring headers apart.
    std::vector<int> widths(columns_.size());
    for (int c = 0; c < nColumns; ++c) {
        auto* h = new QLabel(LangGetString(columns_[size_t(c)].headerId), this);
        h->setObjectName(QStringLiteral("LbHdr%1").arg(c));
        h->setContentsMargins(kHeaderMargin, 0, kHeaderMargin, 0);
        h->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        widths[size_t(c)] = std::max(columns_[size_t(c)].width, h->sizeHint().width());
        h->setFixedWidth(widths[size_t(c)]);
        h->installEventFilter(this);
        layout->addWidget(h, 0, c);
        headers_.push_back(h);
    }
    cells_.resize(size_t(rows_) * columns_.size());
    for (int k = 0; k < rows_; ++k) {
        for (int c = 0; c < nColumns; ++c) {
            const GridColumn& col = columns_[size_t(c)];
            Cell& cell = cellAt(k, c);
            switch (col.kind) {
            case GridColumn::Line:
                cell.label = new QLabel(this);
                cell.label->setObjectName(cellName(u"LbCol", c, k));
                cell.label->setAlignment(col.align | Qt::AlignVCenter);
                cell.widget = cell.label;
                break;
            case GridColumn::Check: {
                auto* holder = new CheckCell(this);
                cell.widget = holder;
                cell.widget->setObjectName(cellName(u"TbCol", c, k));
                cell.check = holder->box();
                cell.check->setObjectName(cellName(u"CbCol", c, k));
                cell.check->installEventFilter(this);
                connect(cell.check, &QCheckBox::clicked, this,
                        [this, k, c](bool on) { emit checkClicked(rowToItem(k), c, on); });
                break;
            }
            case GridColumn::Edit:
            case GridColumn::Shown:
                cell.edit = new QLineEdit(this);
                cell.edit->setObjectName(cellName(u"TbCol", c, k));
                cell.edit->setAlignment(col.align | Qt::AlignVCenter);
                // Setting the length lays the empty text out again: only where it differs.
                if (cell.edit->maxLength() != col.maxLength) cell.edit->setMaxLength(col.maxLength);
                cell.widget = cell.edit;
                if (col.kind == GridColumn::Shown) {
                    cell.edit->setReadOnly(true);
                    cell.edit->setFocusPolicy(Qt::NoFocus);
                } else {
                    connect(cell.edit, &QLineEdit::textEdited, this, [this, k, c](const QString& text) {
                        if (!refreshing_) emit cellEdited(rowToItem(k), c, text);
                    });
                    EdValidateOnLeave(cell.edit, [this, k, c] { return checkOnLeave(k, c); });
                    if (col.numbers) EdAcceptNumbersOnly(cell.edit);
                    else EdKeepFileText(cell.edit);
                }
                break;
            case GridColumn::Memo:
                cell.memo = new MemoCell(col.maxLength, takesOf(col), this);
                cell.memo->setObjectName(cellName(u"TbCol", c, k));
                cell.widget = cell.memo;
                connect(cell.memo, &QPlainTextEdit::textChanged, this, [this, k, c] {
                    if (!refreshing_) emit cellEdited(rowToItem(k), c, cellAt(k, c).memo->toPlainText());
                });
                EdValidateOnLeave(cell.memo, [this, k, c] { return checkOnLeave(k, c); });
                break;
            }
            // Screen readers name a cell by its column's header.
            if (QWidget* input = cell.edit ? static_cast<QWidget*>(cell.edit)
                                           : cell.memo ? static_cast<QWidget*>(cell.memo) : cell.check)
                input->setAccessibleName(headers_[size_t(c)]->text());
            cell.widget->setFixedWidth(widths[size_t(c)]);
            cell.widget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            cell.widget->installEventFilter(this);
            layout->addWidget(cell.widget, k + 1, c);
        }
    }
    fitCellsToLines();
    scroll_ = new QScrollBar(Qt::Vertical, this);
    scroll_->setObjectName(QStringLiteral("VScroll1"));
    scroll_->setRange(0, std::max(0, source_->rowCount() - rows_));
    scroll_->setPageStep(rows_);
    scroll_->setSingleStep(1);
    scroll_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    scroll_->installEventFilter(this);
    layout->addWidget(scroll_, 1, nColumns, rows_, 1);
    // Room the grid is given beyond its rows stays below and beside them.
    layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), rows_ + 1, nColumns + 1);
    connect(scroll_, &QScrollBar::valueChanged, this, [this] { showPage(); });
}

// Text cells draw no frame of their own: a styled frame in every cell costs most of a page's
// painting. The grid draws one line around each cell instead, and the cells are as high as
// framed boxes less that line, so the rows keep their pitch.
void PagedGrid::fitCellsToLines() {
    int height = 0;
    for (Cell& cell : cells_) {
        if (cell.edit && height == 0) height = cell.edit->sizeHint().height() - kLineWidth;
        if (cell.edit) cell.edit->setFrame(false);
        if (cell.memo) cell.memo->setFrameShape(QFrame::NoFrame);
    }
    if (height <= 0) return;
    for (Cell& cell : cells_)
        if (cell.edit || cell.check) cell.widget->setFixedHeight(height);
}

void PagedGrid::paintEvent(QPaintEvent*) {
    // Each line a solid fill, which the raster engine does at once; stroked rectangles take
    // the slow road.
    QPainter painter(this);
    const QColor line = palette().color(QPalette::Mid);
    for (const Cell& cell : cells_) {
        if (cell.label) continue;
        const QRect r = cell.widget->geometry();
        painter.fillRect(r.left() - kLineWidth, r.top() - kLineWidth, r.width() + 2 * kLineWidth, kLineWidth, line);
        painter.fillRect(r.left() - kLineWidth, r.bottom() + 1, r.width() + 2 * kLineWidth, kLineWidth, line);
        painter.fillRect(r.left() - kLineWidth, r.top(), kLineWidth, r.height(), line);
        painter.fillRect(r.right() + 1, r.top(), kLineWidth, r.height(), line);
    }
}

QLabel* PagedGrid::header(int column) const { return headers_.at(size_t(column)); }

QLabel* PagedGrid::lineLabel(int gridRow) const {
    for (size_t c = 0; c < columns_.size(); ++c)
        if (columns_[c].kind == GridColumn::Line) return cellAt(gridRow, int(c)).label;
    return nullptr;
}

QLineEdit* PagedGrid::editCell(int gridRow, int column) const { return cellAt(gridRow, column).edit; }
QCheckBox* PagedGrid::checkCell(int gridRow, int column) const { return cellAt(gridRow, column).check; }
QPlainTextEdit* PagedGrid::memoCell(int gridRow, int column) const { return cellAt(gridRow, column).memo; }

QString PagedGrid::text(int gridRow, int column) const {
    const Cell& cell = cellAt(gridRow, column);
    if (cell.edit) return cell.edit->text();
    if (cell.memo) return cell.memo->toPlainText();
    return QString();
}

void PagedGrid::setText(int gridRow, int column, const QString& text) {
    Cell& cell = cellAt(gridRow, column);
    const bool refreshing = refreshing_;
    refreshing_ = true;
    if (cell.edit && cell.edit->text() != text) cell.edit->setText(text);
    if (cell.memo && cell.memo->toPlainText() != text) cell.memo->setPlainText(text);
    refreshing_ = refreshing;
}

bool PagedGrid::checkOnLeave(int gridRow, int column) {
    const int row = rowToItem(gridRow);
    if (QLineEdit* edit = cellAt(gridRow, column).edit; edit && checkCellOnLeave)
        return checkCellOnLeave(row, column, edit);
    if (!checkTextOnLeave) return true;
    QString text = this->text(gridRow, column);
    const bool accepted = checkTextOnLeave(row, column, text);
    setText(gridRow, column, text);
    return accepted;
}

void PagedGrid::scrollTo(int top) { scroll_->setValue(top); }

bool PagedGrid::scrollByUser(int top) {
    if (!focusedCellAccepts()) return false;
    scroll_->setValue(top);
    return true;
}

void PagedGrid::setMarking(Marking marking) {
    marking_ = marking;
    setTabStops();
    colourPage();
}

// What the window's focused or pending field shows is taken before the page moves, as when
// the focus moves on: a cell of the page, or a field the new page's row refills (a property
// panel). A refused text keeps the page.
bool PagedGrid::focusedCellAccepts() { return EdValidateFocused(window()); }

bool PagedGrid::checkShownCells() {
    for (int k = 0; k < rows_; ++k)
        for (size_t c = 0; c < columns_.size(); ++c) {
            if (columns_[c].kind != GridColumn::Edit) continue;
            if (!checkOnLeave(k, int(c))) {
                cellAt(k, int(c)).edit->setFocus(Qt::OtherFocusReason);
                return false;
            }
        }
    return true;
}

void PagedGrid::showPage() {
    if (scroll_->value() != top_) {
        top_ = scroll_->value();
        if (marking_ == Marking::FocusedCell) {
            // The current row is the one on the focused line.
            const int line = std::clamp(current_ - filledTop_, 0, rows_ - 1);
            current_ = std::clamp(top_ + line, 0, std::max(0, source_->rowCount() - 1));
        }
        filledTop_ = top_;
        fillPage();
    }
    selectRow(current_, true);
}

void PagedGrid::fillPage() {
    refreshing_ = true;
    const int n = source_->rowCount();
    for (int k = 0; k < rows_; ++k) {
        const int row = top_ + k;
        const bool exists = row < n;
        for (size_t c = 0; c < columns_.size(); ++c) {
            Cell& cell = cellAt(k, int(c));
            if (cell.label) cell.label->setText(exists ? QString::number(row + columns_[c].firstNumber) : QString());
            if (cell.check) cell.check->setChecked(exists && source_->cellChecked(row, int(c)));
            if (cell.edit || cell.memo) setText(k, int(c), exists ? source_->cellText(row, int(c)) : QString());
        }
    }
    refreshing_ = false;
}

void PagedGrid::colourPage() {
    const QColor window = palette().color(QPalette::Base);
    const QColor button = palette().color(QPalette::Button);
    const bool selection = marking_ == Marking::Selection;
    for (int k = 0; k < rows_; ++k) {
        const bool current = top_ + k == current_;
        for (size_t c = 0; c < columns_.size(); ++c) {
            const GridColumn& col = columns_[c];
            if (col.kind == GridColumn::Line) continue;
            const Cell& cell = cellAt(k, int(c));
            const bool focused = focused_ && (focused_ == cell.widget || focused_ == cell.check);
            QColor colour = col.kind == GridColumn::Shown ? button : window;
            if (selection && current) colour = kCurrentRowColor;
            if (selection && focused) colour = kFocusColor;
            if (!selection && focused && col.kind != GridColumn::Check) colour = kFocusedCellColor;
            if (cellColour) colour = cellColour(top_ + k, int(c), focused);
            setCellColour(cell.widget, cell.edit || cell.memo ? QPalette::Base : QPalette::Window, colour);
        }
    }
}

void PagedGrid::selectRow(int row, bool force) {
    if (row == current_ && !force) return;
    current_ = row;
    setTabStops();
    colourPage();
    emit rowSelected(row);
}

// A selection is what the window's other controls act on (a property panel, Delete, Edit):
// Tab reaches only the line of the current row, or the page's first line while the page
// shows other rows, so that Tab from a row goes on to what follows the grid rather than
// through every row, selecting each in turn. Up, Down and a click still reach every line.
void PagedGrid::setTabStops() {
    const int first = scroll_->value();
    const int line = current_ >= first && current_ < first + rows_ ? current_ - first : 0;
    for (int k = 0; k < rows_; ++k)
        for (size_t c = 0; c < columns_.size(); ++c) {
            const Cell& cell = cellAt(k, int(c));
            QWidget* input = cell.check;
            if (cell.memo) input = cell.memo;
            if (cell.edit && columns_[c].kind == GridColumn::Edit) input = cell.edit;
            if (!input) continue;
            const Qt::FocusPolicy policy =
                marking_ == Marking::Selection && k != line ? Qt::ClickFocus : Qt::StrongFocus;
            if (input->focusPolicy() != policy) input->setFocusPolicy(policy);
        }
}

void PagedGrid::setCellFocus(int row, int column) {
    const int k = row - scroll_->value();
    if (k < 0 || k >= rows_ || column < 0 || column >= int(columns_.size())) return;
    const Cell& cell = cellAt(k, column);
    if (cell.check) {
        cell.check->setFocus(Qt::OtherFocusReason);
    } else if (cell.edit && columns_[size_t(column)].kind == GridColumn::Edit) {
        cell.edit->setFocus(Qt::OtherFocusReason);
        cell.edit->selectAll();
    } else if (cell.memo) {
        cell.memo->setFocus(Qt::OtherFocusReason);
    } else {
        return;
    }
    // The row becomes current also when its window is not active and no focus event comes.
    currentColumn_ = column;
    focused_ = cell.check ? static_cast<QWidget*>(cell.check) : cell.widget;
    selectRow(row, false);
    colourPage();
}

int PagedGrid::stepOf(int key) const {
    switch (key) {
    case Qt::Key_Up: return -1;
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter: return 1;
    case Qt::Key_PageUp: return -rows_;
    case Qt::Key_PageDown: return rows_;
    default: return 0;
    }
}

bool PagedGrid::memoMayLeave(const QPlainTextEdit* memo, int step) const {
    if (step != -1 && step != 1) return true;
    // The caret's line, counted in wrapped lines, from the start of the selection.
    QTextCursor caret = memo->textCursor();
    caret.setPosition(caret.selectionStart());
    const QTextBlock block = caret.block();
    const QTextLayout* layout = block.layout();
    const int line = layout && layout->lineCount() > 0 ? layout->lineForTextPosition(caret.positionInBlock()).lineNumber() : 0;
    const QTextDocument* doc = memo->document();
    if (step < 0) return block == doc->firstBlock() && line <= 0;
    const int last = layout && layout->lineCount() > 0 ? layout->lineCount() - 1 : 0;
    return block == doc->lastBlock() && (line < 0 || line >= last);
}

void PagedGrid::moveBy(int step, int column) {
    if (!EdValidateFocused(window())) return;
    const int n = source_->rowCount();
    const int target = std::clamp(current_ + step, 0, std::max(0, n - 1));
    if (target != current_) {
        if (target < scroll_->value()) scroll_->setValue(target);
        else if (target > scroll_->value() + rows_ - 1) scroll_->setValue(target - rows_ + 1);
        current_ = target;
        showPage();
    }
    setCellFocus(current_, column);
}

bool PagedGrid::takeFocusedCell(int gridRow, int column, QWidget* input) {
    const int row = rowToItem(gridRow);
    if (row != current_ && mayLeaveRow && !mayLeaveRow()) return false;
    focused_ = input;
    currentColumn_ = column;
    selectRow(row, false);
    colourPage();
    emit cellFocused(row, column);
    return true;
}

bool PagedGrid::locate(const QObject* o, int& gridRow, int& column) const {
    if (!o) return false;
    for (int k = 0; k < rows_; ++k)
        for (size_t c = 0; c < columns_.size(); ++c) {
            const Cell& cell = cellAt(k, int(c));
            if (o == cell.widget || o == cell.check) {
                gridRow = k;
                column = int(c);
                return true;
            }
        }
    return false;
}

bool PagedGrid::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == scroll_) {
        // A press would start paging at once (and repeat while held): the check comes first.
        const bool moves = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
                           type == QEvent::Wheel || type == QEvent::ContextMenu;
        if (moves && !focusedCellAccepts()) {
            event->accept();
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    // The cells see many other events (show, layout, palette, text changes): those pass
    // without looking for the cell.
    if (type != QEvent::FocusIn && type != QEvent::FocusOut && type != QEvent::KeyPress &&
        type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonPress)
        return QWidget::eventFilter(watched, event);
    if (type == QEvent::MouseButtonPress) {
        for (size_t c = 0; c < headers_.size(); ++c)
            if (watched == headers_[c]) {
                emit headerClicked(int(c));
                return false;
            }
    }
    int k = 0, c = 0;
    if (!locate(watched, k, c)) return QWidget::eventFilter(watched, event);
    const int row = rowToItem(k);
    const GridColumn::Kind kind = columns_[size_t(c)].kind;
    switch (type) {
    case QEvent::FocusIn:
        if (takeFocusedCell(k, c, static_cast<QWidget*>(watched)) && kind == GridColumn::Edit)
            cellAt(k, c).edit->selectAll();
        break;
    case QEvent::FocusOut:
        if (focused_ == watched) focused_ = nullptr;
        colourPage();
        break;
    case QEvent::KeyPress: {
        // A cell that has the keys without a focus event (see takeFocusedCell) is taken
        // first: what is typed there goes to its row, or nowhere where the row stays.
        if (focused_ != watched && !takeFocusedCell(k, c, static_cast<QWidget*>(watched))) return true;
        const int key = static_cast<QKeyEvent*>(event)->key();
        const int step = stepOf(key);
        if (step == 0) break;
        // Up and Down first move the caret between a multi-line cell's lines; Enter always
        // moves on, as a line break would split a value.
        const bool vertical = key == Qt::Key_Up || key == Qt::Key_Down;
        if (kind == GridColumn::Memo && vertical && !memoMayLeave(cellAt(k, c).memo, step)) break;
        if (kind == GridColumn::Edit || kind == GridColumn::Check || kind == GridColumn::Memo) {
            moveBy(step, c);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonDblClick:
        emit cellDoubleClicked(row, c);
        break;
    case QEvent::MouseButtonPress:
        // The click gave the cell the window's focus before it came here; a window the window
        // system activated behind the program's back (an X server without a window manager,
        // after a dialog above it closed) sends no focus event for it.
        if (kind != GridColumn::Line && focused_ != watched && window()->focusWidget() == watched &&
            !takeFocusedCell(k, c, static_cast<QWidget*>(watched)))
            return true;
        if (kind == GridColumn::Line) {
            // A refused cell keeps the focus: the click selects nothing then.
            if (!EdValidateFocused(window())) return true;
            if (row != current_ && mayLeaveRow && !mayLeaveRow()) return true;
            selectRow(row, false);
            setCellFocus(row, currentColumn_);
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// The scroll bar's filter runs the focused cell's check before the page moves.
void PagedGrid::wheelEvent(QWheelEvent* event) { QApplication::sendEvent(scroll_, event); }
