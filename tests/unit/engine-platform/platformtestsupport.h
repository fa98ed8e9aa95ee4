/*
 * Helpers shared by the platform tests. They cover a log capture that records every Qt message, a
 * fake sudo check that accepts only one password, a password prompt driven by a coroutine script,
 * and readers for the golden JSONL data files. acceptOnlyPassword only adds a responder to the
 * recording runner, and ScriptedPrompt only fills in the prompt's two hooks. readCommandLines and
 * show turn golden files and recorded commands into text that can be compared.
 */
#pragma once

#include "engine/passwordprompt.h"
#include "engine/recordingcommandrunner.h"
#include "engine/sudopassworddialog.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QObject>
#include <QStringList>

#include <QCoroTask>

#include "support/testsupport.h"

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace platformtest {

// Collects every log line written while it lives, debug lines included.
class LogCapture {
public:
    // The line store is static and shared by every capture, so older lines are cleared first.
    // Every tovana.* category is then enabled so debug lines reach the handler, and the handler
    // that was installed before is kept so it can be restored.
    LogCapture()
    {
        lines().clear();
        QLoggingCategory::setFilterRules(QStringLiteral("tovana.*=true"));
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    // Only the handler is restored. The captured lines and the filter rules stay as they are.
    ~LogCapture() { qInstallMessageHandler(m_previous); }

    // A function-local static, so there is one store per process. A capture made while another is
    // alive wipes the lines the first one collected.
    static std::vector<QString> &lines()
    {
        static std::vector<QString> all;
        return all;
    }
    bool contains(const QString &needle) const
    {
        for (const QString &line : lines()) {
            if (line.contains(needle))
                return true;
        }
        return false;
    }

private:
    // Appends every message whatever its type or context. It does not pass messages on to the
    // previous handler.
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message) { lines().push_back(message); }
    QtMessageHandler m_previous = nullptr;
};

// The password check: sudo by its full path, ignoring any cached timestamp.
inline QStringList sudoCheckLine()
{
    return {QStringLiteral("/usr/bin/sudo"), QStringLiteral("-k"), QStringLiteral("-S"), QStringLiteral("-v")};
}
inline bool isSudoCheck(const tovana::RecordedCommand &command)
{
    return command.commandLine() == sudoCheckLine();
}

// `/usr/bin/sudo -k -S -v` passes only for this password.
inline void acceptOnlyPassword(tovana::RecordingCommandRunner &runner, const QString &password)
{
    // Answers only the exact check line and returns nullopt for anything else, so other commands
    // fall through. The password must arrive on standard input followed by a newline: for "abc",
    // standard input must be "abc\n" to get exit 0. Any other input gets exit 1 with sudo's retry
    // message on standard error.
    runner.addResponder([password](const tovana::RecordedCommand &command) -> std::optional<tovana::CommandResult> {
        if (isSudoCheck(command))
            return tovana::CommandResult::exited(command.standardInput == password.toUtf8() + '\n' ? 0 : 1, {},
                                                 "Sorry, try again.\n");
        return std::nullopt;
    });
}

// The dialog as a user would drive it: the script types and presses buttons.
class ScriptedPrompt : public tovana::PasswordPrompt {
public:
    using Script = std::function<QCoro::Task<void>(tovana::SudoPasswordDialog &)>;

    bool canShow() const override { return showable; }
    // Counts the call, records the accepted flag from the dialog's finished signal, and runs the
    // script if one is set. If the script ends without the dialog finishing, value_or gives false,
    // the same as a cancel.
    QCoro::Task<bool> ask(tovana::SudoPasswordDialog &dialog) override
    {
        ++asks;
        std::optional<bool> answer;
        QObject::connect(&dialog, &tovana::SudoPasswordDialog::finished, [&answer](bool accepted) { answer = accepted; });
        if (script)
            co_await script(dialog);
        co_return answer.value_or(false);
    }

    // showable is what canShow reports, asks counts calls to ask, and an empty script leaves the
    // dialog untouched.
    bool showable = true;
    int asks = 0;
    Script script;
};

inline QString dataPath(const QString &name)
{
    // Built from the source directory, so data files are read from the source tree rather than
    // from the build directory.
    return testsupport::sourceDir() + QStringLiteral("/tests/data/engine-platform/") + name;
}

inline QByteArray readData(const QString &name)
{
    QFile file(dataPath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A file of JSON arrays of strings, one a line.
inline std::vector<QStringList> readCommandLines(const QByteArray &text)
{
    std::vector<QStringList> lines;
    // Lines that are blank after trimming are skipped. A line that is not valid JSON gives an
    // empty list, and a non-string element becomes an empty string.
    for (const QByteArray &line : text.split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        QStringList words;
        for (const auto &value : QJsonDocument::fromJson(line).array())
            words << value.toString();
        lines.push_back(words);
    }
    return lines;
}

inline QString show(const std::vector<QStringList> &lines)
{
    QString text;
    for (const auto &line : lines)
        text += QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(line)).toJson(QJsonDocument::Compact)) + '\n';
    return text;
}

}
