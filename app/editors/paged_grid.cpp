#include "editors/paged_grid.h"

#include "editors/field_validation.h"
#include "shell/text_service.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

#include <algorithm>

namespace {

void setCellColour(QWidget* w, QPalette::ColorRole role, const QColor& colour) {
    if (w->palette().color(role) == colour) return;
    QPalette p = w->palette();
    p.setColor(role, colour);
    w->setPalette(p);
}

}  // namespace

PagedGrid::PagedGrid(std::vector<GridColumn> columns, int visibleRows, GridRowSource* source, QWidget* parent)
    : QWidget(parent), columns_(std::move(columns)), rows_(visibleRows), source_(source) {
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const int nColumns = int(columns_.size());
    // A column is as wide as its header's text where the given width is too narrow for the
    // fonts we draw with.
    std::vector<int> widths(columns_.size());
    for (int c = 0; c < nColumns; ++c) {
        auto* h = new QLabel(LangGetString(columns_[size_t(c)].headerId), this);
        h->setObjectName(QStringLiteral("LbHdr%1").arg(c));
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
                cell.label->setObjectName(QStringLiteral("LbCol%1_%2").arg(c).arg(k));
                cell.label->setAlignment(col.align | Qt::AlignVCenter);
                cell.widget = cell.label;
                break;
            case GridColumn::Check: {
                cell.widget = new QWidget(this);
                cell.widget->setObjectName(QStringLiteral("TbCol%1_%2").arg(c).arg(k));
                cell.widget->setAutoFillBackground(true);
                auto* box = new QHBoxLayout(cell.widget);
                box->setContentsMargins(2, 0, 2, 0);
                cell.check = new QCheckBox(cell.widget);
                cell.check->setObjectName(QStringLiteral("CbCol%1_%2").arg(c).arg(k));
                box->addWidget(cell.check, 0, Qt::AlignCenter);
                cell.check->installEventFilter(this);
                connect(cell.check, &QCheckBox::clicked, this,
                        [this, k, c](bool on) { emit checkClicked(rowToItem(k), c, on); });
                break;
            }
            case GridColumn::Edit:
            case GridColumn::Shown:
                cell.edit = new QLineEdit(this);
                cell.edit->setObjectName(QStringLiteral("TbCol%1_%2").arg(c).arg(k));
                cell.edit->setAlignment(col.align | Qt::AlignVCenter);
                cell.edit->setMaxLength(col.maxLength);
                cell.widget = cell.edit;
                if (col.kind == GridColumn::Shown) {
                    cell.edit->setReadOnly(true);
                    cell.edit->setFocusPolicy(Qt::NoFocus);
                } else {
                    connect(cell.edit, &QLineEdit::textEdited, this, [this, k, c](const QString& text) {
                        if (!refreshing_) emit cellEdited(rowToItem(k), c, text);
                    });
                    QLineEdit* edit = cell.edit;
                    EdValidateOnLeave(edit, [this, k, c, edit] {
                        return !checkCellOnLeave || checkCellOnLeave(rowToItem(k), c, edit);
                    });
                }
                break;
            }
            // Screen readers name a cell by its column's header.
            if (QWidget* input = cell.edit ? static_cast<QWidget*>(cell.edit) : cell.check)
                input->setAccessibleName(headers_[size_t(c)]->text());
            cell.widget->setFixedWidth(widths[size_t(c)]);
            cell.widget->installEventFilter(this);
            layout->addWidget(cell.widget, k + 1, c);
        }
    }
    scroll_ = new QScrollBar(Qt::Vertical, this);
    scroll_->setObjectName(QStringLiteral("VScroll1"));
    scroll_->setRange(0, std::max(0, source_->rowCount() - rows_));
    scroll_->setPageStep(rows_);
    scroll_->setSingleStep(1);
    layout->addWidget(scroll_, 1, nColumns, rows_, 1);
    connect(scroll_, &QScrollBar::valueChanged, this, [this] { showPage(); });
}

QLabel* PagedGrid::header(int column) const { return headers_.at(size_t(column)); }

QLabel* PagedGrid::lineLabel(int gridRow) const {
    for (size_t c = 0; c < columns_.size(); ++c)
        if (columns_[c].kind == GridColumn::Line) return cellAt(gridRow, int(c)).label;
    return nullptr;
}

QLineEdit* PagedGrid::editCell(int gridRow, int column) const { return cellAt(gridRow, column).edit; }
QCheckBox* PagedGrid::checkCell(int gridRow, int column) const { return cellAt(gridRow, column).check; }

void PagedGrid::scrollTo(int top) { scroll_->setValue(top); }

void PagedGrid::showPage() {
    if (scroll_->value() != top_) {
        top_ = scroll_->value();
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
            if (cell.edit) {
                const QString text = exists ? source_->cellText(row, int(c)) : QString();
                if (cell.edit->text() != text) cell.edit->setText(text);
            }
        }
    }
    refreshing_ = false;
}

void PagedGrid::colourPage() {
    const QColor window = palette().color(QPalette::Base);
    const QColor button = palette().color(QPalette::Button);
    for (int k = 0; k < rows_; ++k) {
        const bool current = top_ + k == current_;
        for (size_t c = 0; c < columns_.size(); ++c) {
            const GridColumn& col = columns_[c];
            if (col.kind == GridColumn::Line) continue;
            const Cell& cell = cellAt(k, int(c));
            QColor colour = col.kind == GridColumn::Shown ? button : window;
            if (current) colour = kCurrentRowColor;
            if (focused_ && (focused_ == cell.widget || focused_ == cell.check)) colour = kFocusColor;
            setCellColour(cell.widget, cell.edit ? QPalette::Base : QPalette::Window, colour);
        }
    }
}

void PagedGrid::selectRow(int row, bool force) {
    if (row == current_ && !force) return;
    current_ = row;
    colourPage();
    emit rowSelected(row);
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
    } else {
        return;
    }
    // The row becomes current also when its window is not active and no focus event comes.
    currentColumn_ = column;
    focused_ = cell.check ? static_cast<QWidget*>(cell.check) : cell.edit;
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

bool PagedGrid::locate(const QObject* o, int& gridRow, int& column) const {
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
        if (row != current_ && mayLeaveRow && !mayLeaveRow()) break;
        focused_ = static_cast<QWidget*>(watched);
        currentColumn_ = c;
        selectRow(row, false);
        colourPage();
        if (kind == GridColumn::Edit) cellAt(k, c).edit->selectAll();
        emit cellFocused(row, c);
        break;
    case QEvent::FocusOut:
        if (focused_ == watched) focused_ = nullptr;
        colourPage();
        break;
    case QEvent::KeyPress: {
        const int step = stepOf(static_cast<QKeyEvent*>(event)->key());
        if (step != 0 && (kind == GridColumn::Edit || kind == GridColumn::Check)) {
            moveBy(step, c);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonDblClick:
        emit cellDoubleClicked(row, c);
        break;
    case QEvent::MouseButtonPress:
        if (kind == GridColumn::Line) {
            // A refused cell keeps the focus: the click selects nothing then.
            if (!EdValidateFocused(window())) return true;
            if (row != current_ && mayLeaveRow && !mayLeaveRow()) return true;
            selectRow(row, false);
            setCellFocus(row, currentColumn_);
            emit lineClicked(row);
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void PagedGrid::wheelEvent(QWheelEvent* event) { QApplication::sendEvent(scroll_, event); }
