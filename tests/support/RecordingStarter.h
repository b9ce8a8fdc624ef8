/*
 * Records each start call as the program name and its arguments joined by single spaces and
 * reports success without launching anything; the constructor hands itself to
 * ProgramStarter::install and the destructor hands it nullptr.
 */
#pragma once
#include "platform/ProgramStarter.h"

#include <QStringList>

// Keeps every program start instead of running it.
class RecordingStarter : public ProgramStarter {
public:
    RecordingStarter() { ProgramStarter::install(this); }
    ~RecordingStarter() override { ProgramStarter::install(nullptr); }
    bool start(const QString& program, const QStringList& arguments) override {
        started.append(program + u' ' + arguments.join(u' '));
        return true;
    }
    QStringList started;
};
