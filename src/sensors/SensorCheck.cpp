/*
 * Checks once a day whether every device has reported. It first collects the last-reading keys of
 * the device section, then warns about each device whose stored last line is not from today and
 * that is not switched off, calls the splash-timer step after each device and finally starts the
 * backup step.
 */
#include "sensors/SensorCheck.h"

#include "settings/PrefsKeys.h"
#include "settings/SSaveIni.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "sensors/Fields.h"
#include "sensors/SensorKeys.h"

#include <QStringList>

namespace sensors {

bool checkSensorsReported(const SSaveIni& prefs, const DailyCheckSteps& steps) {
    const QDateTime now = Clock::current().now();
    if (now.time().hour() < 5)
        return false;
    // The first ten characters of the stamp are the day; they are compared with the first field of
    // each device's stored last line.
    const QString today = readingStamp(now).left(10);
    const QString lastKey = kHistorySuffix + kLastSuffix;

    // The key list is taken first: readings that arrive while a warning is open add keys.
    QStringList keys;
    const auto section = prefs.sections().find(prefs::kSectionDevices);
    if (section != prefs.sections().end())
        for (const auto& entry : section->second)
            if (entry.first.endsWith(lastKey))
                keys.append(entry.first);
    for (const QString& key : keys) {
        // The key "Kühlraum.dat-LAST" gives the device "Kühlraum". Chopping "-LAST" from the key
        // gives "Kühlraum.dat", and the switched-off suffix is appended to that.
        const QString device = key.left(key.indexOf(lastKey));
        // A missing switched-off key leaves 0, so the device counts as switched on and can be
        // warned about.
        int switchedOff = 0;
        prefs.getIntValue(prefs::kSectionDevices, key.chopped(kLastSuffix.size()) + kSwitchedOffSuffix,
                          switchedOff);
        QString last;
        prefs.getValue(prefs::kSectionDevices, key, last);
        if (field(last, 1) != today && switchedOff == 0)
            Prompter::current().message(QStringLiteral("Sensor \r\n") + device +
                                        QStringLiteral("\r\n hat sich heute noch nicht gemeldet"));
        // This runs after every device, whether or not a warning was shown.
        if (steps.restartSplashTimer)
            steps.restartSplashTimer();
    }
    if (steps.startScheduledBackup)
        steps.startScheduledBackup();
    return true;
}

} // namespace sensors
