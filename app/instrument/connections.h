#pragma once
// The named connections: nine LAN entries and one USB entry, each "name:address:port",
// the entry chosen for connecting, and what the last identification found.
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

struct ConnectionsType {
    std::array<QString, 9> Lan;  // valid entries first, empty slots behind them
    std::array<QString, 1> Usb;
    QString Selected;            // empty while a new entry is being added
    bool Connecting = false;     // a connection attempt runs
    int16_t InstrumentKnown = 0; // 1 after a supported model identified itself
};

extern ConnectionsType Connections;
// The stored "Connected" value as read at start-up.
extern bool ConnectedAtExit;

inline constexpr const char* ConPresetLan = "Default:172.17.75.1:5555";
inline constexpr const char* ConPresetUsb = "USB (only 1 instance):169.254.1.1:5555";
inline constexpr const char* ConPresetUsbAddress = "169.254.1.1";

// Settings keys of the [connection] section.
inline constexpr const char* ConSection = "connection";
inline constexpr const char* ConKeyConnected = "Connected";
inline constexpr const char* ConKeyLan = "ipAddressLan";  // followed by 0 to 8
inline constexpr const char* ConKeyUsb = "ipAddressUsb0";
inline constexpr const char* ConKeySelected = "ipAddressSelected";

// Entry parts split at ":"; an entry is usable only with exactly three parts.
QStringList conSplitEntry(const QString& entry);
QString conJoinEntry(const QString& name, const QString& address, const QString& port);

// Plain decimal text (blanks around, optional sign and fraction) rounded half to even to
// a 16-bit value; false when the text is no such number or the value does not fit.
bool conToInt16(const QString& text, int16_t& value);

bool conValidEntry(const QString& entry);
bool conAddEntry(const QString& name, const QString& address, const QString& port);
bool conUpdateSelected(const QString& name, const QString& address, const QString& port);
void conRemoveByName(const QString& name);
void conCompactLan();
bool conNameUnused(const QString& name);
void conCheckUsbEntry();

// True when Selected is valid and equal to one of the stored entries: only then may its
// address reach the route command and the link.
bool conSelectedIsStored();
// True for four dot-separated decimal octets 0..255 and nothing else.
bool conIsDottedIPv4(const QString& address);

// Reading and writing the [connection] keys through the typed settings helpers; the
// callbacks let the same rules run over any key/value store.
using ConReadBool = std::function<bool(const QString& key, bool def)>;
using ConReadText = std::function<QString(const QString& key, const QString& def)>;
using ConWriteBool = std::function<void(const QString& key, bool value)>;
using ConWriteText = std::function<void(const QString& key, const QString& value)>;
void conReadSettings(const ConReadBool& readBool, const ConReadText& readText);
void conWriteSettings(bool connected, const ConWriteBool& writeBool, const ConWriteText& writeText);

// The [connection] section of the settings file (read-all and write-all sequences).
void conReadIni(const QString& file);
void conWriteIni(const QString& file);
