/*
 * Turns version texts of the form "Version: major.minor.build.revision" into one comparable number
 * and decides whether an offered version is newer than the running one. The running program's own
 * text is built in the same format, so both sides of a comparison are read the same way.
 */
#include "update/Version.h"

#include "platform/Numbers.h"

namespace update {

namespace {
const QString kPrefix = QStringLiteral("Version: ");
}

QString runningVersionText() {
    // The leading "Version: " matches `kPrefix`, so this text is read by `versionNumber` like an
    // offered one.
    return QString::asprintf("Version: %d.%d.%d.%d\n", MEHLORA_VERSION_MAJOR, MEHLORA_VERSION_MINOR,
                             MEHLORA_VERSION_PATCH, MEHLORA_VERSION_TWEAK);
}

qint64 versionNumber(const QString& text) {
    // The major part starts just after "Version: "; the dots are counted in the whole text.
    const QStringView view(text);
    // Each dot is searched for after the previous one; once a dot is missing, the later positions
    // stay -1 and their parts count as 0.
    const qsizetype first = text.indexOf(u'.');
    const qsizetype second = first < 0 ? -1 : text.indexOf(u'.', first + 1);
    const qsizetype third = second < 0 ? -1 : text.indexOf(u'.', second + 1);
    const auto part = [&](qsizetype from, qsizetype to) -> qint64 {
        // A part with no start, or one past the end of the text, contributes 0 instead of being
        // read.
        if (from < 0 || from > text.size())
            return 0;
        return numbers::readWhole(to < 0 ? view.mid(from) : view.mid(from, to - from));
    };
    const qsizetype majorStart = qMin<qsizetype>(kPrefix.size(), text.size());
    return part(majorStart, first) * 1000000 + part(first < 0 ? -1 : first + 1, second) * 10000 +
           part(second < 0 ? -1 : second + 1, third) * 100 + part(third < 0 ? -1 : third + 1, -1);
}

bool isNewer(const QString& offered, const QString& running) {
    // Only the offered text must carry the prefix; a host answer without it never counts as newer,
    // whatever its digits.
    return offered.startsWith(kPrefix) && versionNumber(offered) > versionNumber(running);
}

} // namespace update
