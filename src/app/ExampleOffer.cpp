/*
 * Looks for an example folder and an example tool installed relative to the executable's folder,
 * and offers them on a first start. offerExamples goes on only when both exist and the program's
 * data folder holds no entries at all. It then asks the user, runs the tool with the examples
 * folder and the data folder as arguments, and shows what the tool printed. A refusal or a failed
 * run returns false, and nothing is laid out.
 */
#include "app/ExampleOffer.h"

#include "platform/Paths.h"
#include "platform/ProgramStarter.h"
#include "platform/Prompter.h"

#include <QDir>
#include <QFileInfo>

namespace exampleoffer {
namespace {
// The relative part is joined and cleaned, so "/usr/bin" with "../lib/mehlora/mehlora-example"
// gives "/usr/lib/mehlora/mehlora-example". The path comes back only if it is a directory (folder
// true) or an executable file (folder false); otherwise it is empty.
QString besideExecutable(const QString& executableFolder, const QString& relative, bool folder) {
    const QFileInfo info(QDir::cleanPath(paths::join(executableFolder, relative)));
    return (folder ? info.isDir() : info.isExecutable()) ? info.filePath() : QString();
}
} // namespace

QString examplesFolder(const QString& executableFolder) {
    return besideExecutable(executableFolder, QStringLiteral("../share/mehlora/examples"), true);
}

QString exampleTool(const QString& executableFolder) {
    return besideExecutable(executableFolder, QStringLiteral("../lib/mehlora/mehlora-example"), false);
}

bool offerExamples(const QString& programFolder, const QString& executableFolder) {
    const QString examples = examplesFolder(executableFolder);
    const QString tool = exampleTool(executableFolder);
    // Hidden entries count too, so a data folder holding only dot files does not trigger the
    // offer.
    if (examples.isEmpty() || tool.isEmpty() ||
        !QDir(programFolder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        return false;
    Prompter& prompter = Prompter::current();
    if (!prompter.question(
            QStringLiteral("Mehlora startet zum ersten Mal.\r\nSoll ich die Beispiel-Bäckerei mit "
                           "den Arbeitsbereichen \"Backstube\" und \"Konditorei\" anlegen?\r\n"
                           "Nein: Sie beginnen mit einem leeren Rezeptbuch.")))
        return false;
    QByteArray output;
    if (!ProgramStarter::current().run(tool, {examples, programFolder}, output)) {
        prompter.message(QStringLiteral("Die Beispiel-Bäckerei konnte nicht angelegt werden."));
        return false;
    }
    // The tool says where it laid them out and the demo user's fresh password, needed for /EDIT.
    prompter.message(QString::fromUtf8(output).trimmed().replace(u'\n', QStringLiteral("\r\n")));
    return true;
}
} // namespace exampleoffer
