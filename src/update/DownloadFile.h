#pragma once
#include <QString>
#include <chrono>

namespace update {

// Fetches one plain file over HTTP and replaces the local file with it in one step. Only a
// status of 200 counts; every failure is silent and leaves the old file as it was. With a
// time limit, a slow or silent host gives up after that long. A file larger than `maxBytes` is
// refused as it arrives: it is held in memory until the status is known.
inline constexpr qint64 kPlainFileMaxBytes = 1 << 20;
bool downloadFile(const QString& address, const QString& localPath,
                  std::chrono::milliseconds timeLimit = std::chrono::milliseconds{0},
                  qint64 maxBytes = kPlainFileMaxBytes);

} // namespace update
