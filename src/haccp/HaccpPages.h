#pragma once
#include "haccp/HaccpReport.h"
#include "platform/PrintPage.h"

#include <QDateTime>
#include <QStringList>

// The printed temperature report: the title block, then per device its limits and their changes,
// a chart of the period, the day table, the deviations and the share of time within the limits;
// a line to sign at the end.
namespace haccp {

struct ReportHeader {
    QString workspace;
    QDate from;
    QDate to;
    QDateTime madeOn;
    QString madeBy;
};

// "HACCP <workspace> <from> bis <to>": the document name and, with ".pdf", the file name.
QString reportTitle(const QString& workspace, const QDate& from, const QDate& to);

// A device's name as the report shows it: the history file name without ".dat".
QString deviceName(const QString& device);

// The pages in the paper's device pixels. A chart is a picture item whose text is the device
// (history file name); the printer draws the chart into its box.
QList<printpage::Items> reportPages(const ReportHeader& header, const QList<DeviceReport>& devices,
                                    const printpage::Paper& paper);

} // namespace haccp
