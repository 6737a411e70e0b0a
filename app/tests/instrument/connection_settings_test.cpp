// The [connection] section as the program writes it, judged by Python's configparser.
#include "connection_sim.h"
#include "instrument/connecting_dialog.h"
#include "instrument/connections.h"
#include "shell/link_calls.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Prints the keys of [connection] in file order with their values, as JSON.
const char* kReadSection = R"py(
import configparser, json, sys
cp = configparser.ConfigParser(interpolation=None)
cp.optionxform = str
with open(sys.argv[1], encoding="cp1252") as f:
    cp.read_file(f)
print(json.dumps({"sections": cp.sections(), "items": list(cp.items("connection"))}))
)py";

// The section names that configparser found in the file, and the key/value pairs of [connection]
// in file order. Tests compare this whole list, so both order and count matter.
struct Section {
    QStringList sections;
    QList<QPair<QString, QString>> items;
};

// Runs kReadSection on the file and parses the JSON it prints. The script reads the file as
// cp1252, keeps key case because optionxform is str, and treats "%" as plain text because
// interpolation is None. When Python prints nothing, the test fails with Python's errors, and an
// empty Section still comes back, so the later comparisons show the mismatch too.
Section readWithConfigparser(const QString& file) {
    QString errors;
    const QByteArray out = contest::runPython(QString::fromLatin1(kReadSection), {file}, &errors);
    EXPECT_FALSE(out.isEmpty()) << errors.toStdString();
    Section s;
    const QJsonObject doc = QJsonDocument::fromJson(out).object();
    for (const auto& v : doc["sections"].toArray()) s.sections << v.toString();
    // Each JSON item is a two-element array: key first, value second.
    for (const auto& v : doc["items"].toArray()) {
        s.items.append({v.toArray()[0].toString(), v.toArray()[1].toString()});
    }
    return s;
}

// Builds the complete expected [connection] contents: Connected first, then all nine LAN slots
// 0..8, then Usb0, then Selected. lan.value(n) returns an empty string past the end of the list,
// so {"A"} gives ipAddressLan0=A and Lan1..Lan8 written with empty values.
QList<QPair<QString, QString>> expectedItems(const QString& connected, const QStringList& lan, const QString& usb,
                                             const QString& selected) {
    QList<QPair<QString, QString>> items{{"Connected", connected}};
    for (int n = 0; n < 9; ++n) items.append({QString("ipAddressLan%1").arg(n), lan.value(n)});
    items.append({"ipAddressUsb0", usb});
    items.append({"ipAddressSelected", selected});
    return items;
}

// SetUp resets the shared Connections and ConnectedAtExit globals so no test sees addresses left
// by another. TearDown disconnects so a link opened in one test does not outlive it.
class ConnectionSettings : public ::testing::Test {
protected:
    void SetUp() override {
        Connections = ConnectionsType{};
        ConnectedAtExit = false;
    }
    void TearDown() override { ombrix::scpiDisconnect(); }
    QTemporaryDir dir_;
};

TEST_F(ConnectionSettings, MissingFileGivesTheTwoPresetConnections) {
    conReadIni(dir_.filePath("missing.ini"));
    EXPECT_FALSE(ConnectedAtExit);
    const QString out = dir_.filePath("Lumivo.ini");
    conWriteIni(out);
    const Section s = readWithConfigparser(out);
    EXPECT_EQ(s.sections, QStringList{"connection"});
    // Connected is written as "0" because no link is up at write time. The preset LAN address
    // lands in slot 0.
    EXPECT_EQ(s.items, expectedItems("0", {ConPresetLan}, ConPresetUsb, ""));
}

TEST_F(ConnectionSettings, InvalidEntriesAreDroppedAndTheUsbAddressRepaired) {
    const QString in = dir_.filePath("in.ini");
    QFile f(in);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The input has CRLF line ends and an extra [Lumivo] section. The written file keeps only
    // [connection].
    f.write("[Lumivo]\r\nWinState=2\r\n"
            "[connection]\r\n"
            "Connected=1\r\n"
            "ipAddressLan0=no entry\r\n"
            "ipAddressLan1=\r\n"
            "ipAddressLan2=Lab:10.0.0.5:5025\r\n"
            "ipAddressLan3=Far:10.0.0.256:80\r\n"
            "ipAddressLan4=Long:10.0.0.7:55555\r\n"
            "ipAddressLan6=  Spare:10.0.0.6:6000  \r\n"
            "ipAddressUsb0=Mine:10.1.2.3:6001\r\n"
            "ipAddressSelected=Lab:10.0.0.5:5025\r\n");
    f.close();
    conReadIni(in);
    EXPECT_TRUE(ConnectedAtExit);
    const QString out = dir_.filePath("Lumivo.ini");
    conWriteIni(out);
    const Section s = readWithConfigparser(out);
    EXPECT_EQ(s.sections, QStringList({"connection"}));
    EXPECT_EQ(s.items, expectedItems("0", {"Lab:10.0.0.5:5025", "Spare:10.0.0.6:6000"}, "Mine:169.254.1.1:6001",
                                     "Lab:10.0.0.5:5025"));
}

TEST_F(ConnectionSettings, ConnectedIsWrittenWhileTheLinkIsUp) {
    contest::QuickLink link;
    // A port of 0 means the simulator did not start; its errors explain why.
    ASSERT_GT(link.sim.port(), 0) << link.sim.errors();
    Connections.Lan[0] = QString("Bench:127.0.0.1:%1").arg(link.sim.port());
    Connections.Usb[0] = ConPresetUsb;
    Connections.Selected = Connections.Lan[0];
    // QuickLink has shortened the dialog's waits, so this returns quickly. The test takes 0 from
    // scpiGetConnected as the link being up before the file is written.
    conStartConnecting();
    ASSERT_EQ(ombrix::scpiGetConnected(), 0);
    const QString out = dir_.filePath("Lumivo.ini");
    conWriteIni(out);
    EXPECT_EQ(readWithConfigparser(out).items.value(0), qMakePair(QString("Connected"), QString("1")));

    // Read back at the next start, the stored state asks for the auto-connect.
    ConnectedAtExit = false;
    // Reading the file written while connected must turn the auto-connect flag back on and restore
    // the selected address.
    conReadIni(out);
    EXPECT_TRUE(ConnectedAtExit);
    EXPECT_EQ(Connections.Selected, Connections.Lan[0]);
}

}  // namespace
