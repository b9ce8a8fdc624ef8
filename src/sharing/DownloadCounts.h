#pragma once
#include "platform/InternetClient.h"

#include <QStringList>
#include <atomic>
#include <chrono>
#include <functional>

// How often the uploader's recipes were downloaded: one counter file per recipe on the sharing
// site, read over HTTP.
namespace sharing {

QString counterAddress(const QString& site, const QString& uploaderId, const QString& recipe);
// The number before the first line feed; no answer or an error status gives 0.
int counterValue(const internet::HttpReply& reply);

struct CountReport {
    std::function<void(const QString&)> status;
    // The progress bar runs from 0 to `last`.
    std::function<void(int last)> range;
    std::function<void(int row, int count)> count;
};

// A row of the dialog's list and the recipe it shows.
struct CountRow {
    int row = 0;
    QString recipe;
};

// A counter that does not answer within this shows 0.
inline constexpr std::chrono::milliseconds kCounterTimeLimit{5000};

// Reads the counts of the rows one after the other, one request at a time; a set `cancel` ends
// the reading without a further report.
void readDownloadCounts(const QString& site, const QString& uploaderId, const QList<CountRow>& rows,
                        const CountReport& report, const std::atomic<bool>* cancel);
// Every recipe, as rows 0, 1, …
void readDownloadCounts(const QString& site, const QString& uploaderId, const QStringList& recipes,
                        const CountReport& report, const std::atomic<bool>* cancel);

} // namespace sharing
