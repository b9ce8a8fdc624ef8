// Sensor messages into a temporary "Serverdaten": the input is NUL-separated pieces, the first the
// reason the operator types, the second the starting "Prefs.ini", the rest messages as they come
// off the wire. Every accepted reading must land as the last history line and read back unchanged
// from the saved preferences, and nothing may be written outside the data folder and "Prefs.ini".
#include "FuzzSupport.h"
#include "platform/Clock.h"
#include "sensors/Fields.h"
#include "sensors/SensorMessage.h"
#include "settings/PrefsKeys.h"
#include "settings/SSaveIni.h"

#include <QDirIterator>
#include <QStringDecoder>
#include <memory>

using namespace fuzzsupport;

namespace {
// Fails the run if the top folder holds anything but "Serverdaten" and "Prefs.ini", or if
// "Serverdaten" holds anything but plain files ending in ".dat"; hidden entries count too.
// `folder` must end in a separator, since names are appended to it directly.
void checkOnlyOwnFiles(const QString& folder) {
    QDir top(folder);
    for (const QFileInfo& info : top.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        require(info.fileName() == u"Serverdaten" || info.fileName() == u"Prefs.ini",
                "a file outside the data folder");
    QDir data(folder + QStringLiteral("Serverdaten"));
    for (const QFileInfo& info : data.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        require(info.isFile() && info.fileName().endsWith(u".dat"), "an odd entry in the data folder");
}

// One trailing newline is dropped first, so "a\nb\n" gives "b"; with no newline at all,
// lastIndexOf gives -1 and mid(0) returns the whole text.
QString lastLine(const QByteArray& bytes) {
    QByteArray trimmed = bytes;
    if (trimmed.endsWith('\n'))
        trimmed.chop(1);
    return QString::fromUtf8(trimmed.mid(trimmed.lastIndexOf('\n') + 1));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QList<QByteArray> pieces = bytesOf(data, size).split('\0');
    // Fewer than three pieces would hold no message; more than twelve are skipped, which caps a
    // run at ten messages.
    if (pieces.size() < 3 || pieces.size() > 12)
        return 0;
    const QString folder = freshFolder();
    ScriptedAnswers prompter;
    // Any question asked while messages are processed is answered from the scripted prompter,
    // whose entry is the first piece.
    prompter.install(&prompter);
    prompter.entry = QString::fromUtf8(pieces[0]);
    writeFile(folder + QStringLiteral("Prefs.ini"), pieces[1]);
    auto prefs = std::make_shared<SSaveIni>(folder + QStringLiteral("Prefs.ini"));
    prefs->load();
    auto firmware = std::make_shared<SSaveIni>(folder + QStringLiteral("UpdateController.ini"));
    // The firmware settings are fixed text, so only "Prefs.ini" and the messages vary between
    // runs.
    firmware->loadFromBytes("[Thermometer]\nVersion:=\"1.3\";\nURL:=\"http://x/f.bin\";\n");
    FixedClock clock(QDateTime(QDate(2024, 3, 7), QTime(4, 30)));
    // Installed before the readings are built, so every time they take comes from this fixed
    // clock.
    Clock::install(&clock);
    sensors::SensorReadings readings(
        folder + QStringLiteral("Serverdaten"), [&] { return prefs; }, [&] { return firmware; }, {});
    for (qsizetype i = 2; i < pieces.size(); ++i) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // A stateless decoder carries no state from one piece into the next; pieces that are not
        // valid UTF-8 are skipped.
        QString message = decoder(pieces[i]);
        if (decoder.hasError())
            continue;
        message = sensors::trimBlanks(message) + QStringLiteral("#192.168.0.31");
        // Taken before processing, because the device's field names both its last-reading key and
        // its history file.
        const QString device = sensors::field(message, 3);
        const QString reply = readings.processSensorMessage(message);
        // Checked after every message, whether it was accepted or not.
        checkOnlyOwnFiles(folder);
        // A non-empty reply counts as an accepted reading.
        if (!reply.isEmpty()) {
            const QString key = device + QStringLiteral(".dat-LAST");
            QString stored;
            require(prefs->getValue(prefs::kSectionDevices, key, stored), "no last reading stored");
            require(lastLine(readFile(readings.historyPath(device))) == stored,
                    "history line and last reading differ");
            // A fresh store read from disk shows whether the value written to "Prefs.ini" parses
            // back the same.
            SSaveIni reread(prefs->path());
            reread.load();
            QString readBack;
            reread.getValue(prefs::kSectionDevices, key, readBack);
            if (readBack != stored)
                std::fprintf(stderr, "key %s\nstored  %s\nread    %s\n", qPrintable(key), qPrintable(stored),
                             qPrintable(readBack));
            require(readBack == stored, "the saved last reading reads back differently");
        }
        // Seven hours per message moves later readings onto new days: from 04:30 on 7 March, the
        // fourth message comes at 01:30 on 8 March.
        clock.advanceSeconds(7 * 3600);
    }
    // Both are locals of this run, so they are uninstalled before they go out of scope.
    Clock::install(nullptr);
    prompter.install(nullptr);
    return 0;
}
