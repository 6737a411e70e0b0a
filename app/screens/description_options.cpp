/*
 * Runs the Options > Description dialog and its up-down control. At load the dialog reads the
 * window's line width and description through the DescrTarget callbacks. Apply pushes a new width,
 * and the text cut to it, into the window. On unload the dialog either writes the last valid width
 * and the cut text back (Close) or restores what it read at load (Cancel). DescrOptionsOpen is
 * true from dlgLoad to the end of dlgUnload, so the pane's own change handling stays out while the
 * dialog rewrites the pane.
 */
#include "screens/description_options.h"

#include "shell/help.h"
#include "shell/message_service.h"
#include "shell/status_bar.h"
#include "shell/text_service.h"
#include "shell/utilities.h"
#include "help_ids.h"
#include "text_ids.h"

#include <QAccessible>
#include <QLocale>
#include <QGridLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>

// Set in dlgLoad and cleared at the very end of dlgUnload, so it also covers the pane text written
// during unload.
bool DescrOptionsOpen = false;

namespace {

// Cap on the stored description: dlgUnload keeps only the first 1120 characters of the kept text.
constexpr int kDescriptionLength = 1120;

// Drops trailing blanks only; tabs, line breaks and leading blanks stay.
QString trimRight(QString s) {
    while (!s.isEmpty() && s.back() == ' ') s.chop(1);
    return s;
}

}  // namespace

UpDownControl::UpDownControl(QLineEdit* buddy, QWidget* parent) : QWidget(parent), buddy_(buddy) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    up = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    down = new QToolButton(this);
    down->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up, down}) {
        b->setFixedSize(16, 11);
        // Auto-repeat makes a held arrow fire clicked again and again, and each click steps from
        // the box's current text.
        b->setAutoRepeat(true);
        column->addWidget(b);
    }
    // Screen readers read the arrows by the toolkit's own names of what they do.
    if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(up); a && a->actionInterface()) {
        QAccessibleActionInterface* actions = a->actionInterface();
        up->setAccessibleName(actions->localizedActionName(QAccessibleActionInterface::increaseAction()));
        down->setAccessibleName(actions->localizedActionName(QAccessibleActionInterface::decreaseAction()));
    }
    connect(up, &QToolButton::clicked, this, [this] { step(1); });
    connect(down, &QToolButton::clicked, this, [this] { step(-1); });
}

// Only stores the limits and does not re-clamp a value already set, which is why dlgLoad calls
// this before setValue.
void UpDownControl::setRange(int minimum, int maximum) {
    min_ = minimum;
    max_ = maximum;
}

void UpDownControl::setValue(int value) {
    // Example with limits 40..100: setValue(130) shows 100 in the box.
    value_ = std::clamp(value, min_, max_);
    buddy_->setText(QString::number(value_));
}

// Starts from the typed number when the box parses, so a hand edit is stepped from rather than
// lost; otherwise from the last set value. Typed 95 in 40..100 and two clicks up give 96, then 97.
void UpDownControl::step(int delta) {
    int16_t typed = 0;
    const auto v = GnlIntFromText(buddy_->text());
    typed = v ? *v : static_cast<int16_t>(value_);
    setValue(typed + delta);
}

// Kind 1 allows 60 to 110 characters with 90 as default; every other kind allows 40 to 100 with
// 70.
DescrLimits DescrLimitsOf(int kind) { return kind == 1 ? DescrLimits{60, 110, 90} : DescrLimits{40, 100, 70}; }

FmDescription::FmDescription(DescrTarget target, QWidget* parent)
    : StackedDialog(parent), target_(std::move(target)), limits_(DescrLimitsOf(target_.kind)) {
    LbText1 = new QLabel(this);
    LbText2 = new QLabel(this);
    Tb = new QLineEdit(this);
    Tb->setObjectName("Tb");
    UpDown = new UpDownControl(Tb, this);
    UpDown->setObjectName("UpDown");
    LbDefault = new QLabel(this);
    BtDefault = new QPushButton(this);
    BtApply = new QPushButton(this);
    BtClose = new QPushButton(this);
    BtCancel = new QPushButton(this);
    BtHelp = new QPushButton(this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(LbText1, 0, 0, 1, 2);
    grid->addWidget(LbText2, 1, 0, 1, 2);
    auto* box = new QHBoxLayout;
    box->setSpacing(0);
    box->addWidget(Tb);
    box->addWidget(UpDown);
    grid->addLayout(box, 2, 0);
    grid->addWidget(BtDefault, 2, 1);
    grid->addWidget(LbDefault, 3, 0, 1, 2);
    int col = 0;
    // Places the four buttons two per row: Apply and Close on row 4, Cancel and Help on row 5.
    for (QPushButton* b : {BtApply, BtClose, BtCancel, BtHelp}) grid->addWidget(b, 4 + col / 2, col % 2), ++col;
    connect(BtApply, &QPushButton::clicked, this, [this] { apply(); });
    connect(BtDefault, &QPushButton::clicked, this, [this] { setDefault(); });
    connect(BtClose, &QPushButton::clicked, this, [this] { closeKeep(); });
    connect(BtCancel, &QPushButton::clicked, this, [this] { cancel(); });
    connect(BtHelp, &QPushButton::clicked, this, [this] { HelpShowContext(this, hlp::DescriptionOptionsTopic); });
    StatusHelpOnHover(BtApply, [] { StatusShowHelpId(txt::DescriptionOptionsApplyStatus); });
    StatusHelpOnHover(BtDefault, [] { StatusShowHelpId(txt::DescriptionOptionsDefaultStatus); });
    StatusHelpOnHover(BtCancel, StatusHelpCancel);
    StatusHelpOnHover(BtClose, StatusHelpOk);
    StatusHelpOnHover(BtHelp, StatusHelpHelp);
    StatusHelpOnHover(this, StatusClearMessage);
}

void FmDescription::dlgLoad() {
    DescrOptionsOpen = true;
    LangApplyForm(this, hlp::DescriptionOptionsLayout, txt::DescriptionOptionsTitle);
    setProperty("helpContextId", hlp::DescriptionOptions);
    const std::pair<QWidget*, int> helpIds[] = {
        {Tb, hlp::DescriptionOptionsWidth},          {UpDown, hlp::DescriptionOptionsWidth},
        {BtDefault, hlp::DescriptionOptionsDefault}, {BtApply, hlp::DescriptionOptionsApply},
        {BtClose, hlp::DescriptionOptionsClose},     {BtCancel, hlp::DescriptionOptionsCancel},
        {BtHelp, hlp::DescriptionOptionsHelpButton}};
    for (auto [w, id] : helpIds) w->setProperty("helpContextId", id);
    LangApplyControl(LbText1, txt::DescriptionOptionsWidthLine1);
    LangApplyControl(LbText2, txt::DescriptionOptionsWidthLine2);
    Tb->setAccessibleName(LbText1->text() + QLatin1Char(' ') + LbText2->text());  // the two lines are one label
    LbDefault->setText(LangGetString(txt::DescriptionOptionsDefaultWidth) + QString::number(limits_.defaultWidth));
    const std::pair<QWidget*, uint32_t> captions[] = {
        {BtDefault, txt::DescriptionOptionsDefault}, {BtApply, txt::DescriptionOptionsApply},
        {BtClose, txt::DescriptionOptionsClose},     {BtCancel, txt::DescriptionOptionsCancel},
        {BtHelp, txt::DescriptionOptionsHelp}};
    for (auto [w, id] : captions) LangApplyControl(w, id);
    // Without a width pointer the kind's default is used; the opening width and text are what
    // Cancel restores.
    openingWidth_ = target_.lineWidth ? *target_.lineWidth : static_cast<int16_t>(limits_.defaultWidth);
    openingText_ = target_.description ? *target_.description : QString();
    // The range must come first: with the control's initial 0..100, a kind 1 width of 110 would be
    // clamped to 100.
    UpDown->setRange(limits_.minimum, limits_.maximum);
    UpDown->setValue(openingWidth_);
}

bool FmDescription::ValidInt(const QString& text, int16_t& value) const {
    if (!GnlIsNumericText(text)) return false;
    // The whole text is the number: "50abc" or "5 0" is no number at all.
    bool number = false;
    // C locale, so the decimal separator is '.' whatever the user's locale.
    const double d = QLocale::c().toDouble(text.trimmed(), &number);
    if (!number) return false;
    const double r = std::nearbyint(d);  // halves to the even neighbour
    // Checked as a double before the cast, so an entry such as 1e9 is rejected instead of
    // overflowing int16_t. Example: "70.5" becomes 70, "71.5" becomes 72.
    if (r < std::numeric_limits<int16_t>::min() || r > std::numeric_limits<int16_t>::max()) return false;
    value = int16_t(r);
    // value is written even when it lies outside the limits; callers use it only on true.
    return value >= limits_.minimum && value <= limits_.maximum;
}

QString FmDescription::cut(int16_t width) const {
    // Cuts from the text read at load, so successive Applies with different widths do not build on
    // an earlier cut.
    const QString text = trimRight(openingText_);
    return trimRight(target_.cutLines ? target_.cutLines(text, width) : text);
}

bool FmDescription::takeWidth(int16_t& value) {
    if (!ValidInt(Tb->text(), value)) {
        MsgShow2(txt::MsgNumberOutOfRange, QString::number(limits_.minimum), QString::number(limits_.maximum));
        Tb->setFocus();
        return false;
    }
    // Writing back normalizes the box, e.g. "70.4" becomes "70", and makes UpDown->value() the
    // width dlgUnload reads.
    UpDown->setValue(value);
    return true;
}

void FmDescription::apply() {
    int16_t value = 0;
    if (!takeWidth(value)) return;
    // The window is selected first so the edits reach it; the width is stored before relayout so
    // the new layout uses it.
    if (target_.select) target_.select();
    if (target_.lineWidth) *target_.lineWidth = value;
    if (target_.setPaneText) target_.setPaneText(cut(value));
    if (target_.relayout) target_.relayout();
}

void FmDescription::setDefault() {
    UpDown->setValue(limits_.defaultWidth);
}

void FmDescription::closeKeep() {
    int16_t value = 0;
    // An invalid width keeps the dialog open; only a valid one unloads with 0.
    if (takeWidth(value)) DlgUnload(this, 0);
}

void FmDescription::cancel() { DlgUnload(this, 1); }

void FmDescription::dlgUnload() {
    if (target_.select) target_.select();
    // A non-zero DialogResult puts back the width and text read at load.
    if (DialogResult != 0) {
        if (target_.lineWidth) *target_.lineWidth = openingWidth_;
        if (target_.relayout) target_.relayout();
        if (target_.setPaneText) target_.setPaneText(trimRight(openingText_));
    } else {
        // Close has just run takeWidth, so this is the last valid width shown in the box.
        const auto width = static_cast<int16_t>(UpDown->value());
        if (target_.lineWidth) *target_.lineWidth = width;
        if (target_.relayout) target_.relayout();
        if (target_.setPaneText) target_.setPaneText(cut(width));
        if (target_.description) {
            // Taken from the pane after relayout, or from the cut text when no pane reader is set,
            // then capped at kDescriptionLength.
            const QString kept = trimRight(target_.paneText ? target_.paneText() : cut(width));
            *target_.description = kept.left(kDescriptionLength);
        }
    }
    DescrOptionsOpen = false;
}
