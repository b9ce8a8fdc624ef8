// The HACCP report of 20 devices over a year of readings every five minutes (105,120 lines each):
// the figures of every device, against the least any report must do: read the 20 files and split
// them into lines. The whole report as a PDF is printed against reading, as a report.
#include "BenchSupport.h"

#include "haccp/HaccpPages.h"
#include "haccp/HaccpPrint.h"
#include "platform/PrintDevice.h"
#include "settings/SSaveIni.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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

    const double baseline = medianMs(5, [&] {
        for (const QString& device : request.devices) {
            QFile file(data + u'/' + device);
            file.open(QIODevice::ReadOnly);
            keep(QString::fromUtf8(file.readAll()).split(u'\n'));
        }
    });
    QList<haccp::DeviceReport> reports;
    const double figures = medianMs(5, [&] {
        reports = *haccpprint::deviceReports(request, prefs);
        keep(haccp::reportPages({request.workspace, request.from, request.to, {}, {}}, reports,
                                printpage::Paper{600, 600, 4724, 200, 6803}));
    });
    printRatio("haccp: figures of 20 devices over a year", figures, baseline, 3.0);
    std::printf("   (%d readings, %lld deviations in the first device)\n", reports.first().readings,
                static_cast<long long>(reports.first().deviations.size()));

    // No printer: the whole report with its charts as a PDF.
    PrintDevice::routeDefaultPrinter([] { return nullptr; });
    const double pdf =
        medianMs(1, [&] { haccpprint::printReport(request, prefs, QDateTime::currentDateTime()); });
    printReport("haccp: the report as a PDF", pdf, baseline);
    return 0;
}
