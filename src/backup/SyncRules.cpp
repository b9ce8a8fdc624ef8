/*
 * Decides which workspace files take part in synchronisation and what stamp tells which copy is
 * newer. makeRecord keeps only recipes, pictures, planning files and the two merged files. Recipes
 * take their stamp from their head, merged files from their content, and the rest from their last
 * write time. sameStamp, numericStamp and displayTime compare and show those stamps. sameContent
 * compares two files line by line for the archive deletion, and the place predicates classify
 * folders.
 */
#include "backup/SyncRules.h"

#include "allergens/AllergenFile.h"
#include "costing/PriceFile.h"
#include "platform/Folders.h"
#include "platform/LineReader.h"
#include "platform/NativePaths.h"
#include "platform/Numbers.h"
#include "recipes/Catalogue.h"
#include "recipes/RecipeFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>

namespace syncrules {

bool isRecipe(const QString& fileName) { return fileName.endsWith(QLatin1String(".mlr")); }
bool isPicture(const QString& fileName) { return fileName.endsWith(QLatin1String(".jpg")); }
bool isAllergenFile(const QString& fileName) { return fileName == allergens::kFileName; }
bool isPriceFile(const QString& fileName) { return fileName == costing::kFileName; }
bool isMergedFile(const QString& fileName) { return isAllergenFile(fileName) || isPriceFile(fileName); }

// A planning place is the plans folder, the orders folder, or a place with exactly two slashes
// below the orders folder.
bool isPlanningPlace(const QString& place) {
    const QString plans = Catalogue::kPlansFolderName + u'/';
    const QString orders = Catalogue::kOrdersFolderName + u'/';
    return place == plans || place == orders || (place.startsWith(orders) && place.count(u'/') == 2);
}

// Planning files are ".ini" files directly in the plans folder and ".csv" files in a place with
// exactly two slashes below the orders folder.
bool isPlanningFile(const QString& place, const QString& fileName) {
    if (place == Catalogue::kPlansFolderName + u'/')
        return fileName.endsWith(QLatin1String(".ini"));
    return place.startsWith(Catalogue::kOrdersFolderName + u'/') && place.count(u'/') == 2 &&
           fileName.endsWith(QLatin1String(".csv"));
}

namespace {
// Files whose side is newer by the time they were last written.
bool timeStamped(const backup& record) {
    return isPicture(record.fileName) || isPlanningFile(record.place, record.fileName);
}
} // namespace

bool makeRecord(const folders::Entry& entry, const QString& folder, const QString& place,
                const QString& fileName, backup& record) {
    const bool recipe = isRecipe(fileName);
    const bool merged = isMergedFile(fileName);
    // Other files get no record, and the walk drops them.
    if (!recipe && !merged && !isPicture(fileName) && !isPlanningFile(place, fileName))
        return false;
    // Seconds stay 0 except for time-stamped files, which set them below.
    record = backup{fileName, QString(), folder, QString(), 0, place};
    if (merged) {
        QFile file;
        // An unreadable or linked merged file gets the file-open-error stamp instead of a content
        // stamp.
        const bool readable =
            nativepaths::openForReading(file, QString(folder + fileName), nativepaths::Links::Refuse);
        const QByteArray bytes = readable ? file.readAll() : QByteArray();
        record.stamp = !readable                  ? recipefile::kFileOpenError
                       : isAllergenFile(fileName) ? allergens::stampOf(bytes)
                                                  : costing::stampOf(bytes);
    } else if (recipe) {
        // The stamp is in the first two lines.
        char head[recipefile::kSaveStampBytes];
        // At most the buffer's size and two lines are read. A negative count means the read
        // failed.
        const qsizetype got = entry.readHead(head, sizeof head, 2);
        record.stamp = got < 0 ? recipefile::kFileOpenError
                               : recipefile::saveStampOf(QByteArray::fromRawData(head, got));
    } else {
        // An unknown write time gives an invalid QDateTime, whose text is empty. sameStamp's
        // two-second rule rejects empty stamps.
        const QDateTime written = entry.lastWritten().value_or(QDateTime());
        record.seconds = written.toSecsSinceEpoch();
        record.stamp = written.toString(QStringLiteral("yyyyMMddHHmmss"));
    }
    return true;
}

QString shownPlace(const QString& workspaceTail, const QString& place) {
    return nativepaths::shown(QString(kRecipeRoot + workspaceTail + u'/' + place));
}

double numericStamp(const QString& stamp) { return numbers::readDecimal(stamp); }

// Both records must be time-stamped kinds for the tolerance to apply. For example, seconds 100 and
// 102 count as the same stamp, but 100 and 103 do not.
bool sameStamp(const backup& a, const backup& b) {
    if (a.stamp == b.stamp)
        return true;
    return timeStamped(a) && timeStamped(b) && !a.stamp.isEmpty() && !b.stamp.isEmpty() &&
           qAbs(a.seconds - b.seconds) <= 2;
}

// For "12345678901234", the result is "1234.56.78 90:12:34". For "12", each mark is appended,
// giving "12.. ::".
QString displayTime(const QString& stamp) {
    QString text = stamp;
    // Positions in the growing text; past the end the mark is appended.
    const std::pair<int, QChar> marks[] = {{4, u'.'}, {7, u'.'}, {10, u' '}, {13, u':'}, {16, u':'}};
    for (const auto& [at, mark] : marks)
        text.insert(qMin<qsizetype>(at, text.size()), mark);
    return text;
}

// A "/" is prepended so that a place starting with "ARCHIV/" matches too. "ARCHIVE/" does not
// match, unlike mentionsArchive, which matches the text anywhere.
bool inArchive(const QString& place) { return (u'/' + place).contains(QLatin1String("/ARCHIV/")); }
bool inVersions(const QString& place) { return place.startsWith(QLatin1String("Versionen/")); }
bool mentionsArchive(const QString& place) { return place.contains(QLatin1String("ARCHIV")); }

bool sameContent(const QString& first, const QString& second) {
    // A picture never has the same content as a recipe.
    if ((isPicture(first) && isRecipe(second)) || (isRecipe(first) && isPicture(second)))
        return false;
    QFile a;
    QFile b;
    using nativepaths::Links;
    if (!nativepaths::openForReading(a, first, Links::Refuse) ||
        !nativepaths::openForReading(b, second, Links::Refuse))
        return false;
    // Lines as the 1023-byte line buffer read them: a longer line ends the file there.
    const QByteArray bytesA = a.readAll();
    const QByteArray bytesB = b.readAll();
    textlines::LineReader left(bytesA, textlines::LineReader::LongLines::End);
    textlines::LineReader right(bytesB, textlines::LineReader::LongLines::End);
    QString lineA;
    QString lineB;
    // The first two lines of each file, where a recipe's save stamp lies, are read and ignored.
    // Two saves of the same recipe therefore compare as equal.
    for (int skip = 0; skip < 2; ++skip) {
        left.next(lineA);
        right.next(lineB);
    }
    for (;;) {
        const bool moreA = left.next(lineA);
        const bool moreB = right.next(lineB);
        // When one file runs out of lines before the other, the contents differ.
        if (moreA != moreB)
            return false;
        if (!moreA)
            return true;
        if (lineA != lineB)
            return false;
    }
}

} // namespace syncrules
