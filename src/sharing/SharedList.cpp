/*
 * Reads and rewrites the shared list as raw bytes, line by line: lines are split on LF with a
 * trailing CR dropped, and joined again with CR LF. Reading and removal compare lines as decoded
 * Windows-1252 text, while adding compares encoded bytes. Kept lines are written back byte for
 * byte, with only their ends made CR LF.
 */
#include "sharing/SharedList.h"

#include "platform/Cp1252.h"

#include <QSet>

namespace sharedlist {

namespace {
const QByteArray kLineEnd = "\r\n";

// The lines as bytes, without their ends; a final line end starts no further line.
QByteArrayList linesOf(const QByteArray& list) {
    // Example: "a#x\r\nb#y\r\n" splits into "a#x\r", "b#y\r" and "". The empty last piece is
    // dropped and the CRs chopped, which gives two lines; an empty list gives none.
    QByteArrayList lines = list.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

QByteArray joined(const QByteArrayList& lines) {
    QByteArray bytes;
    for (const QByteArray& line : lines)
        bytes += line + kLineEnd;
    return bytes;
}
} // namespace

QString entry(const QString& uploaderId, const QString& recipe) { return uploaderId + u'#' + recipe; }

QStringList recipesOf(const QByteArray& list, const QString& uploaderId, int limit) {
    QStringList recipes;
    for (const QByteArray& line : linesOf(list)) {
        // The limit is checked before each line, so a limit of 0 gives no recipes and a negative
        // limit means no limit.
        if (limit >= 0 && recipes.size() >= limit)
            break;
        const QString text = cp1252::decode(line);
        const qsizetype hash = text.indexOf(u'#');
        // Only the first '#' splits, so a later '#' stays in the recipe name; a line without any
        // '#' is skipped.
        if (hash >= 0 && text.left(hash) == uploaderId)
            recipes.append(text.mid(hash + 1));
    }
    return recipes;
}

QByteArray withEntry(const QByteArray& list, const QString& entry) {
    QByteArrayList lines = linesOf(list);
    const QByteArray added = cp1252::encode(entry);
    // The entry is compared as exact bytes with each line, after the line ends were removed, so
    // adding it twice leaves one line.
    if (!lines.contains(added))
        lines.append(added);
    return joined(lines);
}

Removal withoutRecipes(const QByteArray& list, const QString& uploaderId, const QStringList& recipes) {
    QSet<QString> gone;
    for (const QString& recipe : recipes)
        gone.insert(entry(uploaderId, recipe));
    Removal removal;
    QByteArrayList kept;
    for (const QByteArray& line : linesOf(list)) {
        const QString text = cp1252::decode(line);
        // Every line equal to a named entry is dropped, duplicates included, and each one appears
        // in removed.
        if (gone.contains(text))
            removal.removed.append(text);
        else
            kept.append(line);
    }
    removal.list = joined(kept);
    return removal;
}

} // namespace sharedlist
