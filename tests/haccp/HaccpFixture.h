#pragma once
#include "sensors/LimitTrace.h"

#include <QByteArray>
#include <QString>

// The history of "Kühlraum 1" used by the rules and the printed report.
namespace haccpfixture {
using namespace sensors;

inline QString s(const char* text) { return QString::fromUtf8(text); }

// A history line as the sensor processor writes it.
inline QByteArray line(const char* date, const char* time, const char* value, const char* reason = "") {
    return QByteArray(date) + '#' + time + '#' + reason + "##login#Thermometer#Kühlraum 1#" + value +
           "#1.2#192.168.0.31\n";
}

const QString kDevice = QStringLiteral("Kühlraum 1.dat");

// 28.–30.03.2026, the night to the 29th has 23 hours. MAX was 8.0 until Anna set 7.0 at noon on
// the 29th; MIN is 2.0 throughout.
inline QByteArray marchHistory() {
    QByteArray history = line("27.03.2026", "23:59", "10.0"); // before the period
    for (int hour = 0; hour < 24; ++hour) {
        if (hour >= 19 && hour <= 21) // silent from 18:00 to 22:00
            continue;
        const char* value = hour == 10 ? "9.0" : hour == 11 ? "8.5" : hour == 14 ? "7.5" : "4.0";
        history += line("28.03.2026", QString::asprintf("%02d:00", hour).toLatin1(), value,
                        hour == 11 ? "Tür offen" : "");
    }
    for (int hour = 0; hour < 24; ++hour) {
        if (hour == 2) // the clock jumps from 02:00 to 03:00
            continue;
        const char* value = hour == 1 ? "1.0" : hour == 15 ? "7.5" : "4.0";
        history += line("29.03.2026", QString::asprintf("%02d:00", hour).toLatin1(), value,
                        hour == 15 ? "Ware eingelagert" : "");
    }
    for (int hour = 0; hour < 23; ++hour)
        history += line("30.03.2026", QString::asprintf("%02d:00", hour).toLatin1(), "4.0");
    history += line("30.03.2026", "23:00", "9.5", "Kühlung defekt");
    history += line("30.03.2026", "23:30", "9.6");
    history += line("31.03.2026", "00:00", "4.0"); // the next day, after the period
    return history;
}

inline QList<LimitChange> marchChanges() {
    return {{QDateTime(QDate(2026, 3, 29), QTime(12, 0)), kDevice, kWhatMax, s("8.0"), s("7.0"), s("Anna")},
            {QDateTime(QDate(2026, 3, 29), QTime(12, 5)), s("Tiefkühler.dat"), kWhatMax, s("-18.0"),
             s("-17.0"), s("Anna")}};
}
} // namespace haccpfixture
