// LogsFixture, the QML tests' hold on the process's log ring: lines of every
// level, a captured run holding known secrets (masked as every line is), and
// the clipboard.
#include "fixtures.h"

#include "frame/logring.h"
#include "storage/cacheutil.h"
#include "storage/keys.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QtQml/qqml.h>

namespace {

// The values written into addCapturedRun's lines; secrets() hands QML this same list, so a test
// compares against exactly what was written.
const QStringList kSecrets{
    QStringLiteral("TOKEN-q7Zr-secret-value"),
    QStringLiteral("6f1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"),
    QStringLiteral("trojan-pw-Xy81"),
    QStringLiteral("SUBPATH-w9Kx-secret"),
    QStringLiteral("0123456789abcdef0123456789abcdef"),
};

// Each call acts on the process-wide LogRing instance and the application clipboard, so lines and
// clipboard text carry over from one test to the next until reset() runs.
class LogsFixture : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE void reset()
    {
        tovana::LogRing::instance().clear();
        // The clipboard pointer is checked before use here and in the other clipboard methods;
        // without one, clearing is skipped and clipboardText() answers empty text.
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->clear();
    }

    Q_INVOKABLE void clearClipboard()
    {
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->clear();
    }

    // level: "info", "warning" or "error".
    Q_INVOKABLE void add(const QString &level, const QString &text)
    {
        // The match is case-sensitive, and any other text (including "info" or "Error") falls
        // through to QtDebugMsg.
        const QtMsgType type = level == QLatin1String("error") ? QtCriticalMsg
            : level == QLatin1String("warning")                ? QtWarningMsg
                                                               : QtDebugMsg;
        // Lines added here and by addMany carry the category "tovana.engine"; captured runs use
        // "tovana.account".
        tovana::LogRing::instance().append(type, "tovana.engine", text);
    }

    Q_INVOKABLE void addMany(int count, const QString &prefix)
    {
        // Numbered from 1, so addMany(3, "row ") appends "row 1", "row 2" and "row 3"; a count of
        // zero or less appends nothing.
        for (int i = 1; i <= count; ++i)
            tovana::LogRing::instance().append(QtDebugMsg, "tovana.engine", prefix + QString::number(i));
    }

    // The lines of a run in which the secrets were written (they enter masked).
    Q_INVOKABLE void addCapturedRun()
    {
        // kSecrets[0] and kSecrets[1] each appear in two lines, so one secret can be checked in
        // more than one place.
        const QStringList lines{
            QStringLiteral("Data getSubs: {\"data\":{\"token\":\"%1\",\"u\":5}}").arg(kSecrets[0]),
            QStringLiteral("GetURL Error: timeout for https://panel.example.vn/api/v1/client/subscribe?token=%1").arg(kSecrets[3]),
            QStringLiteral("Error Parse CFG: bad port, vless://%1@bad host:x#broken").arg(kSecrets[1]),
            QStringLiteral("Log Desktop: StartCore failed: {\"password\":\"%1\",\"id\":\"%2\"}").arg(kSecrets[2], kSecrets[1]),
            QStringLiteral("X-Hwid header error: %1 %2").arg(kSecrets[4], kSecrets[0]),
            QStringLiteral("Log Desktop: xray-core started"),
            QStringLiteral("Log Desktop: VPN stopped"),
        };
        // Signed in: the session token is in the store while the lines are written.
        const QString key = QString::fromLatin1(tovana::Keys::AUTH_DATA);
        // The earlier value, or empty text when none was set, is written back once all lines are
        // appended.
        const QString before = tovana::CacheUtil::getString(key).value_or(QString());
        tovana::CacheUtil::setString(key, kSecrets[0]);
        for (const QString &line : lines)
            tovana::LogRing::instance().append(QtDebugMsg, "tovana.account", line);
        tovana::CacheUtil::setString(key, before);
    }

    Q_INVOKABLE QStringList secrets() const { return kSecrets; }

    Q_INVOKABLE QString clipboardText() const
    {
        QClipboard *clipboard = QGuiApplication::clipboard();
        return clipboard ? clipboard->text() : QString();
    }
};

}

void registerLogsFixtures()
{
    // The engine calls this factory and owns the LogsFixture it returns.
    qmlRegisterSingletonType<LogsFixture>("Tovana", 1, 0, "LogsFixture",
                                          [](QQmlEngine *, QJSEngine *) -> QObject * { return new LogsFixture; });
}

#include "fixtures_logs.moc"
