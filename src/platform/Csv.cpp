/*
 * Splits spreadsheet text into rows of cells. The bytes are decoded as UTF-8 when there is a BOM
 * or the text is well-formed, and as Windows-1252 otherwise. The separator is taken from the first
 * line, and then a single pass over the characters tracks quoting and line numbers.
 * `decimalMarkOf`, `number` and `count` turn cells into numbers.
 */
#include "platform/Csv.h"

#include "platform/Cp1252.h"
#include "platform/Utf8.h"

#include <QRegularExpression>

namespace csv {

namespace {
QString decoded(const QByteArray& bytes, bool& windows1252) {
    // The BOM is dropped so that it never ends up at the start of the first cell.
    const QByteArray bom("\xEF\xBB\xBF");
    if (bytes.startsWith(bom)) {
        windows1252 = false;
        return QString::fromUtf8(bytes.mid(bom.size()));
    }
    // What is not well-formed UTF-8 is what an older spreadsheet program wrote: Windows-1252.
    windows1252 = !utf8::utf16Length(bytes).has_value();
    return windows1252 ? cp1252::decode(bytes) : QString::fromUtf8(bytes);
}

// Only the first line counts, and separators inside quotes are skipped. A tie gives ';', so
// "Name;Preis,netto" gives ';', and so does a line with neither.
QChar separatorOf(const QString& text) {
    int semicolons = 0;
    int commas = 0;
    bool quoted = false;
    for (QChar c : text) {
        if (c == u'\n')
            break;
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u';')
            ++semicolons;
        else if (!quoted && c == u',')
            ++commas;
    }
    return commas > semicolons ? u',' : u';';
}
} // namespace

Table read(const QByteArray& bytes) {
    Table table;
    const QString text = decoded(bytes, table.windows1252);
    table.separator = separatorOf(text);
    Row row;
    QString cell;
    bool quoted = false;
    bool wasQuoted = false;
    // Counts physical lines, so a row whose quoted cell spans lines keeps the number of the line
    // it started on.
    int line = 1;
    row.line = 1;
    const auto endCell = [&] {
        // Unquoted cells are trimmed; quoted cells keep their blanks.
        row.cells.append(wasQuoted ? cell : cell.trimmed());
        cell.clear();
        wasQuoted = false;
    };
    const auto endRow = [&] {
        endCell();
        // A blank line gives one empty cell and is dropped; "a;" gives two cells and is kept.
        const bool empty = row.cells.size() == 1 && row.cells.first().isEmpty();
        if (!empty)
            table.rows.append(row);
        row = Row();
        row.line = line;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Inside quotes, a doubled quote stands for one quote character.
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                cell += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                if (c == u'\n')
                    ++line;
                // Carriage returns are dropped, so CRLF files read the same as LF files.
                if (c != u'\r')
                    cell += c;
            }
            continue;
        }
        // A quote opens quoting only at the start of a cell, after blanks at most. Anywhere else,
        // including after a closing quote, it is an ordinary character.
        if (c == u'"' && cell.trimmed().isEmpty() && !wasQuoted) {
            cell.clear();
            quoted = true;
            wasQuoted = true;
        } else if (c == table.separator) {
            endCell();
        } else if (c == u'\n') {
            ++line;
            endRow();
        } else if (c != u'\r' && !(wasQuoted && (c == u' ' || c == u'\t'))) {
            // Blanks after the closing quote are the file's layout, not the cell's.
            cell += c;
        }
    }
    if (quoted)
        table.problems.append(QStringLiteral("Zeile ") + QString::number(row.line) +
                              QStringLiteral(": Anführungszeichen nicht geschlossen"));
    // Ends a last line that has no trailing newline; wasQuoted keeps a final lone "" cell.
    if (!cell.isEmpty() || !row.cells.isEmpty() || wasQuoted)
        endRow();
    return table;
}

QChar decimalMarkOf(const Table& table, const QList<int>& numberColumns) {
    bool comma = false;
    bool point = false;
    // Row 0 is the header. Only plain numbers without thousands marks are looked at, so with "1,5"
    // and "2" the mark is ',', while "1,5" together with "2.5" gives '.'.
    for (qsizetype r = 1; r < table.rows.size(); ++r)
        for (int column : numberColumns) {
            const QString cell = table.rows[r].cells.value(column).trimmed();
            static const QRegularExpression plain(QStringLiteral("^-?[0-9]+([.,][0-9]+)?$"));
            if (!plain.match(cell).hasMatch())
                continue;
            comma = comma || cell.contains(u',');
            point = point || cell.contains(u'.');
        }
    return comma && !point ? u',' : u'.';
}

std::optional<double> number(const QString& text, QChar decimalMark) {
    QString t = text.trimmed();
    const QChar thousands = decimalMark == u',' ? u'.' : u',';
    // With ',' as the decimal mark, "1.234,5" and "1234,5" both give 1234.5, but "12.34" fails
    // because a thousands group needs three digits.
    const QString pattern =
        QStringLiteral("^-?([0-9]+|[0-9]{1,3}(\\%1[0-9]{3})+)(\\%2[0-9]+)?$").arg(thousands).arg(decimalMark);
    const QRegularExpression form(pattern);
    if (!form.match(t).hasMatch())
        return std::nullopt;
    t.remove(thousands);
    t.replace(decimalMark, u'.');
    bool ok = false;
    const double value = t.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<qint64> count(const QString& text) {
    const QString t = text.trimmed();
    // At most 12 digits, no sign, so the value always fits in qint64.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,12}$"));
    if (!digits.match(t).hasMatch())
        return std::nullopt;
    return t.toLongLong();
}

} // namespace csv
