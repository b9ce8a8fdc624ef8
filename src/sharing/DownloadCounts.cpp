/*
 * Reads the download count of each listed recipe from its counter file on the sharing site, one
 * HTTP request after the other, and hands status lines, the progress range and each count to the
 * caller's callbacks. The list overload numbers plain recipe names as rows 0, 1, … and passes them
 * on to the row overload.
 */
#include "sharing/DownloadCounts.h"

#include "platform/Numbers.h"
#include "sharing/SharedPage.h"

namespace sharing {

QString counterAddress(const QString& site, const QString& uploaderId, const QString& recipe) {
    return site + QStringLiteral("/Rezepte/") + urlPart(uploaderId) + u'/' +
           urlPart(recipe + QStringLiteral("counter.ini"));
}

int counterValue(const internet::HttpReply& reply) {
    // An error page may begin with its status number: it is no count.
    if (!reply.success())
        return 0;
    // Only the text before the first line feed is read, so anything after the number does not
    // reach readWhole.
    QString text = QString::fromLatin1(reply.body);
    const qsizetype lineFeed = text.indexOf(u'\n');
    if (lineFeed >= 0)
        text.truncate(lineFeed);
    return numbers::readWhole(text);
}

void readDownloadCounts(const QString& site, const QString& uploaderId, const QList<CountRow>& rows,
                        const CountReport& report, const std::atomic<bool>* cancel) {
    const auto cancelled = [cancel] { return cancel && cancel->load(); };
    report.status(QStringLiteral("*Ich schaue wie oft deine Rezepte gedownloadet wurden"));
    // The range is the last row index: 3 rows give 2, no rows give -1.
    report.range(int(rows.size()) - 1);
    const internet::Client client(QStringLiteral("HTTPGET"));
    internet::Control control;
    control.cancel = cancel;
    control.timeLimit = kCounterTimeLimit;
    // A count is a short number: a larger answer is no count file.
    control.maxBytes = 4096;
    for (const CountRow& row : rows) {
        const internet::HttpReply reply =
            client.httpGet(counterAddress(site, uploaderId, row.recipe), control);
        // Cancel is checked after each request, so a cancelled reading reports neither the count
        // just fetched nor the closing status line.
        if (cancelled())
            return;
        report.count(row.row, counterValue(reply));
    }
    report.status(QStringLiteral("*alles gelesen"));
}

void readDownloadCounts(const QString& site, const QString& uploaderId, const QStringList& recipes,
                        const CountReport& report, const std::atomic<bool>* cancel) {
    QList<CountRow> rows;
    for (int row = 0; row < recipes.size(); ++row)
        rows.append({row, recipes[row]});
    readDownloadCounts(site, uploaderId, rows, report, cancel);
}

} // namespace sharing
