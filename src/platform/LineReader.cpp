/*
 * Cuts one line at a time out of the reader's byte buffer and moves its offset on, so repeated
 * calls walk the buffer to its end; each line is clipped at its first NUL and decoded as
 * Windows-1252 into the caller's string.
 */
#include "platform/LineReader.h"

#include "platform/Cp1252.h"

namespace textlines {

bool LineReader::next(QString& line) {
    if (atEnd())
        return false;
    const qsizetype start = m_pos;
    const qsizetype newline = m_bytes.indexOf('\n', start);
    qsizetype end = newline < 0 ? m_bytes.size() : newline;
    qsizetype contentEnd = end;
    // A CR is dropped only when an LF follows, so a last line ending in a bare CR keeps it.
    if (contentEnd > start && m_bytes[contentEnd - 1] == '\r' && newline >= 0)
        --contentEnd;
    if (contentEnd - start > kMaxLineBytes) {
        if (m_longLines == LongLines::End) {
            m_endedAtLongLine = true;
            m_pos = m_bytes.size();
            return false;
        }
        // The line is cut and the offset stops at the cut, so the next call returns the rest: a
        // 1500-byte line gives 1023 and then 477 bytes.
        contentEnd = start + kMaxLineBytes;
        m_pos = contentEnd;
    } else {
        m_pos = newline < 0 ? m_bytes.size() : newline + 1;
    }
    QByteArrayView bytes(m_bytes.constData() + start, contentEnd - start);
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes = bytes.first(nul);
    cp1252::decodeInto(bytes, line);
    return true;
}

} // namespace textlines
