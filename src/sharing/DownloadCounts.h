#pragma once
#include "platform/InternetClient.h"

#include <QStringList>
#include <atomic>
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

// Reads the counts one recipe after the other; a set `cancel` ends the reading without a
// further report.
void readDownloadCounts(const QString& site, const QString& uploaderId, const QStringList& recipes,
                        const CountReport& report, const std::atomic<bool>* cancel);

} // namespace sharing
