#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace tovana {

// An argument list built without a braced initializer (braced lists inside
// co_await expressions trip GCC 12).
template <typename... Parts>
QStringList argumentList(const Parts &...parts)
{
    QStringList list;
    (list.append(QString(parts)), ...);
    return list;
}

// One external program to run: never a shell string, always the program and
// its argument list. Secrets travel only in `standardInput`.
struct CommandRequest {
    QString program;
    QStringList arguments;
    // Written to the program's standard input. For run() the input is closed
    // afterwards; for start() it stays open.
    QByteArray standardInput;
    // Empty: the caller's working directory.
    QString workingDirectory;
    // run() only: the program is killed after this long. Nothing: the
    // PlatformTimings command timeout.
    std::optional<std::chrono::milliseconds> timeout;

    static CommandRequest make(QString program, QStringList arguments, QByteArray standardInput = {},
                               QString workingDirectory = {})
    {
        CommandRequest request;
        request.program = std::move(program);
        request.arguments = std::move(arguments);
        request.standardInput = std::move(standardInput);
        request.workingDirectory = std::move(workingDirectory);
        return request;
    }
};

// What a finished program left behind.
struct CommandResult {
    // False when the program could not be started at all.
    bool started = false;
    // True when it was killed for running past its timeout.
    bool timedOut = false;
    // The exit code; -1 when it did not start, crashed or was killed.
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;
    // Why it did not start or did not finish; empty otherwise.
    QString errorText;

    bool succeeded() const { return started && !timedOut && exitCode == 0; }

    static CommandResult exited(int code, QByteArray out = {}, QByteArray err = {})
    {
        CommandResult r;
        r.started = true;
        r.exitCode = code;
        r.standardOutput = std::move(out);
        r.standardError = std::move(err);
        return r;
    }
    static CommandResult notStarted(QString why)
    {
        CommandResult r;
        r.errorText = std::move(why);
        return r;
    }
};

}
