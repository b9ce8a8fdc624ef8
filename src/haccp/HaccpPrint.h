#pragma once
#include "haccp/HaccpPages.h"
#include "view/RecipePrint.h"

#include <functional>
#include <memory>
#include <optional>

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
    QString madeBy;      // the account of the operating system when empty
};

// Called after each step of the work with the steps done and the steps known so far; false cancels.
using Progress = std::function<bool(int done, int total)>;

// The reports of the devices from the history files of "Serverdaten" and the limits in `prefs`;
// with `chartReadings` each keeps its readings for the chart. Nothing when cancelled.
std::optional<QList<haccp::DeviceReport>> deviceReports(const Request& request, const SSaveIni& prefs,
                                                        bool chartReadings = false,
                                                        const Progress& progress = {});

// Nothing when cancelled before the job started; once it runs, the job is finished.
std::optional<recipeprint::Outcome> printReport(const Request& request, const SSaveIni& prefs,
                                                const QDateTime& now, const Progress& progress = {});

// The line for the message area; empty when the report went to the printer.
QString messageLine(const recipeprint::Outcome& outcome);

} // namespace haccpprint
