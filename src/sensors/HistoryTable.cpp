#include "sensors/HistoryTable.h"

#include "platform/Numbers.h"
#include "sensors/Fields.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <map>

namespace sensors {
namespace {
struct Day {
    int minimum = 0;
    int maximum = 0;
    QString first;
    QString last;
    int count = 0;
    QString reason;
};


} // namespace

QStringList historyHeaders() {
    return {QStringLiteral("Datum"), QStringLiteral("Zeit"),           QStringLiteral("Art"),
            QStringLiteral("Name"),  QStringLiteral("Wert min - max"), QStringLiteral("Grund bei Fehler"),
            QStringLiteral("IP")};
}

double historyColumnShare(int column) {
    switch (column) {
    case kNameColumn:
        return 0.2;
    case kReasonColumn:
        return 0.3;
    default:
        return 0.1;
    }
}

QStringList historyDevices(const QString& folder) {
    QStringList names = QDir(folder).entryList({QStringLiteral("*.dat")}, QDir::Files | QDir::Hidden);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int byCase = a.compare(b, Qt::CaseInsensitive);
        return byCase != 0 ? byCase < 0 : a < b;
    });
    return names;
}

QList<QStringList> historyRows(const QByteArray& utf8) {
    const QString text = QString::fromUtf8(utf8);
    std::map<QString, Day> days; // QString's operator< compares code unit by code unit
    QString type;
    QString name;
    QString address;
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = text.indexOf(u'\n', pos);
        if (end < 0)
            end = text.size();
        QString line = text.mid(pos, end - pos);
        pos = end + 1;
        if (line.size() > kMaxHistoryLine)
            break;
        if (const qsizetype nul = line.indexOf(QChar(0)); nul >= 0)
            line.truncate(nul);
        line = trimBlanks(line);

        const QString date = field(line, 1);
        const QString time = field(line, 2);
        const QString reason = field(line, 3);
        const QString valueText = field(line, 8);
        type = field(line, 6);
        name = field(line, 7);
        address = field(line, -1);
        if (date.isEmpty() || time.isEmpty() || valueText.isEmpty())
            continue;
        const int value = numbers::readWhole(valueText);
        if (value == 0 && valueText != u"0")
            continue;

        Day& day = days[date];
        if (++day.count == 1) {
            day.minimum = day.maximum = value;
            day.first = day.last = time;
        } else {
            day.minimum = std::min(day.minimum, value);
            day.maximum = std::max(day.maximum, value);
            if (time < day.first)
                day.first = time;
            if (time > day.last)
                day.last = time;
        }
        if (day.reason.isEmpty() && !reason.isEmpty())
            day.reason = reason;
    }

    QList<QStringList> rows;
    rows.reserve(qsizetype(days.size()));
    for (auto it = days.rbegin(); it != days.rend(); ++it) {
        const Day& day = it->second;
        rows.append({it->first,
                     QStringLiteral("%1 - %2 Einträge: %3").arg(day.first, day.last).arg(day.count), type,
                     name, QStringLiteral("%1 - %2").arg(day.minimum).arg(day.maximum), day.reason, address});
    }
    return rows;
}

QList<QStringList> readHistoryRows(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return historyRows(file.readAll());
}

QString limitText(const QString& text) {
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return trimmed;
    trimmed.replace(u',', u'.');
    return QString::asprintf("%.1f", numbers::readDecimal(trimmed));
}
} // namespace sensors
