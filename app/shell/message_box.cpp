#include "shell/message_box.h"

#include "shell/message_service.h"
#include "shell/shell_hooks.h"
#include "shell/status_bar.h"
#include "shell/text_service.h"
#include "shell/twips.h"
#include "shell/utilities.h"
#include "help_ids.h"
#include "text_ids.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <array>
#include <vector>

namespace {

constexpr int kTextLeft = 870 / kTwipsPerPixel;   // 58
constexpr int kIconLeft = 240 / kTwipsPerPixel;   // 16
constexpr int kIconSize = 480 / kTwipsPerPixel;   // 32
constexpr int kButtonWidth = 1200 / kTwipsPerPixel;
constexpr int kButtonHeight = 375 / kTwipsPerPixel;
constexpr int kMinClientWidth = 3000 / kTwipsPerPixel;

constexpr int kGap = 16;  // between neighbouring buttons, and the margins

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(0, 0, kButtonWidth, kButtonHeight);
    b->setAutoDefault(true);
    return b;
}

using Button = QPushButton* FmMessage::*;

// The six buttons in tab order: object name, caption until the string table's applies, the
// caption's text id and the status help shown while the mouse is over the button.
struct ButtonFacts {
    Button button;
    const char* name;
    const char* caption;
    uint32_t captionId;
    uint32_t statusHelpId;
};

constexpr ButtonFacts kButtons[] = {
    {&FmMessage::BtOk, "BtOk", "OK", txt::BoxOk, txt::StatusOk},
    {&FmMessage::BtYes, "BtYes", "&Yes", txt::BoxYes, txt::BoxYesStatus},
    {&FmMessage::BtNo, "BtNo", "&No", txt::BoxNo, txt::BoxNoStatus},
    {&FmMessage::BtYesAll, "BtYesAll", "Yes to &All", txt::BoxYesToAll, txt::BoxYesToAllStatus},
    {&FmMessage::BtNoAll, "BtNoAll", "No to All", txt::BoxNoToAll, txt::BoxNoToAllStatus},
    {&FmMessage::BtCancel, "BtCancel", "&Cancel", txt::BoxCancel, txt::BoxCancelStatus},
};

// The buttons of a button set, left to right; the first is the default button. The row
// stands on one of them: centred on the box, or starting just right of the box's middle
// (its left neighbour then ends as far left of it, so the gap between them is centred).
struct ButtonRow {
    int set;
    std::array<Button, 5> buttons;  // unused places are null
    int anchor;
    bool centred;
};

constexpr ButtonRow kButtonRows[] = {
    {0, {&FmMessage::BtOk}, 0, true},
    {1, {&FmMessage::BtOk, &FmMessage::BtCancel}, 1, false},
    {2,
     {&FmMessage::BtYes, &FmMessage::BtNo, &FmMessage::BtYesAll, &FmMessage::BtNoAll, &FmMessage::BtCancel},
     2,
     true},
    {3, {&FmMessage::BtYes, &FmMessage::BtNo, &FmMessage::BtCancel}, 1, true},
    {4, {&FmMessage::BtYes, &FmMessage::BtNo}, 1, false},
    {6, {&FmMessage::BtYes, &FmMessage::BtNo, &FmMessage::BtNoAll, &FmMessage::BtCancel}, 2, false},
};

// Set 0 for a set without a row of its own (the load maps those to 0).
const ButtonRow& rowOf(int set) {
    for (const ButtonRow& row : kButtonRows)
        if (row.set == set) return row;
    return kButtonRows[0];
}

}  // namespace

FmMessage::FmMessage(QWidget* parent) : StackedDialog(parent) {
    setObjectName(QStringLiteral("FmMessage"));
    setProperty("lumivoMessageBox", true);
    LbMsg = new QLabel(this);
    LbMsg->setObjectName(QStringLiteral("LbMsg"));
    LbMsg->setTextFormat(Qt::PlainText);  // the text may carry file names and instrument answers
    LbMsg->move(kTextLeft, 16);
    ImQuest = new QLabel(this);
    ImExcl = new QLabel(this);
    ImQuest->setObjectName(QStringLiteral("ImQuest"));
    ImExcl->setObjectName(QStringLiteral("ImExcl"));
    ImQuest->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(kIconSize, kIconSize));
    ImExcl->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(kIconSize, kIconSize));
    for (QLabel* im : {ImQuest, ImExcl}) im->setGeometry(kIconLeft, 16, kIconSize, kIconSize);
    // Tab order follows creation order.
    for (const ButtonFacts& b : kButtons) this->*b.button = makeButton(this, b.name, QString::fromLatin1(b.caption));

    connect(BtOk, &QPushButton::clicked, this, [this] { answerWith(AnswerOk); });
    connect(BtYes, &QPushButton::clicked, this, [this] { answerWith(AnswerYes); });
    connect(BtNo, &QPushButton::clicked, this, [this] { answerWith(AnswerNo); });
    connect(BtYesAll, &QPushButton::clicked, this, [this] {
        YesToAll = -1;
        answerWith(AnswerYes);
    });
    connect(BtNoAll, &QPushButton::clicked, this, [this] {
        NoToAll = -1;
        answerWith(AnswerNo);
    });
    connect(BtCancel, &QPushButton::clicked, this, [this] { answerWith(AnswerCancel); });
    for (QPushButton* b : {BtOk, BtYes, BtNo, BtYesAll, BtNoAll, BtCancel}) b->installEventFilter(this);
    setMouseTracking(true);
}

void FmMessage::dlgLoad() {
    MessageBoxState.Showing = -1;
    style_ = MessageBoxState.Style;
    answer_ = 0;
    buttonSet_ = style_ & 7;
    // Sets 5 and 7 have no buttons of their own: they behave as OK so the box can close.
    if (buttonSet_ == 5 || buttonSet_ == 7) buttonSet_ = 0;
    closeAllowed_ = buttonSet_ == 0;
    noClose = !closeAllowed_;
    msgSetCaptions();
    msgSetHelp();
    msgSetup();
}

void FmMessage::dlgUnload() { MessageBoxState.Showing = 0; }

void FmMessage::msgSetCaptions() {
    for (const ButtonFacts& b : kButtons) LangApplyControl(this->*b.button, b.captionId);
}

void FmMessage::msgSetHelp() {
    setProperty("helpContextId", int(MessageBoxState.HelpId));
    LbMsg->setProperty("whatsThisHelpId", int(MessageBoxState.HelpId));
    ImQuest->setProperty("whatsThisHelpId", hlp::MsgQuestionIcon);
    ImExcl->setProperty("whatsThisHelpId", hlp::MsgExclamationIcon);
}

void FmMessage::msgSetup() {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    unsetCursor();
    const bool question = (style_ & 0x70) == 0x20;
    ImQuest->setVisible(question);
    ImExcl->setVisible(!question);
    const QString title = ShellMessageTitle();
    setWindowTitle(title);
    // A screen reader announces the box by its title, or by its text where the title is
    // empty (as the shipped string table leaves it).
    setAccessibleName(title.isEmpty() ? MessageBoxState.Text : title);
    setAccessibleDescription(title.isEmpty() ? QString() : MessageBoxState.Text);
    LbMsg->setWordWrap(false);
    LbMsg->setText(MessageBoxState.Text);
    LbMsg->resize(LbMsg->sizeHint());
    msgLayout();
}

void FmMessage::msgLayout() {
    const ButtonRow& row = rowOf(buttonSet_);
    std::vector<QPushButton*> shown;
    for (Button b : row.buttons)
        if (b) shown.push_back(this->*b);
    // The row's buttons with a gap between neighbours and a margin on either side.
    int rowWidth = kGap * (int(shown.size()) - 1) + 2 * kGap;
    for (QPushButton* b : shown) rowWidth += b->width();

    const QSize natural = LbMsg->sizeHint();
    int textWidth = natural.width();
    int textHeight = natural.height();
    const int minWidth = rowWidth - LbMsg->x() - 16;
    if (textWidth < minWidth) textWidth = minWidth;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->geometry().width() : 1024;
    const int maxWidth = screenWidth - 274;
    if (textWidth > maxWidth) {
        textWidth = maxWidth;
        LbMsg->setWordWrap(true);
        textHeight = LbMsg->heightForWidth(maxWidth);
    }

    QLabel* icon = ImQuest->isVisibleTo(this) ? ImQuest : ImExcl;
    int contentHeight;
    int textTop;
    if (textHeight < icon->height()) {
        textTop = (icon->height() - textHeight) / 2 + 16;
        icon->move(kIconLeft, 16);
        contentHeight = icon->height();
    } else {
        textTop = 16;
        icon->move(kIconLeft, (textHeight - icon->height()) / 2 + 16);
        contentHeight = textHeight;
    }
    LbMsg->setGeometry(LbMsg->x(), textTop, textWidth, textHeight);

    const int top = contentHeight + 32;
    int clientWidth = LbMsg->x() + textWidth + 16;
    if (clientWidth < kMinClientWidth) clientWidth = kMinClientWidth;

    for (QPushButton* b : {BtOk, BtYes, BtNo, BtYesAll, BtNoAll, BtCancel}) {
        b->hide();
        b->move(b->x(), top);
        b->setDefault(false);
    }
    const int W = clientWidth;
    const size_t anchor = size_t(row.anchor);
    int x = row.centred ? (W - shown[anchor]->width()) / 2 : (W + kGap) / 2;
    for (size_t i = anchor; i-- > 0;) x -= shown[i]->width() + kGap;
    for (QPushButton* b : shown) {
        b->move(x, top);
        b->show();
        x += b->width() + kGap;
    }
    defaultButton()->setDefault(true);
    setFixedSize(W, top + BtOk->height() + 16);
    FrmCenter(this);
}

QPushButton* FmMessage::defaultButton() const { return this->*rowOf(buttonSet_).buttons[0]; }

void FmMessage::showEvent(QShowEvent* event) {
    StackedDialog::showEvent(event);
    if (DefaultToNo) {
        if (BtNo->isVisible() && BtNo->isEnabled()) BtNo->setFocus(Qt::OtherFocusReason);
        DefaultToNo = 0;
    } else {
        defaultButton()->setFocus(Qt::OtherFocusReason);
    }
}

void FmMessage::keyPressEvent(QKeyEvent* event) {
    // Esc reaches the box when the keyboard hook could not close it: a question. Where the
    // box has Cancel, Esc answers it, as a desktop message box does; a Yes/No question still
    // waits for its answer. An auto-repeat is no new press: a key held since the box opened
    // must not answer it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && !event->isAutoRepeat() &&
        BtCancel->isVisibleTo(this) && BtCancel->isEnabled()) {
        event->accept();
        BtCancel->click();
        return;
    }
    StackedDialog::keyPressEvent(event);
}

bool FmMessage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Enter) {
        for (const ButtonFacts& b : kButtons)
            if (watched == this->*b.button) StatusShowHelpId(b.statusHelpId);
    } else if (event->type() == QEvent::Leave) {
        StatusClearMessage();
    } else if (event->type() == QEvent::KeyPress && pressAccessKey(static_cast<QKeyEvent*>(event))) {
        return true;
    } else if (watched == BtOk && event->type() == QEvent::KeyPress) {
        // Any character typed on the OK button closes the box as Cancel.
        auto* key = static_cast<QKeyEvent*>(event);
        const int k = key->key();
        const bool control = k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space ||
                             k == Qt::Key_Escape || k == Qt::Key_Tab || k == Qt::Key_Backtab;
        if (!control && !key->text().isEmpty() && key->text().at(0).isPrint()) {
            answerWith(AnswerCancel);
            return true;
        }
    }
    return StackedDialog::eventFilter(watched, event);
}

bool FmMessage::pressAccessKey(const QKeyEvent* key) {
    // As in a message box, the underlined letter alone selects its button.
    if (key->text().size() != 1 || (key->modifiers() & ~(Qt::AltModifier | Qt::ShiftModifier))) return false;
    const QChar typed = key->text().at(0).toLower();
    for (QPushButton* b : {BtYes, BtNo, BtYesAll, BtNoAll, BtCancel, BtOk}) {
        if (!b->isVisible() || !b->isEnabled()) continue;
        const QString caption = b->text();
        const qsizetype amp = caption.indexOf(QLatin1Char('&'));
        if (amp >= 0 && amp + 1 < caption.size() && caption.at(amp + 1) != QLatin1Char('&') &&
            caption.at(amp + 1).toLower() == typed) {
            b->click();
            return true;
        }
    }
    return false;
}

void FmMessage::answerWith(int16_t answer) {
    answer_ = answer;
    MessageBoxState.Answer = answer;
    closeAllowed_ = true;
    DlgUnload(this, 0);
}

void FmMessage::press(seam::Press what) {
    auto click = [](QPushButton* b) {
        if (b->isVisible() && b->isEnabled()) b->click();
    };
    auto sendKey = [this](int key) {
        QWidget* target = focusWidget() ? focusWidget() : this;
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(target, &down);
        if (isVisible()) QApplication::sendEvent(target, &up);
    };
    switch (what) {
    case seam::Press::Ok: click(BtOk); break;
    case seam::Press::Yes: click(BtYes); break;
    case seam::Press::No: click(BtNo); break;
    case seam::Press::YesToAll: click(BtYesAll); break;
    case seam::Press::NoToAll: click(BtNoAll); break;
    case seam::Press::Cancel: click(BtCancel); break;
    case seam::Press::CloseBox: close(); break;
    case seam::Press::Escape: sendKey(Qt::Key_Escape); break;
    case seam::Press::Enter: sendKey(Qt::Key_Return); break;
    case seam::Press::Default: click(defaultButton()); break;
    }
}
