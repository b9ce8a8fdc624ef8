#include "backup/SyncRules.h"

#include "platform/LineReader.h"
#include "platform/Numbers.h"
#include "recipes/RecipeFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

namespace syncrules {

bool isRecipe(const QString& fileName) { return fileName.endsWith(QLatin1String(".mlr")); }
bool isPicture(const QString& fileName) { return fileName.endsWith(QLatin1String(".jpg")); }

bool makeRecord(const QString& folder, const QString& fileName, backup& record) {
    const bool recipe = isRecipe(fileName);
    if (!recipe && !isPicture(fileName))
        return false;
    record = backup{fileName, QString(), folder, QString(), 0};
    const QString path = folder + fileName;
    if (recipe) {
        record.stamp = recipefile::readSaveStamp(path);
    } else {
        const QDateTime written = QFileInfo(path).lastModified().toUTC();
        record.seconds = written.toSecsSinceEpoch();
        record.stamp = written.toString(QStringLiteral("yyyyMMddHHmmss"));
    }
    return true;
}

QString relativeTail(const QString& folder) {
    const qsizetype at = folder.lastIndexOf(kRecipeRoot);
    return at < 0 ? QStringLiteral("ERROR") : folder.mid(at);
}

bool sameRelativeFolder(const QString& a, const QString& b) { return relativeTail(a) == relativeTail(b); }

double numericStamp(const QString& stamp) { return numbers::readDecimal(stamp); }

bool sameStamp(const backup& a, const backup& b) {
    if (a.stamp == b.stamp)
        return true;
    return isPicture(a.fileName) && isPicture(b.fileName) && !a.stamp.isEmpty() && !b.stamp.isEmpty() &&
           qAbs(a.seconds - b.seconds) <= 2;
}

QString displayTime(const QString& stamp) {
    QString text = stamp;
    // Positions in the growing text; past the end the mark is appended.
    const std::pair<int, QChar> marks[] = {{4, u'.'}, {7, u'.'}, {10, u' '}, {13, u':'}, {16, u':'}};
    for (const auto& [at, mark] : marks)
        text.insert(qMin<qsizetype>(at, text.size()), mark);
    return text;
}

bool inArchive(const QString& folder) { return folder.contains(QLatin1String("/ARCHIV/")); }

bool sameContent(const QString& first, const QString& second) {
    if ((isPicture(first) && isRecipe(second)) || (isRecipe(first) && isPicture(second)))
        return false;
    QFile a(first);
    QFile b(second);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly))
        return false;
    // Lines as the 1023-byte line buffer read them: a longer line ends the file there.
    const QByteArray bytesA = a.readAll();
    const QByteArray bytesB = b.readAll();
    textlines::LineReader left(bytesA, textlines::LineReader::LongLines::End);
    textlines::LineReader right(bytesB, textlines::LineReader::LongLines::End);
    QString lineA;
    QString lineB;
    for (int skip = 0; skip < 2; ++skip) {
        left.next(lineA);
        right.next(lineB);
    }
    for (;;) {
        const bool moreA = left.next(lineA);
        const bool moreB = right.next(lineB);
        if (moreA != moreB)
            return false;
        if (!moreA)
            return true;
        if (lineA != lineB)
            return false;
    }
}

} // namespace syncrules
