/*
 * Checks UTF-8 one sequence at a time: decodeOne reads one multi-byte sequence and rejects
 * overlong forms, surrogates and values past U+10FFFF, and utf16Length walks a buffer with it,
 * counting UTF-16 units or failing at the first bad sequence.
 */
#include "platform/Utf8.h"

#include <cstring>

namespace utf8 {

int decodeOne(const uchar* bytes, qsizetype size, qsizetype at, char32_t& character) {
    const uchar lead = bytes[at];
    int length = 0;
    char32_t least = 0;
    // ASCII leads, continuation bytes 0x80 to 0xBF and leads from 0xF8 up all fall to the else and
    // give 0, so the caller handles ASCII itself; `at` must lie below `size`.
    if ((lead & 0xE0) == 0xC0) {
        length = 2, character = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, character = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, character = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (at + length > size)
        return 0;
    for (int k = 1; k < length; ++k) {
        const uchar next = bytes[at + k];
        if ((next & 0xC0) != 0x80)
            return 0;
        character = (character << 6) | (next & 0x3F);
    }
    const bool surrogate = character >= 0xD800 && character <= 0xDFFF;
    // Example: C0 AF decodes to 0x2F, below the least value 0x80 for two bytes, so this overlong
    // form gives 0.
    return character < least || character > 0x10FFFF || surrogate ? 0 : length;
}

std::optional<qsizetype> utf16Length(QByteArrayView bytes) {
    const auto* data = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype length = 0;
    for (qsizetype at = 0; at < size;) {
        // Eight ASCII bytes at a time: a history of years is almost all ASCII.
        if (size - at >= 8) {
            quint64 word;
            std::memcpy(&word, data + at, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                at += 8;
                length += 8;
                continue;
            }
        }
        if (data[at] < 0x80) {
            ++at;
            ++length;
            continue;
        }
        char32_t character = 0;
        const int sequence = decodeOne(data, size, at, character);
        if (sequence == 0)
            return std::nullopt;
        at += sequence;
        // Characters from U+10000 up take a surrogate pair, two UTF-16 units.
        length += character >= 0x10000 ? 2 : 1;
    }
    return length;
}

} // namespace utf8
