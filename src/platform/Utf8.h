#pragma once
#include <QByteArrayView>
#include <optional>

// Well-formed UTF-8 as the program checks it: names on disk and lines of history files.
namespace utf8 {
// Length of the sequence at `at` and its character, or 0 when no well-formed sequence starts there.
int decodeOne(const uchar* bytes, qsizetype size, qsizetype at, char32_t& character);
// The UTF-16 length of well-formed UTF-8; nullopt for bytes that are not.
std::optional<qsizetype> utf16Length(QByteArrayView bytes);
} // namespace utf8
