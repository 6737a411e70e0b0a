/*
 * Binds the [connection] settings rules to the settings file: each callback reads or writes one
 * key of that section. The "Connected" value written is true exactly when scpiGetConnected returns
 * 0.
 */
#include "instrument/connections.h"
#include "shell/link_calls.h"
#include "shell/settings_file.h"

void conReadIni(const QString& file) {
    const QString section = QString::fromLatin1(ConSection);
    conReadSettings([&](const QString& key, bool def) { return IniReadBool(file, section, key, def); },
                    [&](const QString& key, const QString& def) { return IniReadString(file, section, key, def); });
}

void conWriteIni(const QString& file) {
    const QString section = QString::fromLatin1(ConSection);
    conWriteSettings(
        ombrix::scpiGetConnected() == 0,
        [&](const QString& key, bool value) { IniWriteBool(file, section, key, value); },
        [&](const QString& key, const QString& value) { IniWriteString(file, section, key, value); });
}
