#pragma once
#include <QString>

namespace sharing {

inline constexpr int kPreviewWidth = 512;
inline constexpr int kPreviewHeight = 352;

// The whole picture stretched onto 512 × 352 without smoothing, saved as JPEG; a picture that
// cannot be read gives a black preview. Failures are not reported.
void writePreview(const QString& picture, const QString& target);

} // namespace sharing
