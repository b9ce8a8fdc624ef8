/*
 * Reads the mail server, sender, recipients and alarm timing from the connections file in the
 * program folder; a file that does not load gives the default config.
 */
#include "monitoring/AlarmSettings.h"

#include "settings/Connections.h"
#include "settings/SSaveIni.h"

#include <QRegularExpression>

namespace monitoring {

namespace {
QString text(const SSaveIni& store, const SettingKey& key) { return store.value(key).trimmed(); }

int minutes(const SSaveIni& store, const SettingKey& key, int fallback) {
    bool ok = false;
    const int value = text(store, key).toInt(&ok);
    // Missing, non-numeric, zero or negative values fall back to the default, so "0" as the delay
    // gives 15; this also serves for repeat hours.
    return ok && value > 0 ? value : fallback;
}
} // namespace

AlarmConfig readAlarmConfig(const QString& programFolder) {
    AlarmConfig config;
    SSaveIni store(connections::pathIn(programFolder));
    if (!store.load())
        return config;
    using namespace connections;
    config.server = {text(store, kSmtpServer), text(store, kSmtpUser), text(store, kSmtpPassword)};
    config.sender = text(store, kAlarmSender);
    // Splits at commas and semicolons; entries of blanks trim to empty and are dropped, so "a@x,
    // ;b@y" gives two recipients.
    config.recipients =
        text(store, kAlarmRecipients).split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts);
    for (QString& recipient : config.recipients)
        recipient = recipient.trimmed();
    config.recipients.removeAll(QString());
    const AlarmTiming defaults;
    config.timing = {minutes(store, kAlarmDelay, defaults.delayMinutes),
                     minutes(store, kAlarmSilence, defaults.silenceMinutes),
                     minutes(store, kAlarmRepeat, defaults.repeatHours)};
    return config;
}

} // namespace monitoring
