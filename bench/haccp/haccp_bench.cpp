// The HACCP report of 20 devices with a year of readings every five minutes (105,120 lines each),
// against the least any report must do: read each history file and split it into lines and fields,
// nothing more. The two sides run in turns, so that a build beside the run slows both alike.
// The month report (figures, charts, pages as a PDF) must stay within 3x of that. The year is
// reported without a limit because it is not within 3x yet: its figures take 1.6-3.1x (two threads,
// so a busy second core shows), and its 150 pages of some 45,000 table cells 6-8x, most of it the
// PDF writer's own text output.
#include "BenchSupport.h"

#include "haccp/HaccpPages.h"
#include "haccp/HaccpPrint.h"
#include "platform/PrintDevice.h"
#include "settings/SSaveIni.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <tuple>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("Serverdaten"));
    QDir().mkpath(data);
    QByteArray year;
    {
        QDateTime when(QDate(2025, 1, 1), QTime(0, 0), Qt::LocalTime);
        for (int i = 0; i < 365 * 288; ++i, when = when.addSecs(300))
            year +=
                QStringLiteral("%1#%2#%4##login#Thermometer#Kühlraum#%3#1.2#192.168.0.31\n")
                    .arg(when.toString(QStringLiteral("dd.MM.yyyy")), when.toString(QStringLiteral("HH:mm")))
                    .arg(i % 997 < 3 ? 9.5 : 4.0 + (i % 37) / 10.0)
                    .arg(i % 997 == 1 ? QStringLiteral("Tür offen") : QString())
                    .toUtf8();
    }
    SSaveIni prefs(dir.filePath(QStringLiteral("Prefs.ini")));
    haccpprint::Request request{
        dir.path() + u'/', QStringLiteral("Backstube"), QDate(2025, 1, 1), QDate(2025, 12, 31), {}};
    for (int n = 1; n <= 20; ++n) {
        const QString device = QStringLiteral("Kühlraum %1.dat").arg(n);
        QFile file(data + u'/' + device);
        file.open(QIODevice::WriteOnly);
        file.write(year);
        request.devices.append(device);
        prefs.setValue(QStringLiteral("Server Gerät"), device + QStringLiteral("-MIN"), QStringLiteral("2.0"),
                       false);
        prefs.setValue(QStringLiteral("Server Gerät"), device + QStringLiteral("-MAX"), QStringLiteral("8.0"),
                       false);
    }

    // Views of every field of every line: no copy, no conversion.
    const auto readAndSplit = [&](const QStringList& devices) {
        std::size_t fields = 0;
        for (const QString& device : devices) {
            QFile file(data + u'/' + device);
            file.open(QIODevice::ReadOnly);
            const QByteArray bytes = file.readAll();
            const char* const end = bytes.constData() + bytes.size();
            for (const char* line = bytes.constData(); line < end;) {
                const char* lineEnd =
                    static_cast<const char*>(std::memchr(line, '\n', std::size_t(end - line)));
                if (!lineEnd)
                    lineEnd = end;
                for (const char* field = line; field <= lineEnd;) {
                    const char* fieldEnd =
                        static_cast<const char*>(std::memchr(field, '#', std::size_t(lineEnd - field)));
                    if (!fieldEnd)
                        fieldEnd = lineEnd;
                    keep(QByteArrayView(field, fieldEnd - field));
                    ++fields;
                    field = fieldEnd + 1;
                }
                line = lineEnd + 1;
            }
        }
        keep(fields);
    };

    // No printer: the whole report with its charts as a PDF.
    PrintDevice::routeDefaultPrinter([] { return nullptr; });
    for (const auto& [name, from, to, limited] :
         {std::tuple{"haccp: month report of 20 devices as a PDF", QDate(2025, 3, 1), QDate(2025, 3, 31),
                     true},
          std::tuple{"haccp: year report of 20 devices as a PDF", QDate(2025, 1, 1), QDate(2025, 12, 31),
                     false}}) {
        request.from = from;
        request.to = to;
        const auto [report, baseline] = alternatingMedianMs(
            7, [&] { keep(haccpprint::printReport(request, prefs, QDateTime::currentDateTime())); },
            [&] { readAndSplit(request.devices); });
        if (limited)
            printRatio(name, report, baseline, 3.0);
        else
            printReport(name, report, baseline);
    }
    // The figures of the whole year, without pages.
    request.from = QDate(2025, 1, 1);
    request.to = QDate(2025, 12, 31);
    QList<haccp::DeviceReport> reports;
    const auto [figures, baseline] = alternatingMedianMs(
        7, [&] { reports = *haccpprint::deviceReports(request, prefs); },
        [&] { readAndSplit(request.devices); });
    printReport("haccp: figures of 20 devices over a year", figures, baseline);
    std::printf("   (%d readings, %lld deviations in the first device)\n", reports.first().readings,
                static_cast<long long>(reports.first().deviations.size()));
    return 0;
}
