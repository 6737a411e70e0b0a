// Entry format, validation and the edits of the named connections.
#include "instrument/connections.h"

#include <gtest/gtest.h>

#include <QMap>

namespace {

// Connections and ConnectedAtExit are globals shared by every test in the process. Each test
// resets them first so that entries left by an earlier test cannot fill slots or change Selected.
void resetConnections() {
    Connections = ConnectionsType{};
    ConnectedAtExit = false;
}

// Each row pairs raw entry text with the verdict conValidEntry must give. The text goes through
// UTF-8 so that the embedded line breaks reach the check unchanged.
struct EntryCase {
    const char* entry;
    bool valid;
};

// Per the table, an entry is accepted only if it has exactly three colon-separated parts: a name
// that is not checked, four octets in 0..255, and a port of at most four characters up to 9999.
// Blanks around a number are allowed; trailing letters, exponents, empty fields and line breaks in
// the name are not.
TEST(ConnectionEntries, ValidEntryTable) {
    const EntryCase cases[] = {
        {"Default:172.17.75.1:5555", true},
        {"USB (only 1 instance):169.254.1.1:5555", true},
        {":10.0.0.1:80", true},          // the name is not tested
        {"a:0.0.0.0:0", true},           // zeros are valid
        {"a:255.255.255.255:9999", true},
        {"a: 10.0.0.1:80", true},        // blanks around a number are allowed
        {"a:10.0.0.1: 80", true},
        {"a:10.0.0.256:80", false},
        {"a:10.0.0:80", false},          // three octets
        {"a:10.0.0.1.5:80", false},
        {"a:10.0.0.1:10000", false},
        {"a:10.0.0.1:05555", false},     // five digits
        {"a:10.0.0.1:-1", false},
        {"a:10.0.0.-1:80", false},
        {"a:10.0.0.1", false},           // two parts
        {"a:b:10.0.0.1:80", false},      // four parts
        {"a:10.0.0.1:", false},
        {"a:10..0.1:80", false},
        {"a:10.0.0.1x:80", false},       // digits followed by letters do not convert
        {"a:10.0.0.1:8o", false},
        {"a:10.0.0.1:1e3", false},
        {"a:1;x.0.0.1:80", false},
        {"a\nb:10.0.0.1:80", false},     // would add a settings line
        {"a\rb:10.0.0.1:80", false},
        {"", false},
        {"::", false},
    };
    // Streaming the entry into the message names the failing row; otherwise every failure in the
    // loop points at the same line.
    for (const auto& c : cases) {
        EXPECT_EQ(conValidEntry(QString::fromUtf8(c.entry)), c.valid) << c.entry;
    }
}

TEST(ConnectionEntries, NumericConversionRoundsHalfToEven) {
    const struct {
        const char* text;
        bool ok;
        int value;
    } cases[] = {{"12", true, 12},    {" 12 ", true, 12}, {"+7", true, 7},   {"2.5", true, 2},
                 {"3.5", true, 4},    {"-0", true, 0},    {"32767", true, 32767},
                 {"32768", false, 0}, {"", false, 0},     {"-", false, 0},   {"1,0", false, 0}};
    for (const auto& c : cases) {
        // The value starts at -99, so a successful call that left it untouched shows up as a
        // mismatch. After a failed call the value is not checked.
        int16_t v = -99;
        EXPECT_EQ(conToInt16(QString::fromLatin1(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

// conIsDottedIPv4 is stricter than the entry check: leading or trailing blanks, a sign, and a
// four-digit octet such as 0001 are all refused.
TEST(ConnectionEntries, DottedAddressIsStrict) {
    EXPECT_TRUE(conIsDottedIPv4("127.0.0.1"));
    EXPECT_TRUE(conIsDottedIPv4("255.255.255.255"));
    for (const char* bad : {" 127.0.0.1", "127.0.0.1 ", "+1.0.0.1", "1.0.0.256", "1.0.0", "1.0.0.1.1",
                            "1..0.1", "0001.0.0.1", "-i.0.0.1", "a.b.c.d", ""}) {
        EXPECT_FALSE(conIsDottedIPv4(QString::fromLatin1(bad))) << bad;
    }
}

// Slot 0 holds the preset, so the eight adds fill slots 1 to 8, and each successful add makes its
// entry Selected. With all nine slots used, the tenth add returns false and Selected keeps the
// last entry added.
TEST(ConnectionEntries, AddFillsFirstFreeSlotAndRefusesTenth) {
    resetConnections();
    Connections.Lan[0] = ConPresetLan;
    for (int i = 1; i < 9; ++i) {
        ASSERT_TRUE(conAddEntry(QString("n%1").arg(i), QString("10.0.0.%1").arg(i), "80"));
        EXPECT_EQ(Connections.Selected, QString("n%1:10.0.0.%1:80").arg(i));
    }
    EXPECT_EQ(Connections.Lan[8], "n8:10.0.0.8:80");
    EXPECT_FALSE(conAddEntry("tenth", "10.0.0.10", "80"));
    EXPECT_EQ(Connections.Selected, "n8:10.0.0.8:80");
    EXPECT_FALSE(conAddEntry("bad", "10.0.0.300", "80"));
}

// An invalid stored entry counts as a free slot: "broken" in slot 1 is overwritten rather than
// skipped.
TEST(ConnectionEntries, AddTakesSlotOfAnInvalidEntry) {
    resetConnections();
    Connections.Lan[0] = "a:1.1.1.1:1";
    Connections.Lan[1] = "broken";
    ASSERT_TRUE(conAddEntry("b", "2.2.2.2", "2"));
    EXPECT_EQ(Connections.Lan[1], "b:2.2.2.2:2");
}

// conUpdateSelected edits the slot equal to Selected. An invalid address leaves that slot as it
// was, and a valid edit rewrites both the slot and Selected. If Selected matches no slot, the call
// returns false.
TEST(ConnectionEntries, UpdateReplacesTheSelectedEntryOnly) {
    resetConnections();
    Connections.Lan[0] = "a:1.1.1.1:1";
    Connections.Lan[1] = "b:2.2.2.2:2";
    Connections.Selected = "b:2.2.2.2:2";
    EXPECT_FALSE(conUpdateSelected("b", "2.2.2", "2"));
    EXPECT_EQ(Connections.Lan[1], "b:2.2.2.2:2");
    ASSERT_TRUE(conUpdateSelected("c", "3.3.3.3", "3"));
    EXPECT_EQ(Connections.Lan[1], "c:3.3.3.3:3");
    EXPECT_EQ(Connections.Selected, "c:3.3.3.3:3");
    Connections.Selected = "gone:9.9.9.9:9";
    EXPECT_FALSE(conUpdateSelected("d", "4.4.4.4", "4"));
}

// All entries named "x" are removed and the remaining ones move up in their original order. "X"
// stays because the name comparison is case-sensitive, and slots 3 to 8 must end up empty.
TEST(ConnectionEntries, RemoveDropsEveryEntryOfTheNameAndClosesTheGap) {
    resetConnections();
    Connections.Lan = {"a:1.1.1.1:1", "x:2.2.2.2:2", "b:3.3.3.3:3", "x:4.4.4.4:4", "X:5.5.5.5:5"};
    conRemoveByName("x");
    EXPECT_EQ(Connections.Lan[0], "a:1.1.1.1:1");
    EXPECT_EQ(Connections.Lan[1], "b:3.3.3.3:3");
    EXPECT_EQ(Connections.Lan[2], "X:5.5.5.5:5");  // names compare case-sensitively
    for (size_t i = 3; i < 9; ++i) EXPECT_TRUE(Connections.Lan[i].isEmpty());
    // conNameUnused is false only when a stored entry has exactly this name, so "A" counts as
    // unused even though "a" is stored.
    EXPECT_FALSE(conNameUnused("a"));
    EXPECT_TRUE(conNameUnused("x"));
    EXPECT_TRUE(conNameUnused("A"));
}

// Empty slots and invalid entries, both "bad" and the one with octet 256, are dropped. The valid
// entries a and c close the gap in their original order.
TEST(ConnectionEntries, CompactKeepsOrderOfValidEntries) {
    resetConnections();
    Connections.Lan = {"", "bad", "a:1.1.1.1:1", "", "b:10.0.0.256:1", "c:3.3.3.3:3"};
    conCompactLan();
    EXPECT_EQ(Connections.Lan[0], "a:1.1.1.1:1");
    EXPECT_EQ(Connections.Lan[1], "c:3.3.3.3:3");
    EXPECT_TRUE(Connections.Lan[2].isEmpty());
}

// A valid USB entry keeps its name and port but is given the address 169.254.1.1. An invalid one
// (two parts, empty, or four parts) is replaced by the whole preset.
TEST(ConnectionEntries, UsbEntryRepair) {
    const struct {
        const char* stored;
        const char* repaired;
    } cases[] = {
        {"USB (only 1 instance):169.254.1.1:5555", "USB (only 1 instance):169.254.1.1:5555"},
        {"Mine:10.1.2.3:6000", "Mine:169.254.1.1:6000"},  // keeps name and port
        {"Mine:10.1.2.3", "USB (only 1 instance):169.254.1.1:5555"},
        {"", "USB (only 1 instance):169.254.1.1:5555"},
        {"a:b:c:d", "USB (only 1 instance):169.254.1.1:5555"},
    };
    for (const auto& c : cases) {
        // Each row starts from cleared globals, so the repair of one row cannot depend on the
        // state left by the row before it.
        resetConnections();
        Connections.Usb[0] = c.stored;
        conCheckUsbEntry();
        EXPECT_EQ(Connections.Usb[0], QString::fromLatin1(c.repaired)) << c.stored;
    }
}

// conSelectedIsStored holds only when Selected is a valid entry and equals one in Lan or Usb. A
// valid entry stored nowhere fails, a stored but invalid one fails, and an empty selection fails.
TEST(ConnectionEntries, SelectedMustBeAValidStoredEntry) {
    resetConnections();
    Connections.Lan[0] = "a:1.1.1.1:1";
    Connections.Usb[0] = ConPresetUsb;
    Connections.Selected = "a:1.1.1.1:1";
    EXPECT_TRUE(conSelectedIsStored());
    Connections.Selected = ConPresetUsb;
    EXPECT_TRUE(conSelectedIsStored());
    Connections.Selected = "a:1.1.1.2:1";  // valid, but not one of ours
    EXPECT_FALSE(conSelectedIsStored());
    Connections.Lan[1] = "broken";
    Connections.Selected = "broken";
    EXPECT_FALSE(conSelectedIsStored());
    Connections.Selected.clear();
    EXPECT_FALSE(conSelectedIsStored());
}

// Key/value store standing in for the settings file.
struct Store {
    // values holds the settings as text, keyed by setting name.
    QMap<QString, QString> values;
    QStringList order;
    // Only the text "1" reads as true, and a missing key gives the caller's default. The lambda
    // captures this, so the Store must outlive every call made through it.
    ConReadBool readBool() {
        return [this](const QString& k, bool def) {
            return values.contains(k) ? values[k] == "1" : def;
        };
    }
    // Returns the stored text, or the caller's default when the key is absent.
    ConReadText readText() {
        return [this](const QString& k, const QString& def) { return values.value(k, def); };
    }
};

// With no keys present, reading puts the presets in Lan[0] and Usb[0] and leaves the other slots,
// Selected and ConnectedAtExit empty or false.
TEST(ConnectionEntries, MissingKeysGiveThePresets) {
    resetConnections();
    Store s;
    conReadSettings(s.readBool(), s.readText());
    EXPECT_FALSE(ConnectedAtExit);
    EXPECT_EQ(Connections.Lan[0], ConPresetLan);
    for (size_t i = 1; i < 9; ++i) EXPECT_TRUE(Connections.Lan[i].isEmpty());
    EXPECT_EQ(Connections.Usb[0], ConPresetUsb);
    EXPECT_TRUE(Connections.Selected.isEmpty());
}

// Reading repairs the stored data. The invalid slot-0 entry is dropped, the valid entries from
// slots 3 and 8 move up to 0 and 1, and the USB entry gets its address replaced while keeping name
// U and port 77.
TEST(ConnectionEntries, ReadRepairsAndWriteKeepsOrder) {
    resetConnections();
    Store s;
    s.values = {{"Connected", "1"},
                {"ipAddressLan0", "bad entry"},
                {"ipAddressLan3", "a:1.1.1.1:1"},
                {"ipAddressLan8", "b:2.2.2.2:2"},
                {"ipAddressUsb0", "U:1.2.3.4:77"},
                {"ipAddressSelected", "a:1.1.1.1:1"}};
    conReadSettings(s.readBool(), s.readText());
    EXPECT_TRUE(ConnectedAtExit);
    EXPECT_EQ(Connections.Lan[0], "a:1.1.1.1:1");
    EXPECT_EQ(Connections.Lan[1], "b:2.2.2.2:2");
    EXPECT_EQ(Connections.Usb[0], "U:169.254.1.1:77");

    QStringList written;
    // ConnectedAtExit is true at this point, yet the output holds "Connected=0": the written value
    // follows this argument.
    conWriteSettings(
        false, [&](const QString& k, bool v) { written << k + "=" + (v ? "1" : "0"); },
        [&](const QString& k, const QString& v) { written << k + "=" + v; });
    // Comparing whole lists checks the order too. The expected sequence is Connected, then all
    // nine Lan keys (empty slots included), then Usb0, then Selected.
    const QStringList expected = {
        "Connected=0",     "ipAddressLan0=a:1.1.1.1:1", "ipAddressLan1=b:2.2.2.2:2",
        "ipAddressLan2=",  "ipAddressLan3=",            "ipAddressLan4=",
        "ipAddressLan5=",  "ipAddressLan6=",            "ipAddressLan7=",
        "ipAddressLan8=",  "ipAddressUsb0=U:169.254.1.1:77", "ipAddressSelected=a:1.1.1.1:1"};
    EXPECT_EQ(written, expected);
}

}  // namespace
