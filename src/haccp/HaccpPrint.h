#pragma once
#include "haccp/HaccpPages.h"
#include "view/RecipePrint.h"

#include <memory>

class SSaveIni;

// The temperature report on the default printer or, without one, as an A4 PDF
// "Ausdrucke/HACCP <workspace> <from> bis <to>.pdf". Draws the charts with widgets: UI thread only.
namespace haccpprint {

struct Request {
    QString programFolder;
    QString workspace;
    QDate from;
    QDate to;
    QStringList devices; // history file names with ".dat", in report order
};

// The reports of the devices from the history files of "Serverdaten" and the limits in `prefs`.
QList<haccp::DeviceReport> deviceReports(const Request& request, const SSaveIni& prefs);

recipeprint::Outcome printReport(const Request& request, const SSaveIni& prefs, const QDateTime& now);

// The line for the message area; empty when the report went to the printer.
QString messageLine(const recipeprint::Outcome& outcome);

} // namespace haccpprint
