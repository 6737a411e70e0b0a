// The connect dialog and the LAN connection dialog, driven offscreen through the dialog
// seam as a user would: tabs, the list, add, edit, remove and their messages.
#include "instrument/connect_dialog.h"
#include "instrument/connecting_dialog.h"
#include "instrument/connection_dialog.h"
#include "instrument/connections.h"
#include "shell/dialog_stack.h"
#include "shell/text_service.h"
#include "shell/test_seam.h"
#include "accessible_walk.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <set>

namespace {

// One line of the connection list as the user sees it: the three text columns, the icon name
// stored under Qt::UserRole in column 0, and whether the line is selected.
struct Row {
    QString name, address, port, icon;
    bool selected;
};

std::vector<Row> rows(const FmConnect* f) {
    std::vector<Row> out;
    for (int i = 0; i < f->LvIpAddress->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = f->LvIpAddress->topLevelItem(i);
        out.push_back({it->text(0), it->text(1), it->text(2), it->data(0, Qt::UserRole).toString(), it->isSelected()});
    }
    return out;
}

// Both the current item and the selection are set, so the row counts as picked whichever of the
// two the dialog reads.
void selectRow(FmConnect* f, int row) {
    QTreeWidgetItem* it = f->LvIpAddress->topLevelItem(row);
    f->LvIpAddress->setCurrentItem(it);
    it->setSelected(true);
}

// Resets the shared connection state and the dialog stack before each test. Every dialog shown
// through the seam is then answered by a script: the connect dialog runs onConnect, and the LAN
// connection dialog runs onConnection.
class ConnectionDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        Connections = ConnectionsType{};
        ConnectedAtExit = false;
        DlgReset();
        seam::activate();
        // Replies by dialog: FmConnect runs the test body, FmConnection the current step.
        seam::setDialogResponder([this](QDialog* d) {
            if (auto* f = qobject_cast<FmConnect*>(d)) {
                onConnect(f);
                ++connectRuns;
                // If the script left the dialog open, Cancel closes it so that the modal show
                // returns and the test can go on.
                if (f->isVisible()) f->BtCancel->click();
            } else if (auto* c = qobject_cast<FmConnection*>(d)) {
                // A failed assertion here only leaves the responder, so the test still has to see
                // the dialog cancelled by its caller.
                ASSERT_TRUE(onConnection) << "unexpected connection dialog";
                onConnection(c);
                ++connectionRuns;
                if (c->isVisible()) c->BtCancel->click();
            }
        });
    }
    // A test that set onConnection but never saw the dialog would otherwise pass with none of that
    // script's checks run.
    void TearDown() override {
        seam::deactivate();
        if (onConnection) {
            EXPECT_GT(connectionRuns, 0) << "the connection dialog the test drives never opened";
        }
    }

    // Opening the connect dialog must run the script exactly once. Afterwards DialogCount must be
    // back at 0, which shows the dialog stack was unwound.
    void runConnectDialog(std::function<void(FmConnect*)> body) {
        onConnect = std::move(body);
        const int before = connectRuns;
        conShowConnectDialog();
        EXPECT_EQ(connectRuns, before + 1) << "the connect dialog did not open";
        EXPECT_EQ(DialogCount, 0);
    }

    std::function<void(FmConnect*)> onConnect;
    std::function<void(FmConnection*)> onConnection;
    // Each counter is raised only after its script has returned, so a script that stopped on a
    // failed assertion is not counted.
    int connectRuns = 0, connectionRuns = 0;  // scripts run to their end
};

// conReadIni is given a file that does not exist in a fresh folder, so the list can only be filled
// from the presets.
TEST_F(ConnectionDialogs, WithoutSettingsFileBothTabsListThePresets) {
    QTemporaryDir dir;
    conReadIni(dir.filePath("Lumivo.ini"));
    bool ran = false;
    runConnectDialog([&](FmConnect* f) {
        ran = true;
        EXPECT_EQ(f->windowTitle(), "Instrument Connect");
        EXPECT_EQ(f->TcConnect->currentIndex(), FmConnect::TabUsb);
        auto r = rows(f);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].name, "USB (only 1 instance)");
        EXPECT_EQ(r[0].address, "169.254.1.1");
        EXPECT_EQ(r[0].port, "5555");
        EXPECT_EQ(r[0].icon, "UsbNotConnected");
        // The buttons' own state: whether the dialog is on screen yet when this runs is
        // the desktop's affair.
        EXPECT_TRUE(f->BtAdd->isHidden());
        EXPECT_TRUE(f->BtEdit->isHidden());
        EXPECT_TRUE(f->BtRemove->isHidden());
        EXPECT_TRUE(f->BtCon->isEnabled());
        EXPECT_FALSE(f->BtDisc->isEnabled());

        // Switching tabs refills the list with that tab's entries and shows the add, edit and
        // remove buttons, which the USB tab keeps hidden.
        f->TcConnect->setCurrentIndex(FmConnect::TabLan);
        r = rows(f);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].name, "Default");
        EXPECT_EQ(r[0].address, "172.17.75.1");
        EXPECT_EQ(r[0].port, "5555");
        EXPECT_EQ(r[0].icon, "LanNotConnected");
        EXPECT_FALSE(f->BtAdd->isHidden());
        EXPECT_FALSE(f->BtEdit->isHidden());
        EXPECT_FALSE(f->BtRemove->isHidden());
    });
    EXPECT_TRUE(ran);
}

// Selected matches the second LAN entry, so the dialog opens on the LAN tab with row 1, and only
// row 1, selected.
TEST_F(ConnectionDialogs, LanTabChosenForStoredLanSelection) {
    Connections.Lan[0] = ConPresetLan;
    Connections.Lan[1] = "Lab:10.0.0.5:5025";
    Connections.Usb[0] = ConPresetUsb;
    Connections.Selected = "Lab:10.0.0.5:5025";
    ConnectedAtExit = true;
    Connections.Connecting = true;  // left over: the dialog's Load clears it
    runConnectDialog([&](FmConnect* f) {
        EXPECT_FALSE(Connections.Connecting);
        EXPECT_EQ(f->TcConnect->currentIndex(), FmConnect::TabLan);
        const auto r = rows(f);
        ASSERT_EQ(r.size(), 2u);
        EXPECT_FALSE(r[0].selected);
        EXPECT_TRUE(r[1].selected);
    });
}

TEST_F(ConnectionDialogs, AddEditRemoveWithTheirMessages) {
    Connections.Lan[0] = ConPresetLan;
    Connections.Usb[0] = ConPresetUsb;
    runConnectDialog([&](FmConnect* f) {
        f->TcConnect->setCurrentIndex(FmConnect::TabLan);

        // Add: a used name, then a bad address, then a good entry.
        seam::scriptMessages({seam::Press::Ok, seam::Press::Ok});
        onConnection = [&](FmConnection* c) {
            EXPECT_TRUE(c->TbConnectionName->text().isEmpty());
            c->TbConnectionName->setText("Default");
            c->TbIpAddress->setText("10.0.0.5");
            c->TbIpPort->setText("5025");
            c->BtOk->click();
            c->TbConnectionName->setText("Lab");
            c->TbIpAddress->setText("10.0.0.256");
            c->BtOk->click();
            ASSERT_TRUE(c->isVisible());
            EXPECT_EQ(c->TbIpAddress->text(), "10.0.0.256");  // kept as typed
            c->TbIpAddress->setText("10.0.0.5");
            c->BtOk->click();
            EXPECT_FALSE(c->isVisible());
        };
        f->BtAdd->click();
        const auto& log = seam::messageLog();
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[0].text, "The name of the Connection must be unique!");
        EXPECT_EQ(log[1].text, "Invalid IP Address.");
        auto r = rows(f);
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(r[1].name, "Lab");
        EXPECT_TRUE(r[1].selected);
        // Selected holds the added entry as name:address:port.
        EXPECT_EQ(Connections.Selected, "Lab:10.0.0.5:5025");

        // Edit keeps its own name and takes a new port; the preset button fills the boxes.
        onConnection = [&](FmConnection* c) {
            EXPECT_EQ(c->TbConnectionName->text(), "Lab");
            EXPECT_EQ(c->TbIpAddress->text(), "10.0.0.5");
            c->TbIpPort->setText("6000");
            c->BtOk->click();
        };
        selectRow(f, 1);
        f->BtEdit->click();
        r = rows(f);
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(r[1].port, "6000");

        // The preset button fills all three boxes; Cancel then adds nothing, so the list keeps two
        // rows.
        onConnection = [&](FmConnection* c) {
            c->BtDefault->click();
            EXPECT_EQ(c->TbConnectionName->text(), "Default");
            EXPECT_EQ(c->TbIpAddress->text(), "172.17.75.1");
            EXPECT_EQ(c->TbIpPort->text(), "5555");
            c->BtCancel->click();
        };
        f->BtAdd->click();
        EXPECT_EQ(rows(f).size(), 2u);

        // Removing the preset row leaves Lab as the only row, and it moves to Lan[0] with its
        // edited port, as the checks after the dialog show.
        selectRow(f, 0);
        f->BtRemove->click();
        r = rows(f);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].name, "Lab");
    });
    EXPECT_EQ(Connections.Lan[0], "Lab:10.0.0.5:6000");
    EXPECT_TRUE(Connections.Lan[1].isEmpty());
    // One connection dialog for each of the two adds and the edit.
    EXPECT_EQ(connectionRuns, 3) << "add, edit, add";
}

// Each text box of the LAN dialog is named by its label for assistive technology.
TEST_F(ConnectionDialogs, LanFieldsCarryTheirLabelsAsNames) {
    // Shown directly rather than through the seam, so no script runs. dlgLoad comes first so the
    // labels carry their texts before they are read.
    FmConnection dialog;
    dialog.dlgLoad();
    dialog.show();
    const std::pair<QLineEdit*, QLabel*> fields[] = {{dialog.TbConnectionName, dialog.LbConnectionName},
                                                     {dialog.TbIpAddress, dialog.LbIpAddress},
                                                     {dialog.TbIpPort, dialog.LbIpPort}};
    std::set<std::string> names;
    for (auto [box, label] : fields) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(box);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->text(QAccessible::Name).toStdString(), label->text().toStdString());
        names.insert(a->text(QAccessible::Name).toStdString());
    }
    // Comparing the set also shows the three names differ from each other.
    EXPECT_EQ(names, std::set<std::string>({"Name", "IP Address", "Port"}));
}

// Nine stored entries are set up. The tenth is refused with the same message as a bad address, the
// dialog stays open until the responder cancels it, and the last stored entry is unchanged.
TEST_F(ConnectionDialogs, TenthLanEntryIsRefused) {
    for (int i = 0; i < 9; ++i) Connections.Lan[i] = QString("n%1:10.0.0.%1:80").arg(i);
    Connections.Selected.clear();
    seam::scriptMessages({seam::Press::Ok});
    onConnection = [&](FmConnection* c) {
        c->TbConnectionName->setText("tenth");
        c->TbIpAddress->setText("10.0.1.1");
        c->TbIpPort->setText("80");
        c->BtOk->click();
        EXPECT_TRUE(c->isVisible());
    };
    FmConnection dialog;
    DlgShow(&dialog);
    EXPECT_EQ(connectionRuns, 1);
    ASSERT_EQ(seam::messageLog().size(), 1u);
    EXPECT_EQ(seam::messageLog()[0].text, "Invalid IP Address.");
    EXPECT_EQ(Connections.Lan[8], "n8:10.0.0.8:80");
}

// While an attempt is marked as running, Cancel leaves the dialog open. The flag is cleared before
// the script returns so that the responder's own Cancel can close it.
TEST_F(ConnectionDialogs, CancelIsIgnoredWhileAnAttemptRuns) {
    runConnectDialog([&](FmConnect* f) {
        Connections.Connecting = true;
        f->BtCancel->click();
        EXPECT_TRUE(f->isVisible());
        Connections.Connecting = false;
    });
}

}  // namespace

namespace {

// Once linked in, the menus, the start-up and the "@3" placeholder reach this subsystem.
TEST(ConnectionLinks, EntryPointsAndInstrumentPrefix) {
    // After registration ConnectionSide is the subsystem's own entry points, and connectedAtExit
    // follows the ConnectedAtExit global each time it is asked.
    RegisterConnection(&conEntryPoints());
    EXPECT_EQ(&ConnectionSide(), &conEntryPoints());
    ConnectedAtExit = true;
    EXPECT_TRUE(ConnectionSide().connectedAtExit());
    ConnectedAtExit = false;
    EXPECT_FALSE(ConnectionSide().connectedAtExit());

    // "@3" expands to "NO" while InstrumentKnown is 0 and to "QV" when it is 1; the state is reset
    // and the registration dropped so later tests start clear.
    Connections.InstrumentKnown = 0;
    EXPECT_EQ(LangExpandPlaceholders("@3 list"), "NO list");
    Connections.InstrumentKnown = 1;
    EXPECT_EQ(LangExpandPlaceholders("@3 list"), "QV list");
    Connections.InstrumentKnown = 0;
    RegisterConnection(nullptr);
}

// A screen reader finds every control of the connect dialog named, its list by its frame.
TEST_F(ConnectionDialogs, EveryControlOfTheConnectDialogIsNamed) {
    // Both tabs are walked, because switching tabs changes which buttons are shown. The list has
    // no label of its own and takes its name from the title of its frame.
    bool walked = false;
    runConnectDialog([&](FmConnect* f) {
        for (int tab : {FmConnect::TabUsb, FmConnect::TabLan}) {
            f->TcConnect->setCurrentIndex(tab);
            const auto unnamed = a11y::unnamedControls(f);
            EXPECT_TRUE(unnamed.empty()) << ::testing::PrintToString(unnamed);
        }
        EXPECT_EQ(a11y::nameOf(f->LvIpAddress).toStdString(), f->FrIpConfig->title().toStdString());
        walked = true;
        f->BtCancel->click();
    });
    EXPECT_TRUE(walked);
}

}  // namespace
