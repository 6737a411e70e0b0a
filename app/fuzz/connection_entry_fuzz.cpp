// Connection entries come from the settings file and identification answers from the wire:
// neither may crash the checks, and what the checks accept must be usable as it stands.
#include "instrument/connections.h"
#include "instrument/identification.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

namespace {

QString tableText(int id) {
    switch (id) {
    case 10425: return QStringLiteral("Tarvenix");
    case 10426: return QStringLiteral("TARVENIX");
    case 10427: return QStringLiteral("Quarn");
    case 10428: return QStringLiteral("Belvik");
    case 10429: return QStringLiteral("Tossam");
    case 10430: return QStringLiteral("Ruvelle");
    case 10431: return QStringLiteral("Marnix");
    case 10432: return QStringLiteral("Pellow");
    case 10423: return QStringLiteral("Successfully connected");
    case 10433: return QStringLiteral("Could not connect to unknown instrument");
    case 10434: return QStringLiteral("Could not connect to ");
    default: return QString();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    if (conValidEntry(text)) {
        const QStringList parts = conSplitEntry(text);
        int16_t port = -1;
        if (parts.size() != 3 || !conToInt16(parts[2], port) || port < 0 || port > 9999) std::abort();
        if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) std::abort();
    }

    Connections = ConnectionsType{};
    Connections.Usb[0] = text;
    conCheckUsbEntry();
    if (conSplitEntry(Connections.Usb[0]).size() != 3) std::abort();

    Connections.Lan[3] = text;
    conCompactLan();
    for (const QString& e : Connections.Lan) {
        if (!e.isEmpty() && !conValidEntry(e)) std::abort();
    }

    const ConIdentification id = conIdentify(text, tableText);
    if (id.known && (!id.setsInstrumentKnown || id.instrumentKnown != 1)) std::abort();
    return 0;
}
