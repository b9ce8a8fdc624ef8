#pragma once
#include <functional>

class SSaveIni;

namespace sensors {

struct DailyCheckSteps {
    std::function<void()> restartSplashTimer;   // brings the window back to the front afterwards
    std::function<void()> startScheduledBackup; // the backup of the sensor data that follows
};

// From 05:00 local time on: one warning box for every device whose last reading is not from
// today and that is not switched off, then the scheduled backup. Before 05:00 nothing at all.
// True when it ran.
bool checkSensorsReported(const SSaveIni& prefs, const DailyCheckSteps& steps);

} // namespace sensors
