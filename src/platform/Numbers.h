#pragma once
#include <optional>
#include <QByteArrayView>
#include <QStringView>

// The number readers shared by the whole program: files and input keep C-library semantics.
namespace numbers {
// Like atoi: leading blanks, optional sign, digits up to the first other character; none gives 0.
// Values beyond 32 bits saturate instead of wrapping.
int readWhole(QStringView text);
int readWhole(QByteArrayView text);
// Like atof with "." as decimal point whatever the locale; reading stops at the first character
// that does not belong to the number; none gives 0.
double readDecimal(QStringView text);
// The same reading, but nullopt when the text does not start with a number at all.
std::optional<double> readNumber(QStringView text);
std::optional<double> readNumber(QByteArrayView text);
} // namespace numbers
