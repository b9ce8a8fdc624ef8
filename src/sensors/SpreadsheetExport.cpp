/*
 * Builds an Excel 2003 XML workbook as a single string: a fixed preamble with document settings
 * and three styles, then one column width per header, a bold header row and one bordered row per
 * data row. The finished document is written through an atomic file write. Every cell is typed
 * String, and every text passes through escaped before it goes in.
 */
#include "sensors/SpreadsheetExport.h"

#include "platform/AtomicFile.h"

#include <algorithm>

namespace spreadsheet {

QString escaped(const QString& text) {
    QString out = text;
    // The ampersand is replaced first. If it were replaced later, the "&" of the entities inserted
    // by the following lines would be escaped a second time.
    out.replace(u'&', QStringLiteral("&amp;"));
    out.replace(u'<', QStringLiteral("&lt;"));
    out.replace(u'>', QStringLiteral("&gt;"));
    out.replace(u'\'', QStringLiteral("&apos;"));
    out.replace(u'"', QStringLiteral("&quot;"));
    return out;
}

QByteArray workbook(const QStringList& headers, const QList<QStringList>& rows) {
    const QString crlf = QStringLiteral("\r\n");
    QString doc;
    doc += QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<?mso-application progid=\"Excel.Sheet\"?>"
        "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\""
        " xmlns:o=\"urn:schemas-microsoft-com:office:office\""
        " xmlns:x=\"urn:schemas-microsoft-com:office:excel\""
        " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\""
        " xmlns:html=\"http://www.w3.org/TR/REC-html40\">"
        "<DocumentProperties xmlns=\"urn:schemas-microsoft-com:office:office\">"
        "<Author>Tavrel</Author><LastAuthor>Tavrel</LastAuthor><Version>16.00</Version>"
        "</DocumentProperties>"
        "<OfficeDocumentSettings xmlns=\"urn:schemas-microsoft-com:office:office\">"
        "<AllowPNG/></OfficeDocumentSettings>"
        "<ExcelWorkbook xmlns=\"urn:schemas-microsoft-com:office:excel\">"
        "<WindowHeight>9000</WindowHeight><WindowWidth>16000</WindowWidth>"
        "<ProtectStructure>False</ProtectStructure><ProtectWindows>False</ProtectWindows>"
        "</ExcelWorkbook>"
        "<Styles>"
        "<Style ss:ID=\"Default\" ss:Name=\"Normal\"><Alignment ss:Vertical=\"Bottom\"/>"
        "<Font ss:FontName=\"Calibri\" x:Family=\"Swiss\" ss:Size=\"11\" ss:Color=\"#000000\"/>"
        "</Style>"
        "<Style ss:ID=\"HeaderStyle\">"
        "<Font ss:FontName=\"Calibri\" ss:Size=\"11\" ss:Color=\"#000000\" ss:Bold=\"1\"/>"
        "<Alignment ss:Horizontal=\"Center\"/></Style>"
        "<Style ss:ID=\"DataStyle\">"
        "<Font ss:FontName=\"Calibri\" ss:Size=\"10\" ss:Color=\"#000000\"/>"
        "<Alignment ss:Horizontal=\"Left\"/><Borders>"
        "<Border ss:Position=\"Bottom\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/>"
        "<Border ss:Position=\"Left\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/>"
        "<Border ss:Position=\"Right\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/>"
        "<Border ss:Position=\"Top\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/>"
        "</Borders></Style>"
        "</Styles>"
        "<Worksheet ss:Name=\"Tabelle1\"><Table ss:DefaultRowHeight=\"15\">");

    // Widths count the texts as shown, before escaping.
    for (qsizetype column = 0; column < headers.size(); ++column) {
        // The width follows the longest text in the column, header included. Rows too short to
        // have this column are skipped.
        qsizetype longest = headers[column].size();
        for (const QStringList& row : rows)
            if (column < row.size())
                longest = std::max(longest, row[column].size());
        // Six units per character: a column whose longest text has 12 characters gets width 72.
        doc += QStringLiteral("<Column ss:Width=\"%1\"/>").arg(6 * longest);
    }

    doc += QStringLiteral("<Row ss:StyleID=\"HeaderStyle\">") + crlf;
    for (const QString& header : headers)
        doc += QStringLiteral("<Cell ss:StyleID=\"HeaderStyle\"><Data ss:Type=\"String\">") +
               escaped(header) + QStringLiteral("</Data></Cell>") + crlf;
    doc += QStringLiteral("</Row>") + crlf;
    for (const QStringList& row : rows) {
        doc += QStringLiteral("<Row ss:StyleID=\"DataStyle\">");
        // Cells are written as the row holds them. A row with more cells than headers gets extra
        // cells without a set width; a shorter row ends early.
        for (const QString& cell : row)
            doc += QStringLiteral("<Cell ss:StyleID=\"DataStyle\"><Data ss:Type=\"String\">") +
                   escaped(cell) + QStringLiteral("</Data></Cell>") + crlf;
        doc += QStringLiteral("</Row>") + crlf;
    }
    doc += QStringLiteral("</Table></Worksheet></Workbook>");
    // It is encoded as UTF-8 to match the encoding named in the XML declaration.
    return doc.toUtf8();
}

bool writeWorkbook(const QString& path, const QStringList& headers, const QList<QStringList>& rows) {
    // The whole document is built in memory before anything is written; the result is that of the
    // atomic write.
    return atomicfile::write(path, workbook(headers, rows));
}
} // namespace spreadsheet
