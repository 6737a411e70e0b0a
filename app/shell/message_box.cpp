#include "shell/message_box.h"

#include "shell/message_service.h"
#include "shell/shell_hooks.h"
#include "shell/status_bar.h"
#include "shell/text_service.h"
#include "shell/utilities.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace {

constexpr int kTwipsPerPixel = 15;
constexpr int kTextLeft = 870 / kTwipsPerPixel;   // 58
constexpr int kIconLeft = 240 / kTwipsPerPixel;   // 16
constexpr int kIconSize = 480 / kTwipsPerPixel;   // 32
constexpr int kButtonWidth = 1200 / kTwipsPerPixel;
constexpr int kButtonHeight = 375 / kTwipsPerPixel;
constexpr int kMinClientWidth = 3000 / kTwipsPerPixel;

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(0, 0, kButtonWidth, kButtonHeight);
    b->setAutoDefault(true);
    return b;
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
    // Tab order follows creation order: OK, Yes, No, Yes to all, No to all, Cancel.
    BtOk = makeButton(this, "BtOk", QStringLiteral("OK"));
    BtYes = makeButton(this, "BtYes", QStringLiteral("&Yes"));
    BtNo = makeButton(this, "BtNo", QStringLiteral("&No"));
    BtYesAll = makeButton(this, "BtYesAll", QStringLiteral("Yes to &All"));
    BtNoAll = makeButton(this, "BtNoAll", QStringLiteral("No to All"));
    BtCancel = makeButton(this, "BtCancel", QStringLiteral("Cancel"));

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
    LangApplyControl(BtOk, 13100);
    LangApplyControl(BtYes, 13101);
    LangApplyControl(BtNo, 13103);
    LangApplyControl(BtYesAll, 13110);
    LangApplyControl(BtNoAll, 13112);
    LangApplyControl(BtCancel, 13105);
}

void FmMessage::msgSetHelp() {
    setProperty("helpContextId", int(MessageBoxState.HelpId));
    LbMsg->setProperty("whatsThisHelpId", int(MessageBoxState.HelpId));
    ImQuest->setProperty("whatsThisHelpId", 13108);
    ImExcl->setProperty("whatsThisHelpId", 13109);
}

void FmMessage::msgSetup() {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    unsetCursor();
    const bool question = (style_ & 0x70) == 0x20;
    ImQuest->setVisible(question);
    ImExcl->setVisible(!question);
    setWindowTitle(ShellMessageTitle());
    LbMsg->setWordWrap(false);
    LbMsg->setText(MessageBoxState.Text);
    LbMsg->resize(LbMsg->sizeHint());
    msgLayout();
}

void FmMessage::msgLayout() {
    auto w = [](QPushButton* b) { return b->width(); };
    int rowWidth = 0;
    switch (buttonSet_) {
    case 1: rowWidth = w(BtOk) + w(BtCancel) + 16 + 32; break;
    case 2: rowWidth = w(BtYes) + w(BtYesAll) + w(BtNo) + w(BtNoAll) + w(BtCancel) + 64 + 32; break;
    case 3: rowWidth = w(BtYes) + w(BtNo) + w(BtCancel) + 32 + 32; break;
    case 4: rowWidth = w(BtYes) + w(BtNo) + 16 + 32; break;
    case 6: rowWidth = w(BtYes) + w(BtNo) + w(BtNoAll) + w(BtCancel) + 48 + 32; break;
    default: rowWidth = w(BtOk) + 32; break;
    }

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
    auto place = [top](QPushButton* b, int x) {
        b->move(x, top);
        b->show();
    };
    auto leftOf = [](QPushButton* b, QPushButton* other) { return other->x() - 16 - b->width(); };
    auto rightOf = [](QPushButton* other) { return other->x() + other->width() + 16; };
    const int W = clientWidth;
    switch (buttonSet_) {
    case 1:
        place(BtOk, (W - 16) / 2 - w(BtOk));
        place(BtCancel, (W + 16) / 2);
        break;
    case 4:
        place(BtYes, (W - 16) / 2 - w(BtYes));
        place(BtNo, (W + 16) / 2);
        break;
    case 3:
        place(BtNo, (W - w(BtNo)) / 2);
        place(BtYes, leftOf(BtYes, BtNo));
        place(BtCancel, rightOf(BtNo));
        break;
    case 2:
        place(BtYesAll, (W - w(BtYesAll)) / 2);
        place(BtNo, leftOf(BtNo, BtYesAll));
        place(BtYes, leftOf(BtYes, BtNo));
        place(BtNoAll, rightOf(BtYesAll));
        place(BtCancel, rightOf(BtNoAll));
        break;
    case 6:
        place(BtNoAll, (W + 16) / 2);
        place(BtNo, leftOf(BtNo, BtNoAll));
        place(BtYes, leftOf(BtYes, BtNo));
        place(BtCancel, rightOf(BtNoAll));
        break;
    default:
        place(BtOk, (W - w(BtOk)) / 2);
        break;
    }
    defaultButton()->setDefault(true);
    setFixedSize(W, top + BtOk->height() + 16);
    FrmCenter(this);
}

QPushButton* FmMessage::defaultButton() const {
    return (buttonSet_ == 0 || buttonSet_ == 1) ? BtOk : BtYes;
}

void FmMessage::showEvent(QShowEvent* event) {
    StackedDialog::showEvent(event);
    if (DefaultToNo) {
        if (BtNo->isVisible() && BtNo->isEnabled()) BtNo->setFocus(Qt::OtherFocusReason);
        DefaultToNo = 0;
    } else {
        defaultButton()->setFocus(Qt::OtherFocusReason);
    }
}

bool FmMessage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Enter) {
        if (watched == BtYes) StatusShowHelpId(13102);
        else if (watched == BtNo) StatusShowHelpId(13104);
        else if (watched == BtCancel) StatusShowHelpId(13106);
        else if (watched == BtYesAll) StatusShowHelpId(13111);
        else if (watched == BtNoAll) StatusShowHelpId(13113);
        else if (watched == BtOk) StatusShowHelpId(10600);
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
