#pragma once
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// Printed pages read back with the poppler tools.
namespace pdftext {

inline QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text as `pdftotext -layout` places it, one string per line.
inline QStringList lines(const QString& pdf) {
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
        .split(u'\n');
}

// The same with every run of blanks made one, and empty lines left out.
inline QStringList simplifiedLines(const QString& pdf) {
    QStringList result;
    for (const QString& line : lines(pdf))
        if (!line.trimmed().isEmpty())
            result.append(line.simplified());
    return result;
}

inline int pages(const QString& pdf) {
    const QRegularExpression pagesLine(QStringLiteral("^Pages:\\s+(\\d+)$"),
                                       QRegularExpression::MultilineOption);
    return pagesLine.match(run(QStringLiteral("pdfinfo"), {pdf})).captured(1).toInt();
}

// Pictures on the pages (`pdfimages -list` prints two lines of heading).
inline int images(const QString& pdf) {
    const QStringList list =
        run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split(u'\n', Qt::SkipEmptyParts);
    return int(qMax<qsizetype>(0, list.size() - 2));
}

} // namespace pdftext
