/*
 * FmConnection is the form for one LAN connection, with boxes for name, address and port. dlgLoad
 * applies the language texts and help ids, then fills the boxes from Connections.Selected. Default
 * fills them from the LAN preset instead. OK refuses a name already used by another LAN entry,
 * then either adds a new entry (when Selected is empty) or replaces the selected one. Both of
 * those calls validate the entry and set Selected. Success closes the form with result 0. Cancel
 * closes it with 1 and leaves Connections untouched.
 */
#include "instrument/connection_dialog.h"

#include "instrument/connections.h"
#include "shell/message_service.h"
#include "shell/shell_hooks.h"
#include "shell/text_service.h"
#include "shell/utilities.h"
#include "help_ids.h"
#include "text_ids.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit* makeBox(const char* name, QWidget* parent) {
    auto* t = new QLineEdit(parent);
    t->setObjectName(QString::fromLatin1(name));
    return t;
}

QLabel* makeLabel(const char* name, const char* caption, QWidget* parent) {
    auto* l = new QLabel(QString::fromLatin1(caption), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    return l;
}

}  // namespace

FmConnection::FmConnection(QWidget* parent) : StackedDialog(parent) {
    setObjectName(QStringLiteral("FmConnection"));
    setWindowTitle(QStringLiteral("Configure Lan Instrument"));
    FrIpConfig = new QGroupBox(QStringLiteral("IP Configuration"), this);
    FrIpConfig->setObjectName(QStringLiteral("FrIpConfig"));
    LbConnectionName = makeLabel("LbConnectionName", "Name", FrIpConfig);
    LbIpAddress = makeLabel("LbIpAddress", "IP Address", FrIpConfig);
    LbIpPort = makeLabel("LbIpPort", "Port", FrIpConfig);
    TbConnectionName = makeBox("TbConnectionName", FrIpConfig);
    TbIpAddress = makeBox("TbIpAddress", FrIpConfig);
    TbIpPort = makeBox("TbIpPort", FrIpConfig);
    // Each box is named by its label (assistive technology would take the frame's title).
    LbConnectionName->setBuddy(TbConnectionName);
    LbIpAddress->setBuddy(TbIpAddress);
    LbIpPort->setBuddy(TbIpPort);
    BtOk = FrmMakeButton(this, "BtOk", QStringLiteral("&OK"));
    BtDefault = FrmMakeButton(this, "BtDefault", QStringLiteral("&Default"));
    BtCancel = FrmMakeButton(this, "BtCancel", QStringLiteral("&Cancel"));
    BtHelp = FrmMakeButton(this, "BtHelp", QStringLiteral("&Help"));
    BtOk->setDefault(true);

    auto* grid = new QGridLayout(FrIpConfig);
    grid->addWidget(LbConnectionName, 0, 0);
    grid->addWidget(TbConnectionName, 0, 1);
    grid->addWidget(LbIpAddress, 1, 0);
    grid->addWidget(TbIpAddress, 1, 1);
    grid->addWidget(LbIpPort, 2, 0);
    grid->addWidget(TbIpPort, 2, 1);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {BtOk, BtDefault, BtCancel, BtHelp}) buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(FrIpConfig);
    layout->addLayout(buttons);

    connect(BtOk, &QPushButton::clicked, this, &FmConnection::okClicked);
    connect(BtDefault, &QPushButton::clicked, this, [this] {
        // ConPresetLan has exactly two colons, so the split always yields the three parts indexed
        // here: name "Default", the address, and port "5555".
        const QStringList preset = conSplitEntry(QString::fromLatin1(ConPresetLan));
        TbConnectionName->setText(preset[0]);
        TbIpAddress->setText(preset[1]);
        TbIpPort->setText(preset[2]);
    });
    connect(BtCancel, &QPushButton::clicked, this, [this] { DlgUnload(this, 1); });
    connect(BtHelp, &QPushButton::clicked, this, [this] { ShellHelpShow(this, hlp::LanTopic); });
}

// Language and help come first; FmInit runs last so the boxes show the selected entry's own texts.
void FmConnection::dlgLoad() {
    FmInitLang();
    FmInitHelp();
    FmInit();
}

// When adding, Selected is empty and splits into a single empty part. FmInit then returns and
// leaves the boxes as they are, as it does for any entry that is not exactly three parts.
void FmConnection::FmInit() {
    const QStringList parts = conSplitEntry(Connections.Selected);
    if (parts.size() != 3) return;
    TbConnectionName->setText(parts[0]);
    TbIpAddress->setText(parts[1]);
    TbIpPort->setText(parts[2]);
}

void FmConnection::FmInitLang() {
    LangApplyForm(this, hlp::ConnectLayout, txt::CaptionLanInstrument);
    LangApplyControl(BtOk, txt::CaptionLanOk);
    LangApplyControl(BtDefault, txt::CaptionLanDefault);
    LangApplyControl(BtCancel, txt::CaptionLanCancel);
    LangApplyControl(BtHelp, txt::CaptionLanHelp);
    LangApplyControl(FrIpConfig, txt::FrameIpConfiguration);
    LangApplyControl(LbConnectionName, txt::LabelConnectionName);
    LangApplyControl(LbIpAddress, txt::LabelIpAddress);
    LangApplyControl(LbIpPort, txt::LabelIpPort);
}

void FmConnection::FmInitHelp() {
    setProperty("helpContextId", hlp::Lan);
    BtOk->setProperty("helpContextId", hlp::LanOk);
    BtDefault->setProperty("helpContextId", hlp::LanDefault);
    BtCancel->setProperty("helpContextId", hlp::LanCancel);
    BtHelp->setProperty("helpContextId", hlp::LanHelpButton);
}

// The form is editing when Selected is non-empty. The name is checked against the LAN slots only
// when the entry is new or the name differs from the selected entry's first part. So editing "Lab"
// and keeping "Lab" passes, while renaming it to an existing "Bench" shows the name-taken message.
void FmConnection::okClicked() {
    const QString name = TbConnectionName->text();
    const QString address = TbIpAddress->text();
    const QString port = TbIpPort->text();
    const bool editing = !Connections.Selected.isEmpty();
    const bool nameChanged = !editing || name != conSplitEntry(Connections.Selected).value(0);
    if (nameChanged && !conNameUnused(name)) {
        MsgShow(txt::MsgConnectionNameTaken);
        return;
    }
    // Either call returns false for an entry that fails conValidEntry. Adding also fails when all
    // nine slots hold valid entries, and updating fails when no LAN slot equals Selected (for
    // example when the USB entry is selected). Every one of these cases shows the invalid-address
    // message and keeps the form open.
    const bool stored = editing ? conUpdateSelected(name, address, port) : conAddEntry(name, address, port);
    if (stored) {
        DlgUnload(this, 0);
    } else {
        MsgShow(txt::MsgInvalidIpAddress);
    }
}
