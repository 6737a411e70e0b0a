/*
 * Shows the dialog in which the operator picks windows out of SelectedWindows and writes the
 * choice back into it. dlgLoad applies the language texts and help ids, then FillWindowList turns
 * each listed window index into an item carrying that index, preselects items by SelectPreset and
 * sets the count to zero. ok rebuilds the list from the selected rows, and cancel leaves it empty.
 * filling_ keeps the list's signals from acting while items are added. WinSelectForOutput gathers
 * the candidates and opens the dialog only when there is more than one.
 */
#include "screens/window_selection.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

#include "screens/window_table.h"
#include "shell/help.h"
#include "shell/status_bar.h"
#include "shell/text_service.h"
#include "help_ids.h"
#include "text_ids.h"

FmSelectWindow::FmSelectWindow(QWidget* parent) : StackedDialog(parent) {
    LxWin = new QListWidget(this);
    LxWin->setObjectName("LxWin");
    LxWin->setSelectionMode(QAbstractItemView::ExtendedSelection);
    BtOk = new QPushButton(this);
    BtOk->setObjectName("BtOk");
    BtOk->setDefault(true);
    BtCancel = new QPushButton(this);
    BtCancel->setObjectName("BtCancel");
    BtAll = new QPushButton(this);
    BtAll->setObjectName("BtAll");
    BtClear = new QPushButton(this);
    BtClear->setObjectName("BtClear");
    BtHelp = new QPushButton(this);
    BtHelp->setObjectName("BtHelp");
    auto* grid = new QGridLayout(this);
    // The list spans rows 0 to 5 and the five buttons take rows 0 to 4; row 5 gets the stretch, so
    // the extra height goes below the buttons and they stay together at the top.
    grid->addWidget(LxWin, 0, 0, 6, 1);
    int row = 0;
    for (QPushButton* b : {BtOk, BtCancel, BtAll, BtClear, BtHelp}) grid->addWidget(b, row++, 1);
    grid->setRowStretch(5, 1);

    // While FillWindowList adds and preselects items, each change would fire this signal; the
    // guard skips those, and FillWindowList calls UpdateButtons once at the end.
    connect(LxWin, &QListWidget::itemSelectionChanged, this, [this] {
        if (!filling_) UpdateButtons();
    });
    // A double click confirms at once with the clicked item selected, so the choice is what the
    // list shows at that moment.
    connect(LxWin, &QListWidget::itemDoubleClicked, this, [this] {
        if (filling_) return;
        UpdateButtons();
        ok();
    });
    connect(BtOk, &QPushButton::clicked, this, [this] { ok(); });
    connect(BtCancel, &QPushButton::clicked, this, [this] { cancel(); });
    connect(BtAll, &QPushButton::clicked, this, [this] { SelectAllItems(true); });
    connect(BtClear, &QPushButton::clicked, this, [this] { SelectAllItems(false); });
    connect(BtHelp, &QPushButton::clicked, this, [this] { HelpShowContext(this, hlp::WindowSelectionTopic); });
    StatusHelpOnHover(LxWin, [] { StatusShowHelpId(txt::WindowSelectionListStatus); });
    StatusHelpOnHover(BtOk, [] { StatusShowHelpId(txt::WindowSelectionOk); });
    StatusHelpOnHover(BtCancel, StatusHelpCancel);
    StatusHelpOnHover(BtAll, [] { StatusShowHelpId(txt::WindowSelectionAllStatus); });
    StatusHelpOnHover(BtClear, [] { StatusShowHelpId(txt::WindowSelectionClearStatus); });
    StatusHelpOnHover(BtHelp, StatusHelpHelp);
    StatusHelpOnHover(this, StatusClearMessage);
    // Insert reaches the dialog from whichever control has the focus.
    for (QWidget* w : {static_cast<QWidget*>(LxWin), static_cast<QWidget*>(BtOk), static_cast<QWidget*>(BtCancel),
                       static_cast<QWidget*>(BtAll), static_cast<QWidget*>(BtClear), static_cast<QWidget*>(BtHelp)})
        w->installEventFilter(this);
}

void FmSelectWindow::dlgLoad() {
    LangApplyForm(this, hlp::WindowSelectionLayout, txt::WindowSelectionTitle);
    // The list has no label of its own: screen readers read it by the dialog's caption.
    LxWin->setAccessibleName(LangGetString(txt::WindowSelectionTitle));
    LxWin->setAccessibleDescription(LangGetString(txt::WindowSelectionListStatus));
    setProperty("helpContextId", hlp::WindowSelection);
    const std::pair<QWidget*, int> helpIds[] = {
        {LxWin, hlp::WindowSelectionList},     {BtOk, hlp::WindowSelectionOk},
        {BtCancel, hlp::WindowSelectionCancel}, {BtAll, hlp::WindowSelectionAll},
        {BtClear, hlp::WindowSelectionClear},  {BtHelp, hlp::WindowSelectionHelpButton}};
    for (auto [w, id] : helpIds) w->setProperty("helpContextId", id);
    const std::pair<QWidget*, uint32_t> captions[] = {
        {LxWin, hlp::WindowSelectionListLayout}, {BtOk, txt::WindowSelectionOk},
        {BtCancel, txt::WindowSelectionCancel},  {BtAll, txt::WindowSelectionAll},
        {BtClear, txt::WindowSelectionClear},    {BtHelp, txt::WindowSelectionHelp}};
    for (auto [w, id] : captions) LangApplyControl(w, id);
    FillWindowList();
}

void FmSelectWindow::FillWindowList() {
    filling_ = true;
    setWindowTitle(LangGetString(txt::WindowSelectionTitle));
    LxWin->clear();
    // SelectPreset 0 preselects the active window, -1 preselects no single window but every
    // modified one, and any other value preselects that window index.
    const int16_t preset = SelectPreset == 0 ? WinActiveIndex() : SelectPreset;
    // Slot 0 holds the count and slots 1..count hold window indexes; the clamp keeps a bad count
    // from reading past the array.
    const int count = std::clamp<int>(SelectedWindows[0], 0, kMaxScreenWindows);
    int current = -1;
    for (int k = 1; k <= count; ++k) {
        const int16_t w = SelectedWindows[size_t(k)];
        auto* item = new QListWidgetItem(WinCaptionOf(w), LxWin);
        // The item keeps its window index, so ok can read the choice back after the list's order
        // or texts are shown.
        item->setData(Qt::UserRole, w);
        if (w == preset) {
            item->setSelected(true);
            current = k - 1;
        } else if (preset == -1 && WinIsModified(w)) {
            item->setSelected(true);
        }
    }
    if (LxWin->count() > 0)
        LxWin->setCurrentRow(current < 0 ? 0 : current, QItemSelectionModel::NoUpdate);
    // The list is emptied here, so Escape, the close button or cancel all leave no choice behind;
    // only ok fills it again.
    SelectedWindows[0] = 0;
    UpdateButtons();
    filling_ = false;
}

void FmSelectWindow::UpdateButtons() {
    // With 3 items and 3 selected, OK and Clear are on and All is off; with none selected, only
    // All is on.
    const int n = int(LxWin->selectedItems().size());
    BtOk->setEnabled(n > 0);
    BtClear->setEnabled(n > 0);
    BtAll->setEnabled(n < LxWin->count());
}

void FmSelectWindow::SelectAllItems(bool select) {
    if (select) LxWin->selectAll();
    else LxWin->clearSelection();
    UpdateButtons();
}

void FmSelectWindow::ok() {
    SelectedWindows[0] = 0;
    // Rows are read in list order, which is the order the caller gave, and at most
    // kMaxScreenWindows are stored.
    for (int row = 0; row < LxWin->count() && SelectedWindows[0] < kMaxScreenWindows; ++row) {
        const QListWidgetItem* item = LxWin->item(row);
        if (!item->isSelected()) continue;
        ++SelectedWindows[0];
        SelectedWindows[size_t(SelectedWindows[0])] = int16_t(item->data(Qt::UserRole).toInt());
    }
    // Result 0 marks OK; cancel passes 1, which WinSelectForOutput treats as a reason to empty the
    // list.
    DlgUnload(this, 0);
}

void FmSelectWindow::cancel() {
    SelectedWindows[0] = 0;
    DlgUnload(this, 1);
}

bool FmSelectWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only Shift, Control and Alt count as held; other modifier flags do not stop Insert from
        // confirming.
        const auto held = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (SelectMode == 2 && key->key() == Qt::Key_Insert && held == Qt::NoModifier) {
            ok();
            // Returning true consumes the key, so the focused control never sees this Insert.
            return true;
        }
    }
    return StackedDialog::eventFilter(watched, event);
}

void WinSelectForOutput(int16_t kindMask, int16_t mode, bool activeFirst) {
    WinCollectForOutput(kindMask, false);
    // With zero or one candidate no dialog opens and SelectedWindows keeps what
    // WinCollectForOutput gathered.
    if (SelectedWindows[0] > 1) {
        SelectMode = mode;
        // activeFirst preselects the active window; otherwise every modified window is
        // preselected.
        SelectPreset = activeFirst ? 0 : -1;
        FmSelectWindow form;
        if (DlgShowModal(&form) != 0) SelectedWindows[0] = 0;
    }
    QApplication::processEvents();
}
