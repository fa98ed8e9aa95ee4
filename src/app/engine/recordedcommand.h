#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tovana {

// One call seen by RecordingCommandRunner.
struct RecordedCommand {
    QString program;
    QStringList arguments;
    // Everything written to standard input (for a started program, also what
    // was written later).
    QByteArray standardInput;
    QString workingDirectory;
    // True for start() (a long-running program), false for run().
    bool started = false;
    // For start(): whether terminate() was called.
    bool terminated = false;

    // The program followed by its arguments.
    QStringList commandLine() const
    {
        QStringList all{program};
        all += arguments;
        return all;
    }
};

}
