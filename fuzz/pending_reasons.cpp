// "Offene Gründe.txt" as the window reads and answers it, beside a history file of the same input:
// every question read is one that was kept, asking them all ends, removes every question it asked and
// no line that could not be read, and never adds or drops a history line.
#include "FuzzSupport.h"
#include "monitoring/PendingReasons.h"
#include "settings/SSaveIni.h"

using namespace fuzzsupport;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = bytesOf(data, size);
    const monitoring::PendingList list = monitoring::parsePendingReasons(bytes);
    // Every line that holds a byte, but for a line that is only a byte-order mark.
    qsizetype lines = 0;
    for (const QByteArray& line : bytes.split('\n'))
        lines += line.isEmpty() || line == "\xEF\xBB\xBF" ? 0 : 1;
    require(list.reasons.size() + list.unreadable == lines, "a line neither read nor counted");

    const QString folder = freshFolder();
    for (const monitoring::PendingReason& reason : list.reasons) {
        require(reason.at.isValid() && !reason.device.isEmpty(), "a question without device or time");
        require(monitoring::keepPendingReason(folder, reason), "a question that cannot be kept");
    }
    require(monitoring::readPendingReasons(folder).reasons == list.reasons, "a kept question reads otherwise");

    // The same bytes as the list and as every device's history: the answers go in, no line changes.
    writeFile(folder + monitoring::kPendingReasonsFile, bytes);
    QStringList histories;
    for (const monitoring::PendingReason& reason : list.reasons) {
        const QString path = folder + reason.device + QStringLiteral(".dat");
        if (!histories.contains(path)) {
            writeFile(path, bytes);
            histories.append(path);
        }
    }
    SSaveIni prefs(folder + QStringLiteral("Prefs.ini"));
    ScriptedAnswers answers;
    answers.entry = QString::fromUtf8(bytes.left(40));
    ScopedPrompter scope(answers);
    monitoring::askPendingReasons(folder, prefs, [] { return std::optional<QString>(QStringLiteral("Anna")); });
    const monitoring::PendingList left = monitoring::readPendingReasons(folder);
    require(left.reasons.isEmpty(), "a question left after all were answered");
    require(left.unreadable == list.unreadable, "an unreadable line lost or added");
    for (const QString& path : histories)
        require(readFile(path).count('\n') == bytes.count('\n'), "a history line added or lost");
    return 0;
}
