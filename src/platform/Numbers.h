#pragma once
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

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
// A whole number as QString::number writes it, without its locale machinery: recipes and plans
// write thousands.
QString wholeText(qint64 value);
// `value` in units of 10^-decimals with that many digits after a point: "-12.345" for -12345 and 3.
QString decimalText(qint64 value, int decimals);
// Writes `magnitude` with `decimals` digits after a point ("12.345" for 12345 and 3) backwards so
// that it ends just before `end`; returns where it starts. 24 characters hold any.
char* writeDecimal(char* end, quint64 magnitude, int decimals);
} // namespace numbers
