#pragma once
#include "haccp/HaccpReport.h"
#include "platform/PrintPage.h"
#include "view/PageFlow.h"

#include <QDateTime>
#include <QStringList>
#include <functional>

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
    // Trace lines from the period's start on that name no device.
    UnreadableLines unreadableTrace;
};

using TextWidth = pageflow::TextWidth;
using pageflow::estimatedWidth;

// "HACCP <workspace> <from> bis <to>": the document name and, with ".pdf", the file name.
QString reportTitle(const QString& workspace, const QDate& from, const QDate& to);

// A device's name as the report shows it: the history file name without ".dat".
QString deviceName(const QString& device);

// "dd.MM.yyyy HH:mm", with " MESZ" or " MEZ" in the hour that comes twice.
QString stampText(const QDateTime& time, bool seconds = false);

// "3 unlesbare Zeilen am 12.10.2026, 1 unlesbare Zeile ohne Datum".
QString unreadableText(const UnreadableLines& lines);

// The pages in the paper's device pixels. A chart is a picture item whose text is the device
// (history file name); the printer draws the chart into its box. Texts never run past the
// printable width: long ones wrap, and table columns take the width their texts need.
QList<printpage::Items> reportPages(const ReportHeader& header, const QList<DeviceReport>& devices,
                                    const printpage::Paper& paper, const TextWidth& width = estimatedWidth);

} // namespace haccp
