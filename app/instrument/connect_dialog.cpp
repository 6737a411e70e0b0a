/*
 * Runs the instrument connect dialog: a USB/LAN tab bar above a list of stored connection entries,
 * with Connect, Disconnect, Add, Edit, Remove, Cancel and Help buttons. It shares state with the
 * rest of the program through the global Connections (the entry arrays, Selected and Connecting)
 * and through ombrix::scpiGetConnected(), where 0 means connected. dlgLoad applies the language
 * texts and help ids, then SelectTab picks the tab and builds the list. Every action that can
 * change the connection or the entries ends in RefreshList, which rebuilds the rows and the
 * enabled and visible states. Connect and Edit first copy the chosen row into
 * Connections.Selected, which the code they call then works from.
 */
#include "instrument/connect_dialog.h"

#include "instrument/connecting_dialog.h"
#include "instrument/connection_dialog.h"
#include "instrument/connections.h"
#include "shell/link_calls.h"
#include "shell/shell_hooks.h"
#include "shell/text_service.h"
#include "shell/utilities.h"
#include "help_ids.h"
#include "text_ids.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Small list icons: a plug outline for USB, a socket for LAN, green while connected.
QIcon connectionIcon(bool usb, bool connected) {
    // The icon is 16 by 16 and transparent; the half-pixel coordinates put the one-pixel black
    // outlines on pixel centres under antialiasing.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor body = connected ? QColor(0, 150, 0) : QColor(128, 128, 128);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(body);
    // USB draws a body with a narrower prong below it; LAN draws a wide box with a black opening
    // inside.
    if (usb) {
        p.drawRect(QRectF(4.5, 1.5, 7, 9));
        p.drawRect(QRectF(6.5, 10.5, 3, 4));
    } else {
        p.drawRect(QRectF(1.5, 3.5, 13, 9));
        p.setBrush(Qt::black);
        p.drawRect(QRectF(5.5, 6.5, 5, 4));
    }
    p.end();
    QIcon icon(pm);
    return icon;
}

// Icon names of the main window's image list; kept as the item's data for tests and tools.
const char* iconName(bool usb, bool connected) {
    // The four names follow the same two flags as connectionIcon, so a row's icon and its stored
    // name always agree.
    if (usb) return connected ? "UsbConnected" : "UsbNotConnected";
    return connected ? "LanConnected" : "LanNotConnected";
}

}  // namespace

FmConnect::FmConnect(QWidget* parent) : StackedDialog(parent) {
    setObjectName(QStringLiteral("FmConnect"));
    setWindowTitle(QStringLiteral("Instrument Connect"));

    TcConnect = new QTabBar(this);
    TcConnect->setObjectName(QStringLiteral("TcConnect"));
    TcConnect->addTab(QStringLiteral("USB"));
    TcConnect->addTab(QStringLiteral("LAN"));

    FrIpConfig = new QGroupBox(QStringLiteral("IP Configuration"), this);
    FrIpConfig->setObjectName(QStringLiteral("FrIpConfig"));
    LvIpAddress = new QTreeWidget(FrIpConfig);
    LvIpAddress->setObjectName(QStringLiteral("LvIpAddress"));
    LvIpAddress->setColumnCount(3);
    // The three columns take the three parts of conSplitEntry in order, and selectedEntry joins
    // them back from columns 0 to 2.
    LvIpAddress->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("IP Address"), QStringLiteral("Port")});
    LvIpAddress->setRootIsDecorated(false);
    LvIpAddress->setSelectionMode(QAbstractItemView::SingleSelection);
    LvIpAddress->setIconSize(QSize(16, 16));
    LvIpAddress->setMinimumWidth(360);

    BtCon = FrmMakeButton(this, "BtCon", QStringLiteral("&Connect"));
    BtDisc = FrmMakeButton(this, "BtDisc", QStringLiteral("&Disconnect"));
    BtAdd = FrmMakeButton(FrIpConfig, "BtAdd", QStringLiteral("Add"));
    BtEdit = FrmMakeButton(FrIpConfig, "BtEdit", QStringLiteral("Edit"));
    BtRemove = FrmMakeButton(FrIpConfig, "BtRemove", QStringLiteral("Remove"));
    BtCancel = FrmMakeButton(this, "BtCancel", QStringLiteral("Cancel"));
    BtHelp = FrmMakeButton(this, "BtHelp", QStringLiteral("&Help"));

    auto* frameButtons = new QVBoxLayout;
    for (QPushButton* b : {BtAdd, BtEdit, BtRemove}) frameButtons->addWidget(b);
    frameButtons->addStretch();
    auto* frameLayout = new QHBoxLayout(FrIpConfig);
    frameLayout->addWidget(LvIpAddress);
    frameLayout->addLayout(frameButtons);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BtCon, BtDisc}) buttons->addWidget(b);
    buttons->addStretch();
    for (QPushButton* b : {BtCancel, BtHelp}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TcConnect);
    layout->addWidget(FrIpConfig);
    layout->addLayout(buttons);

    connect(BtCon, &QPushButton::clicked, this, &FmConnect::connectClicked);
    // After disconnecting, the list is rebuilt so that the buttons, the title and the icons show
    // the new state.
    connect(BtDisc, &QPushButton::clicked, this, [this] {
        ombrix::scpiDisconnect();
        RefreshList();
    });
    connect(BtAdd, &QPushButton::clicked, this, [this] {
        // Add clears Selected before the connection dialog opens, while Edit sets it to the chosen
        // entry first.
        Connections.Selected.clear();
        showConnectionDialog();
    });
    connect(BtEdit, &QPushButton::clicked, this, &FmConnect::editClicked);
    connect(LvIpAddress, &QTreeWidget::itemDoubleClicked, this, [this] {
        // A double click edits only on the LAN tab, the only tab where the Edit button is visible.
        if (TcConnect->currentIndex() == TabLan) editClicked();
    });
    connect(BtRemove, &QPushButton::clicked, this, [this] {
        // Remove acts only on a row that is both current and selected, and removes it by the name
        // in column 0.
        const QTreeWidgetItem* item = LvIpAddress->currentItem();
        if (!item || !item->isSelected()) return;
        conRemoveByName(item->text(0));
        RefreshList();
    });
    connect(BtCancel, &QPushButton::clicked, this, [this] {
        // Cancel closes the dialog with result 1, and neither Cancel nor Help does anything while
        // Connections.Connecting is set.
        if (!Connections.Connecting) DlgUnload(this, 1);
    });
    connect(BtHelp, &QPushButton::clicked, this, [this] {
        if (!Connections.Connecting) ShellHelpShow(this, hlp::ConnectTopic);
    });
    // Switching tabs refills the list from the other entry array.
    connect(TcConnect, &QTabBar::currentChanged, this, [this] { RefreshList(); });
}

void FmConnect::dlgLoad() {
    LangApplyForm(this, hlp::ConnectLayout, txt::CaptionInstrumentConnect);
    LangApplyControl(BtHelp, txt::CaptionConnectHelp);
    LangApplyControl(BtCancel, txt::CaptionConnectCancel);
    LangApplyControl(BtDisc, txt::CaptionDisconnect);
    LangApplyControl(BtCon, txt::CaptionConnect);
    LangApplyControl(BtAdd, txt::CaptionAddConnection);
    LangApplyControl(BtRemove, txt::CaptionRemoveConnection);
    LangApplyControl(BtEdit, txt::CaptionEditConnection);
    LangApplyControl(FrIpConfig, txt::FrameIpConfiguration);
    LvIpAddress->setAccessibleName(FrIpConfig->title());  // the list is read by its frame's title
    setProperty("helpContextId", hlp::Connect);
    const std::pair<QWidget*, int> helpIds[] = {
        {BtCon, hlp::ConnectConnect},     {BtDisc, hlp::ConnectDisconnect},   {BtAdd, hlp::ConnectAdd},
        {BtEdit, hlp::ConnectEdit},       {BtRemove, hlp::ConnectRemove},     {BtCancel, hlp::ConnectCancel},
        {BtHelp, hlp::ConnectHelpButton}, {FrIpConfig, hlp::ConnectIpConfig}, {LvIpAddress, hlp::ConnectList}};
    for (const auto& [w, id] : helpIds) w->setProperty("helpContextId", id);
    SelectTab();
}

void FmConnect::SelectTab() {
    int tab = TabUsb;
    // The LAN tab is chosen only when the instrument is connected or ConnectedAtExit is set, and
    // Selected is one of the LAN entries and differs from Usb[0]; every other case opens on USB.
    if (ombrix::scpiGetConnected() == 0 || ConnectedAtExit) {
        const QString& sel = Connections.Selected;
        const bool inLan = std::find(Connections.Lan.begin(), Connections.Lan.end(), sel) != Connections.Lan.end();
        if (inLan && sel != Connections.Usb[0]) tab = TabLan;
    }
    {
        // The blocker keeps currentChanged from starting a rebuild here, so RefreshList runs once,
        // after Connecting has been cleared.
        const QSignalBlocker quiet(TcConnect);
        TcConnect->setCurrentIndex(tab);
    }
    Connections.Connecting = false;
    RefreshList();
}

void FmConnect::RefreshList() {
    const bool connected = ombrix::scpiGetConnected() == 0;
    const bool lan = TcConnect->currentIndex() == TabLan;
    // The row count is taken before the list is cleared, so Add follows the list as it was last
    // built: with nine rows shown, Add is disabled.
    const int shownBefore = LvIpAddress->topLevelItemCount();

    BtCon->setEnabled(!connected);
    BtDisc->setEnabled(connected);
    BtAdd->setEnabled(!connected && shownBefore < 9);
    BtEdit->setEnabled(!connected);
    BtRemove->setEnabled(!connected);
    setWindowTitle(LangGetStringDef(connected ? txt::CaptionInstrumentDisconnect : txt::CaptionInstrumentConnect,
                                    connected ? QStringLiteral("Instrument Disconnect") : QStringLiteral("Instrument Connect")));
    FrIpConfig->setEnabled(!connected);
    TcConnect->setEnabled(!connected);

    // Add, Edit and Remove appear only on the LAN tab, so USB entries can only be connected to.
    BtAdd->setVisible(lan);
    BtEdit->setVisible(lan);
    BtRemove->setVisible(lan);

    LvIpAddress->clear();
    QTreeWidgetItem* selectedItem = nullptr;
    // Any entry that does not split into three parts or fails conValidEntry gets no row.
    auto addEntries = [&](const QString* first, const QString* last) {
        for (const QString* e = first; e != last; ++e) {
            const QStringList parts = conSplitEntry(*e);
            if (parts.size() != 3 || !conValidEntry(*e)) continue;
            auto* item = new QTreeWidgetItem(LvIpAddress, parts);
            // A row's icon is green only when the instrument is connected and the row is the
            // selected entry; the row is still marked as selected when not connected.
            const bool mark = connected && *e == Connections.Selected;
            // The flag passed as usb is !lan, so the icon follows the tab being shown.
            item->setIcon(0, connectionIcon(!lan, mark));
            item->setData(0, Qt::UserRole, QString::fromLatin1(iconName(!lan, mark)));
            if (*e == Connections.Selected) selectedItem = item;
        }
    };
    if (lan) {
        addEntries(Connections.Lan.data(), Connections.Lan.data() + Connections.Lan.size());
    } else {
        addEntries(Connections.Usb.data(), Connections.Usb.data() + Connections.Usb.size());
    }
    // The row is made both current and selected because selectedEntry and Remove require both.
    if (selectedItem) {
        LvIpAddress->setCurrentItem(selectedItem);
        selectedItem->setSelected(true);
    }
}

QString FmConnect::selectedEntry() const {
    const QTreeWidgetItem* item = LvIpAddress->currentItem();
    // An empty result means no row is chosen, and both Connect and Edit then return without doing
    // anything.
    if (!item || !item->isSelected()) return QString();
    return conJoinEntry(item->text(0), item->text(1), item->text(2));
}

void FmConnect::connectClicked() {
    const QString entry = selectedEntry();
    if (entry.isEmpty()) return;
    Connections.Selected = entry;
    // Once conStartConnecting returns, the dialog closes with result 0 if the instrument is
    // connected; otherwise it stays open with the list rebuilt.
    conStartConnecting();
    if (ombrix::scpiGetConnected() == 0) {
        DlgUnload(this, 0);
    } else {
        RefreshList();
    }
}

void FmConnect::editClicked() {
    const QString entry = selectedEntry();
    if (entry.isEmpty()) return;
    Connections.Selected = entry;
    showConnectionDialog();
}

void FmConnect::showConnectionDialog() {
    // Once DlgShow returns, the list is rebuilt from Connections so that entries the connection
    // dialog changed are shown.
    FmConnection dialog(this);
    DlgShow(&dialog);
    RefreshList();
}
