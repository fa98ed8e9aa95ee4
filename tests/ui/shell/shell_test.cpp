// Starts the real program, as a user would, on the offscreen platform.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ProgramRun {
    int exitCode = -1;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    bool finished = false;
    QString output;   // standard output and error, merged
};

QString programPath()
{
    // The build's bin/ folder; the tests are built into it as well.
    const QString binaryDir = qEnvironmentVariable("TOVANA_BINARY_DIR");
    if (!binaryDir.isEmpty())
        return QDir(binaryDir).filePath(QStringLiteral("bin/Tovana"));
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Tovana"));
}

// Runs Tovana with a private home, no session bus and the window closed
// after `closeAfterMs`.
ProgramRun runProgram(const QTemporaryDir &home, int closeAfterMs, const QStringList &extraEnv = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The runtime folder too: it holds the single-instance lock, which a
    // Tovana already running for this user must not share with the test.
    for (const char *name :
         {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString dir = home.filePath(QString::fromLatin1(name));
        QDir().mkpath(dir);
        env.insert(QString::fromLatin1(name), name == std::string("HOME") ? home.path() : dir);
    }
    QFile::setPermissions(home.filePath(QStringLiteral("XDG_RUNTIME_DIR")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + home.filePath("no-bus"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tovana.frame.debug=true"));
    env.remove(QStringLiteral("QT_QUICK_CONTROLS_STYLE"));
    for (const QString &entry : extraEnv)
        env.insert(entry.section('=', 0, 0), entry.section('=', 1));

    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(programPath(), {QStringLiteral("--close-after-ms"), QString::number(closeAfterMs)});
    ProgramRun run;
    if (!process.waitForStarted(10000))
        return run;
    run.finished = process.waitForFinished(120000);
    if (!run.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    run.exitCode = process.exitCode();
    run.exitStatus = process.exitStatus();
    run.output = QString::fromUtf8(process.readAll());
    return run;
}

QStringList suspiciousLines(const QString &output)
{
    static const QRegularExpression pattern(QStringLiteral("qml|warning"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList lines;
    for (const QString &line : output.split('\n')) {
        if (pattern.match(line).hasMatch())
            lines << line;
    }
    return lines;
}

TEST(ShellTest, ProgramIsBuilt)
{
    EXPECT_TRUE(QFileInfo(programPath()).isExecutable()) << programPath().toStdString();
}

TEST(ShellTest, ShowsTheStartRouteWithoutWarningsAndQuitsWhenTheWindowCloses)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Eight seconds: the start screen, its pause and the language choice settle.
    const ProgramRun run = runProgram(home, 8000);

    ASSERT_TRUE(run.finished) << run.output.toStdString();
    EXPECT_EQ(run.exitStatus, QProcess::NormalExit) << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(suspiciousLines(run.output).isEmpty()) << suspiciousLines(run.output).join('\n').toStdString();
    // The start screen was shown, and after its pause a fresh installation
    // went on to the language choice.
    EXPECT_TRUE(run.output.contains(QStringLiteral("Navigator: push DefaultAuthPage"))) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("Navigator: replace LanguageSelectPage"))) << run.output.toStdString();
}

TEST(ShellTest, ClosingAtOnceEndsTheProgramCleanly)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const ProgramRun run = runProgram(home, 0);
    ASSERT_TRUE(run.finished) << run.output.toStdString();
    EXPECT_EQ(run.exitStatus, QProcess::NormalExit) << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    // The window went before the start screen's pause ended: no navigation.
    EXPECT_FALSE(run.output.contains(QStringLiteral("Navigator: replace"))) << run.output.toStdString();
}

}
