// Connection entries come from the settings file and identification answers from the wire:
// neither may crash the checks, and what the checks accept must be usable as it stands.
#include "instrument/connections.h"
#include "instrument/identification.h"
#include "text_ids.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>
#include <iterator>

namespace {

// The shipped texts the check compares with; the fuzzer runs without the string library.
QString tableText(int id) {
    static const char* const models[] = {"Quarn", "Belvik", "Tossam", "Ruvelle", "Marnix", "Pellow"};
    static_assert(std::size(models) == txt::IdnLastModel - txt::IdnFirstModel + 1);
    if (id >= int(txt::IdnFirstModel) && id <= int(txt::IdnLastModel))
        return QString::fromLatin1(models[id - txt::IdnFirstModel]);
    switch (id) {
    case txt::IdnMaker: return QStringLiteral("Tarvenix");
    case txt::IdnMakerUpper: return QStringLiteral("TARVENIX");
    case txt::ConnectingSucceeded: return QStringLiteral("Successfully connected");
    case txt::ConnectingUnknownInstrument: return QStringLiteral("Could not connect to unknown instrument");
    case txt::ConnectingUnsupported: return QStringLiteral("Could not connect to ");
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
