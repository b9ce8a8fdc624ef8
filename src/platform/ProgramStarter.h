#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// Starts other programs and system commands; tests install a recorder and nothing runs.
class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    // Starts the program detached; false when it could not be started.
    virtual bool start(const QString& program, const QStringList& arguments) = 0;
    // Runs the program to its end (at most a minute) and keeps what it printed; false when it could
    // not run or did not end well.
    virtual bool run(const QString& program, const QStringList& arguments, QByteArray& output);

    static ProgramStarter& current();
    // Not owned; nullptr restores the real starter.
    static void install(ProgramStarter* starter);

    // Switches the computer off at once.
    static bool powerOff();
};
