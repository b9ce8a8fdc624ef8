#include "monitoring/AlarmSettings.h"

#include "platform/Paths.h"
#include "settings/SSaveIni.h"
#include "sharing/Connections.h"

#include <QRegularExpression>

namespace monitoring {

namespace {
QString text(const SSaveIni& store, const SettingKey& key) { return store.value(key).trimmed(); }

int minutes(const SSaveIni& store, const SettingKey& key, int fallback) {
    bool ok = false;
    const int value = text(store, key).toInt(&ok);
    return ok && value > 0 ? value : fallback;
}
} // namespace

AlarmConfig readAlarmConfig(const QString& programFolder) {
    AlarmConfig config;
    SSaveIni store(paths::join(programFolder, sharing::connections::kFileName));
    if (!store.load())
        return config;
    using namespace alarmkeys;
    config.server = {text(store, kServer), text(store, kUser), text(store, kPassword)};
    config.sender = text(store, kSender);
    config.recipients =
        text(store, kRecipients).split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts);
    for (QString& recipient : config.recipients)
        recipient = recipient.trimmed();
    config.recipients.removeAll(QString());
    const AlarmTiming defaults;
    config.timing = {minutes(store, kDelay, defaults.delayMinutes),
                     minutes(store, kSilence, defaults.silenceMinutes),
                     minutes(store, kRepeat, defaults.repeatHours)};
    return config;
}

} // namespace monitoring
