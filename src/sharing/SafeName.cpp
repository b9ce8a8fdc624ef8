/*
 * Maps recipe and uploader names to the form used on the servers: umlauts and ß are spelt out and
 * dots and blanks are replaced. It also checks whether such a name can stand as one path segment.
 */
#include "sharing/SafeName.h"

#include "platform/Paths.h"

namespace sharing {

QString safeName(const QString& text) {
    static const std::pair<QString, QString> kReplacements[] = {
        {QStringLiteral("ü"), QStringLiteral("ue")}, {QStringLiteral("Ü"), QStringLiteral("Ue")},
        {QStringLiteral("ä"), QStringLiteral("ae")}, {QStringLiteral("Ä"), QStringLiteral("Ae")},
        {QStringLiteral("ö"), QStringLiteral("oe")}, {QStringLiteral("Ö"), QStringLiteral("Oe")},
        {QStringLiteral("ß"), QStringLiteral("ss")}, {QStringLiteral("."), QStringLiteral("_")},
        {QStringLiteral(" "), QStringLiteral("_")},
    };
    QString name = text;
    // The replacements apply in table order to the whole text, for example "Müsli Brot.v2" becomes
    // "Muesli_Brot_v2".
    for (const auto& [from, to] : kReplacements)
        name.replace(from, to);
    return name;
}

bool isOneSegment(const QString& name) { return paths::isSafeName(name); }

// '#' separates the ID from the recipe in list entries, so it is refused on top of the segment
// check.
bool isUploaderSegment(const QString& name) { return isOneSegment(name) && !name.contains(u'#'); }

} // namespace sharing
