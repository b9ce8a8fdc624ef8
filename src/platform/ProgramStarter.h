#pragma once
#include <QString>
#include <QStringList>

// Starts other programs and system commands; tests install a recorder and nothing runs.
class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    // Starts the program detached; false when it could not be started.
    virtual bool start(const QString& program, const QStringList& arguments) = 0;

    static ProgramStarter& current();
    // Not owned; nullptr restores the real starter.
    static void install(ProgramStarter* starter);

    // Switches the computer off at once.
    static bool powerOff();
};
