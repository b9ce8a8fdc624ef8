/*
 * Starts programs through one replaceable starter, by default a detached start; run instead waits
 * for the program and keeps its standard output. install swaps the starter that current and
 * powerOff use, and nullptr brings the detached one back.
 */
#include "platform/ProgramStarter.h"

#include <QProcess>

namespace {
class DetachedStarter final : public ProgramStarter {
public:
    bool start(const QString& program, const QStringList& arguments) override {
        return QProcess::startDetached(program, arguments);
    }
};

DetachedStarter gDetached;
ProgramStarter* gStarter = &gDetached;
} // namespace

bool ProgramStarter::run(const QString& program, const QStringList& arguments, QByteArray& output) {
    QProcess process;
    process.start(program, arguments);
    // After 60 seconds the process is killed and the call fails, with output left untouched.
    if (!process.waitForFinished(60000)) {
        process.kill();
        return false;
    }
    output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

ProgramStarter& ProgramStarter::current() { return *gStarter; }

void ProgramStarter::install(ProgramStarter* starter) { gStarter = starter ? starter : &gDetached; }

bool ProgramStarter::powerOff() {
    return current().start(QStringLiteral("systemctl"), {QStringLiteral("poweroff")});
}
