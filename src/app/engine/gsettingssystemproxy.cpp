/*
 * Turns the system proxy on and off by running gsettings through the shared command runner.
 * applySettings writes the host and port of each of the three sub-schemas, then the mode.
 * clearSettings writes only the mode. Every write goes through gsettingsSet, which turns a failed
 * command into a readable message and either throws it or logs it.
 */
#include "engine/gsettingssystemproxy.h"

#include "engine/platformerror.h"
#include "engine/platformlog.h"

#include <QCoreApplication>

namespace tovana {

namespace {
const QString kProgram = QStringLiteral("gsettings");
const QString kSchema = QStringLiteral("org.gnome.system.proxy");
}

QString GSettingsSystemProxy::quoted(const QString &text)
{
    QString escaped = text;
    // Backslashes are escaped first, so the backslashes added for quotes are not doubled again.
    // Example: it's becomes 'it\'s'.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

QCoro::Task<bool> GSettingsSystemProxy::gsettingsSet(QString schema, QString key, QString value, bool throwOnFailure)
{
    const CommandResult result
        = co_await runner().run(CommandRequest::make(kProgram, argumentList(QStringLiteral("set"), schema, key, value)));
    if (result.succeeded())
        co_return true;
    QString why;
    // Three kinds of failure: the program never ran, it ran past its time limit, or it exited with
    // an error, whose trimmed stderr is quoted.
    if (!result.started)
        why = QCoreApplication::translate("Tovana", "gsettings could not be started: ") + result.errorText;
    else if (result.timedOut)
        why = QCoreApplication::translate("Tovana", "gsettings did not answer: ") + result.errorText;
    else
        why = QCoreApplication::translate("Tovana", "gsettings set %1 %2 failed (%3): %4")
                  .arg(schema, key)
                  .arg(result.exitCode)
                  .arg(QString::fromUtf8(result.standardError).trimmed());
    // applySettings passes true, so its first failed write ends the apply before the mode is set.
    if (throwOnFailure)
        throw PlatformError(why.toStdString());
    qCDebug(lcPlatform).noquote() << why;
    co_return false;
}

QCoro::Task<void> GSettingsSystemProxy::applySettings(Endpoint http, Endpoint socks)
{
    const QString suffixes[] = {QStringLiteral(".http"), QStringLiteral(".https"), QStringLiteral(".socks")};
    for (const QString &suffix : suffixes) {
        // https takes the http endpoint; only the socks sub-schema gets the SOCKS endpoint.
        const Endpoint &endpoint = suffix == QLatin1String(".socks") ? socks : http;
        co_await gsettingsSet(kSchema + suffix, QStringLiteral("host"), quoted(endpoint.host), true);
        co_await gsettingsSet(kSchema + suffix, QStringLiteral("port"), QString::number(endpoint.port), true);
    }
    // The mode last, so that the proxy only switches on once fully described.
    co_await gsettingsSet(kSchema, QStringLiteral("mode"), quoted(QStringLiteral("manual")), true);
}

QCoro::Task<bool> GSettingsSystemProxy::clearSettings()
{
    // Not thrown: a failed clear is logged and comes back as false.
    const bool cleared = co_await gsettingsSet(kSchema, QStringLiteral("mode"), quoted(QStringLiteral("none")), false);
    co_return cleared;
}

}
