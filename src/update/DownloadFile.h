#pragma once
#include <QString>
#include <chrono>

namespace update {

// Fetches one plain file over HTTP and replaces the local file with it in one step. Only a
// status of 200 counts; every failure is silent and leaves the old file as it was. With a
// time limit, a slow or silent host gives up after that long.
bool downloadFile(const QString& address, const QString& localPath,
                  std::chrono::milliseconds timeLimit = std::chrono::milliseconds{0});

} // namespace update
