// "Grenzwerte.log" as the report reads it: every line with content is a change or counted as
// unreadable, and every change read is written back to a line that reads as the same change.
#include "FuzzSupport.h"
#include "sensors/LimitTrace.h"

#include <QStringList>
#include <ctime>

using namespace fuzzsupport;

namespace {
// A written line holds no control characters.
QString cleaned(QString text) {
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control)
            c = u' ';
    return text.trimmed();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The hour that comes twice exists only with summer time.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes = bytesOf(data, size);
    const sensors::LimitTrace trace = sensors::readLimitTrace(bytes);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    qsizetype lines = 0;
    for (const QByteArray& line : bytes.split('\n'))
        lines += !QString::fromUtf8(line).trimmed().isEmpty();
    require(trace.changes.size() + trace.unreadable.size() == lines, "a line neither read nor counted");

    for (const sensors::LimitChange& change : trace.changes) {
        require(change.when.isValid() && !change.device.isEmpty(), "a change without time or device");
        const QString line = sensors::traceLine(change);
        require(!line.contains(u'\n') && line.split(u'#').size() == 7, "a written line of another form");
        const std::optional<sensors::LimitChange> again = sensors::parseTraceLine(line);
        require(again.has_value(), "a written line that does not read");
        require(again->when.toSecsSinceEpoch() == change.when.toSecsSinceEpoch(), "a time that moved");
        require(cleaned(again->device) == cleaned(change.device), "a device that changed");
    }
    for (const sensors::UnreadableTraceLine& line : trace.unreadable)
        require(!line.device.contains(u'#'), "a device name with a field separator");
    return 0;
}
