#pragma once
#include <QByteArray>
#include <QString>

namespace textlines {

// Longest line a 1024-byte line buffer takes in one piece.
constexpr qsizetype kMaxLineBytes = 1023;

// Splits the bytes of an 8-bit file into Windows-1252 lines the way the fixed line buffer read
// them: LF ends a line, a CR before it is dropped, and a NUL ends the text of its line.
class LineReader {
public:
    // What a line longer than kMaxLineBytes does: go on as the next line, or end the reading.
    enum class LongLines { Continue, End };

    explicit LineReader(const QByteArray& bytes, LongLines longLines = LongLines::Continue)
        : m_bytes(bytes), m_longLines(longLines) {}
    bool next(QString& line);
    bool atEnd() const { return m_pos >= m_bytes.size(); }
    // Offset of the next line in the bytes.
    qsizetype position() const { return m_pos; }
    // True when a long line ended the reading.
    bool endedAtLongLine() const { return m_endedAtLongLine; }

private:
    const QByteArray& m_bytes;
    LongLines m_longLines;
    qsizetype m_pos = 0;
    bool m_endedAtLongLine = false;
};

} // namespace textlines
