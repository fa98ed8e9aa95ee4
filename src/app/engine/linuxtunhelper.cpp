/*
 * Runs Linux TUN mode on top of MacosTunHelper. It checks that the device, the helper, ip and
 * privilege are present, either as root, through CAP_NET_ADMIN in the ambient set, or through a
 * sudo password. It finds the IPv4 default route, records the change with ModeRecovery before
 * touching anything, writes the helper's YAML, and starts the burrow helper, directly or under
 * sudo -S, waiting for its up line. Routes then follow in a fixed order: server host routes
 * through the physical gateway, the captured networks into the device, an IPv6 unreachable route,
 * resolvectl DNS, and the kill-switch block. m_gateway, m_device, m_lastVpsIps, m_addDnsRoutes,
 * m_blockArmed and m_tunProcess carry the state from startTun to followGateway and undo.
 */
#include "engine/linuxtunhelper.h"

#include "engine/moderecovery.h"
#include "engine/platformlog.h"
#include "engine/platformtimings.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

#include <QCoroTimer>

#include <unistd.h>

namespace tovana {

namespace {

// The bit of the hexadecimal capability masks in /proc/self/status that hasNetAdmin tests.
constexpr int kCapNetAdmin = 12;
// The helper's own words once its device is up: "burrow: NAME up, ...".
QByteArray upLine(const QString &name)
{
    // Matched against the helper's accumulated standard output. For a device named tun0 it looks
    // for "burrow: tun0 up".
    return "burrow: " + name.toUtf8() + " up";
}

QString lastLine(const QByteArray &text)
{
    // Empty lines are dropped, so trailing newlines do not hide the last message. Empty input
    // gives an empty string.
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last().trimmed();
}

}

// What the helper printed so far; shared with its output handlers, which may
// outlive a start that gave up.
struct LinuxTunHelper::HelperOutput {
    // Filled once from upLine(). Both output buffers stop growing at about 16 KiB, since a chunk
    // is appended only while the size is under the cap, so an up line printed after that is never
    // seen.
    QByteArray expected;
    QByteArray standardOutput;
    QByteArray standardError;
    // Set by the stdout handler and polled by awaitHelper.
    bool up = false;
};

LinuxTunHelper::LinuxTunHelper(std::shared_ptr<CommandRunner> runner, QObject *parent)
    : LinuxTunHelper(std::move(runner), LinuxEnvironment{}, parent)
{
}

// The base class gets a Linux environment that shares this one's temp directory and config writer
// and leaves its second field empty.
LinuxTunHelper::LinuxTunHelper(std::shared_ptr<CommandRunner> runner, LinuxEnvironment environment, QObject *parent)
    : MacosTunHelper(std::move(runner),
                     Environment{HostPlatform::Linux, QString(), environment.tempDirectory, environment.writeConfig},
                     parent)
    , m_linux(std::move(environment))
{
}

const QStringList &LinuxTunHelper::blockedNetworks()
{
    static const QStringList networks{QStringLiteral("0.0.0.0/1"), QStringLiteral("128.0.0.0/1")};
    return networks;
}

void LinuxTunHelper::restoreLastStart(QStringList vpsIps, QString gateway, bool addDnsRoutes)
{
    // After a restored start, the block is treated as armed, so the next undo, or a start without
    // the kill switch, also deletes the block routes the earlier run may have left.
    MacosTunHelper::restoreLastStart(std::move(vpsIps), std::move(gateway), addDnsRoutes);
    m_blockArmed = true;
}

QString LinuxTunHelper::helperProgram() const
{
    // Order: the injected path, then TOVANA_BURROW only when it is absolute (a relative value is
    // ignored), then burrow beside the executable.
    if (!m_linux.helperProgram.isEmpty())
        return m_linux.helperProgram;
    const QString fromEnvironment = qEnvironmentVariable("TOVANA_BURROW");
    if (!fromEnvironment.isEmpty() && QFileInfo(fromEnvironment).isAbsolute())
        return fromEnvironment;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/burrow");
}

QString LinuxTunHelper::ipProgram() const
{
    if (!m_linux.ipProgram.isEmpty())
        return m_linux.ipProgram;
    // The first executable candidate wins. When none exists, /usr/sbin/ip is returned anyway, and
    // unavailableReason reports it as missing.
    for (const QString &candidate : {QStringLiteral("/usr/sbin/ip"), QStringLiteral("/sbin/ip"), QStringLiteral("/usr/bin/ip")}) {
        if (QFileInfo(candidate).isExecutable())
            return candidate;
    }
    return QStringLiteral("/usr/sbin/ip");
}

QString LinuxTunHelper::resolvectlProgram() const
{
    // An injected value, even an empty one, wins. An empty result means the DNS steps in startTun
    // and undo are skipped.
    if (m_linux.resolvectlProgram)
        return *m_linux.resolvectlProgram;
    const QString standard = QStringLiteral("/usr/bin/resolvectl");
    // resolvectl is used only when systemd-resolved's runtime directory exists as well as the
    // binary.
    return QFileInfo(standard).isExecutable() && QFileInfo::exists(QStringLiteral("/run/systemd/resolve")) ? standard
                                                                                                         : QString();
}

bool LinuxTunHelper::privileged() const
{
    // An injected answer overrides the check of the process's own rights.
    return m_linux.privileged.value_or(processMayManageNetwork());
}

bool LinuxTunHelper::hasNetAdmin(const QByteArray &statusText, const char *field)
{
    // Only the first line that starts with the field name counts. For example,
    // "CapAmb:\t0000000000001000" parses as 0x1000, and shifting right by 12 gives 1, so the
    // answer is true. A missing field or bad hex gives false.
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : statusText.split('\n')) {
        if (!line.startsWith(prefix))
            continue;
        bool ok = false;
        const qulonglong mask = line.mid(prefix.size()).trimmed().toULongLong(&ok, 16);
        return ok && (mask >> kCapNetAdmin) & 1U;
    }
    return false;
}

bool LinuxTunHelper::processMayManageNetwork()
{
    // Root needs no capability check. Otherwise only the ambient capability set is read, from at
    // most 64 KiB of the status file.
    if (::geteuid() == 0)
        return true;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    return hasNetAdmin(status.read(64 * 1024), "CapAmb");
}

bool LinuxTunHelper::isInterfaceName(const QString &text)
{
    // 1 to 15 characters from letters, digits and _.:-, with "." and ".." refused. For example,
    // wlp2s0 passes and a 16-character name fails.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_.:-]{1,15}$"));
    return name.match(text).hasMatch() && text != QLatin1String(".") && text != QLatin1String("..");
}

std::optional<LinuxTunHelper::DefaultRoute> LinuxTunHelper::parseDefaultRoute(const QByteArray &ipOutput)
{
    for (const QByteArray &rawLine : ipOutput.split('\n')) {
        const QStringList words = QString::fromUtf8(rawLine).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.value(0) != QLatin1String("default"))
            continue;
        DefaultRoute route;
        // i + 1 < size keeps every keyword paired with the word after it. A trailing via or dev
        // with nothing after it is ignored.
        for (int i = 1; i + 1 < words.size(); ++i) {
            if (words[i] == QLatin1String("via"))
                route.gateway = words[i + 1];
            else if (words[i] == QLatin1String("dev"))
                route.device = words[i + 1];
        }
        // A default line whose values fail either check is passed over for the next one, and
        // nullopt comes back when none qualifies.
        if (isIpv4Address(route.gateway) && isInterfaceName(route.device))
            return route;
    }
    return std::nullopt;
}

QString LinuxTunHelper::unavailableReason() const
{
    // With assumeHelperPresent every check is skipped. Otherwise the checks run in order and the
    // first failing one gives the message.
    if (m_linux.assumeHelperPresent)
        return {};
    if (!QFile::exists(m_linux.tunDevice))
        return QCoreApplication::translate("Tovana", "Máy này không có %1 nên chế độ XrayTun không dùng được. Hãy chọn Proxy trong Cài đặt.")
            .arg(m_linux.tunDevice);
    if (!QFileInfo(helperProgram()).isExecutable())
        return QCoreApplication::translate("Tovana", "Không tìm thấy trình trợ giúp TUN (%1). Hãy cài lại ứng dụng hoặc chọn Proxy trong Cài đặt.")
            .arg(helperProgram());
    if (!QFileInfo(ipProgram()).isExecutable())
        return QCoreApplication::translate("Tovana", "Không tìm thấy lệnh ip (gói iproute2). Hãy cài nó hoặc chọn Proxy trong Cài đặt.");
    // Without privilege, sudo must be there to ask for the password.
    if (!privileged() && !QFileInfo(m_linux.sudoProgram).isExecutable())
        return QCoreApplication::translate("Tovana", "Chế độ XrayTun cần quyền quản trị: hãy chạy với quyền root hoặc cài sudo. "
                                                     "Hoặc chọn Proxy trong Cài đặt.");
    return {};
}

QCoro::Task<bool> LinuxTunHelper::obtainPrivilege()
{
    if (privileged())
        co_return true;
    const bool obtained = co_await _requestSudoPassword();
    // Requires both a successful prompt and a password actually held afterwards, since the sudo
    // runs rely on it.
    co_return obtained && heldPassword().has_value();
}

QCoro::Task<CommandResult> LinuxTunHelper::runPrivileged(QString program, QStringList arguments)
{
    // Without privilege, every command goes through the base class's sudo runner.
    if (!privileged())
        co_return co_await _runWithSudo(std::move(program), std::move(arguments));
    const CommandResult result = co_await m_runner->run(CommandRequest::make(program, arguments));
    const QString line = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
    if (result.succeeded()) {
        qCDebug(lcPlatform).noquote() << QStringLiteral("[net ok] ") + line;
    } else {
        // The log line joins the process's stderr with the runner's own error text, separated by a
        // space when both exist. The result goes back to the caller unchanged.
        QString error = QString::fromUtf8(result.standardError).trimmed();
        if (!result.errorText.isEmpty())
            error += (error.isEmpty() ? QString() : QStringLiteral(" ")) + result.errorText;
        qCDebug(lcPlatform).noquote() << QStringLiteral("[net error] ") + line + QStringLiteral(" -> ")
                + QString::number(result.exitCode) + QLatin1Char('\n') + error;
    }
    co_return result;
}

QCoro::Task<std::optional<LinuxTunHelper::DefaultRoute>> LinuxTunHelper::findDefaultRoute()
{
    // Reading the routing table needs no privilege.
    const CommandResult result = co_await m_runner->run(
        CommandRequest::make(ipProgram(), argumentList(QStringLiteral("-4"), QStringLiteral("route"), QStringLiteral("show"),
                                                       QStringLiteral("default"))));
    // A failed ip command counts as having no default route.
    if (!result.succeeded())
        co_return std::nullopt;
    co_return parseDefaultRoute(result.standardOutput);
}

QCoro::Task<bool> LinuxTunHelper::fail(QString reason)
{
    // Records the reason and returns false, so callers end with co_return co_await fail(...).
    qCDebug(lcPlatform).noquote() << QStringLiteral("TUN mode not started: ") + reason;
    m_lastFailure = std::move(reason);
    co_return false;
}

QCoro::Task<bool> LinuxTunHelper::awaitHelper(std::shared_ptr<HelperOutput> output)
{
    // Bounded: the helper says its device is up, ends, or runs out of time.
    const QDeadlineTimer deadline(PlatformTimings::current().interfaceDelay);
    // Polls every 50 ms until the up line appears, the helper stops running, or interfaceDelay
    // runs out.
    while (!output->up && m_tunProcess && m_tunProcess->isRunning() && !deadline.hasExpired())
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    // A helper that printed its up line and then ended still counts as failed.
    co_return output->up && m_tunProcess && m_tunProcess->isRunning();
}

QCoro::Task<bool> LinuxTunHelper::startTun(bool routeDnsOutside, QString socksUrl, QStringList bypassIps)
{
    // Cleared so that lastFailure reflects only this attempt.
    m_lastFailure.clear();
    if (const QString reason = unavailableReason(); !reason.isEmpty()) {
        m_lastFailure = reason;
        qCDebug(lcPlatform).noquote() << QStringLiteral("TUN mode not started: ") + reason;
        co_return false;
    }
    const QUrl url(socksUrl);
    if (!url.isValid() || !isIpv4Address(url.host()) || url.port(0) <= 0)
        co_return co_await fail(QCoreApplication::translate("Tovana", "the SOCKS address is not an IPv4 address with a port"));
    // A server on this machine would see its own outgoing traffic captured
    // by the tunnel and sent back to itself, without end.
    for (const QString &address : std::as_const(bypassIps)) {
        // Each address is trimmed before the loopback test and before it is quoted in the message.
        if (QHostAddress(address.trimmed()).isLoopback())
            co_return co_await fail(QCoreApplication::translate("Tovana", "the server %1 is on this machine; TUN mode would send "
                                                                          "its own traffic back into the tunnel (use Proxy mode)")
                                        .arg(address.trimmed()));
    }
    const bool obtained = co_await obtainPrivilege();
    if (!obtained)
        co_return co_await fail(QCoreApplication::translate("Tovana", "no administrator password"));
    const std::optional<DefaultRoute> route = co_await findDefaultRoute();
    if (!route)
        co_return co_await fail(QCoreApplication::translate("Tovana", "no IPv4 default gateway; connect to a network first"));
    // Stored before anything changes, so followGateway and undo know the routes this start puts
    // in.
    m_addDnsRoutes = routeDnsOutside;
    m_gateway = route->gateway;
    m_device = route->device;

    // The record goes first: a crash from here on is undone at the next start.
    const bool recorded = co_await ModeRecovery::noteTunStarted(bypassIps, route->gateway, routeDnsOutside);
    // noteTunStopped clears whatever part of the record may have been written.
    if (!recorded) {
        co_await ModeRecovery::noteTunStopped();
        co_return co_await fail(QCoreApplication::translate("Tovana", "the record of the change could not be saved"));
    }

    const QString name = QString::fromLatin1(kLinuxInterfaceName);
    const QByteArray yaml = tunConfigYaml(name, url.host(), url.port(), kLinuxMtu);
    QString writeError;
    // writeError is filled only by the base class's writer; an injected writer leaves it empty.
    const bool written = m_linux.writeConfig ? m_linux.writeConfig(configFilePath(), yaml) : writeConfigFile(yaml, &writeError);
    if (!written) {
        co_await ModeRecovery::noteTunStopped();
        co_return co_await fail(QCoreApplication::translate("Tovana", "cannot write the helper's configuration: ") + writeError);
    }

    // The helper: directly, or under sudo with the password on its input.
    // Its input stays open for as long as this process runs: however this
    // process ends, the helper sees the end of its input and ends too, and
    // its device with it.
    auto output = std::make_shared<HelperOutput>();
    output->expected = upLine(name);
    const QString untilInputEnds = QStringLiteral("--until-input-ends");
    // sudo -S reads the password, plus a newline, from standard input. The input stays open
    // afterwards, as described above.
    CommandRequest request = privileged()
        ? CommandRequest::make(helperProgram(), argumentList(untilInputEnds, configFilePath()))
        : CommandRequest::make(m_linux.sudoProgram,
                               argumentList(QStringLiteral("-S"), helperProgram(), untilInputEnds, configFilePath()),
                               heldPassword().value_or(QString()).toUtf8() + '\n');
    // A helper left from an earlier start is ended before a new one takes its place.
    if (m_tunProcess)
        m_tunProcess->terminate();
    m_tunProcess = m_runner->start(
        std::move(request),
        [output](const QByteArray &chunk) {
            qCDebug(lcPlatform).noquote() << QStringLiteral("[burrow] ") + QString::fromUtf8(chunk).trimmed();
            if (output->standardOutput.size() < 16 * 1024)
                output->standardOutput += chunk;
            if (output->standardOutput.contains(output->expected))
                output->up = true;
        },
        [output](const QByteArray &chunk) {
            qCDebug(lcPlatform).noquote() << QStringLiteral("[burrow:ERR] ") + QString::fromUtf8(chunk).trimmed();
            if (output->standardError.size() < 16 * 1024)
                output->standardError += chunk;
        });
    // When awaitHelperUp is off, the routes go in without waiting for the helper.
    if (m_linux.awaitHelperUp) {
        const bool up = co_await awaitHelper(output);
        if (!up) {
            // The helper's last stderr line is the best explanation. Without one, the message says
            // whether it is still running (timed out) or has ended.
            QString said = lastLine(output->standardError);
            if (said.isEmpty())
                said = m_tunProcess && m_tunProcess->isRunning()
                    ? QCoreApplication::translate("Tovana", "it did not come up in time")
                    : QCoreApplication::translate("Tovana", "it ended without a word");
            // Nothing was routed yet: the helper goes, and with it the device.
            if (m_tunProcess) {
                m_tunProcess->terminate();
                m_tunProcess.reset();
            }
            // Everything this start set up is taken back, including the recovery record, so
            // nothing is left for the next start to undo.
            removeConfigDirectory();
            m_gateway.reset();
            co_await ModeRecovery::noteTunStopped();
            co_return co_await fail(QCoreApplication::translate("Tovana", "the TUN helper failed: ") + said);
        }
    }

    m_lastVpsIps = bypassIps;
    const QString ip = ipProgram();
    // The server and, when asked, DNS host routes go through the physical gateway before the
    // captured networks point into the device, so the core's own traffic to its servers never
    // enters the tunnel. replace adds a route or overwrites an existing one with the same
    // destination.
    for (const QString &address : hostRouteTargets(bypassIps, routeDnsOutside)) {
        co_await runPrivileged(ip, argumentList(QStringLiteral("-4"), QStringLiteral("route"), QStringLiteral("replace"),
                                                address + QStringLiteral("/32"), QStringLiteral("via"), route->gateway,
                                                QStringLiteral("dev"), route->device));
    }
    for (const QString &network : capturedNetworks()) {
        co_await runPrivileged(ip, argumentList(QStringLiteral("-4"), QStringLiteral("route"), QStringLiteral("replace"),
                                                network, QStringLiteral("dev"), name));
    }
    // Traffic to kBlockedIpv6 is refused by the kernel while the tunnel is up.
    co_await runPrivileged(ip, argumentList(QStringLiteral("-6"), QStringLiteral("route"), QStringLiteral("replace"),
                                            QStringLiteral("unreachable"), QString::fromLatin1(kBlockedIpv6)));
    // Names through the tunnel: systemd-resolved asks public resolvers over
    // the device for every domain (when the configuration keeps DNS outside,
    // those resolvers were routed outside above, so this is left alone).
    const QString resolvectl = resolvectlProgram();
    if (!resolvectl.isEmpty() && !routeDnsOutside) {
        // resolvectl dns tun gets the public resolvers, the routing domain ~. sends every domain
        // to them, and default-route makes the link the default for lookups.
        QStringList resolvers = argumentList(QStringLiteral("dns"), name);
        resolvers += publicDnsServers();
        co_await runPrivileged(resolvectl, resolvers);
        co_await runPrivileged(resolvectl, argumentList(QStringLiteral("domain"), name, QStringLiteral("~.")));
        co_await runPrivileged(resolvectl, argumentList(QStringLiteral("default-route"), name, QStringLiteral("true")));
    }
    // The block routes carry kBlockMetric, and liftBlock deletes them by that same metric.
    if (m_killSwitch) {
        for (const QString &network : blockedNetworks())
            co_await runPrivileged(ip, argumentList(QStringLiteral("-4"), QStringLiteral("route"), QStringLiteral("replace"),
                                                    QStringLiteral("unreachable"), network, QStringLiteral("metric"),
                                                    QString::number(kBlockMetric)));
        m_blockArmed = true;
    } else if (m_blockArmed) {
        // A block kept from a connection that dropped: this start replaces it.
        co_await liftBlock();
    }
    co_return true;
}

QCoro::Task<bool> LinuxTunHelper::followGateway()
{
    // Returns false when no helper is running or startTun never set a gateway, and nothing
    // changes.
    if (!m_tunProcess || !m_tunProcess->isRunning() || !m_gateway)
        co_return false;
    const std::optional<DefaultRoute> route = co_await findDefaultRoute();
    // m_tunProcess and m_gateway are checked again because undo may have cleared them during the
    // await. Returns false when both the gateway and the device are unchanged.
    if (!route || !m_tunProcess || !m_gateway || (route->gateway == *m_gateway && route->device == m_device))
        co_return false;
    // The new gateway is recorded before any route moves, so a crash in between is undone against
    // the new gateway.
    if (!co_await ModeRecovery::noteTunStarted(m_lastVpsIps, route->gateway, m_addDnsRoutes)) {
        qCDebug(lcPlatform).noquote() << "The routes stay on the former gateway: the record of the change could not be saved";
        co_return false;
    }
    qCDebug(lcPlatform).noquote() << QStringLiteral("The servers' routes move to %1 on %2").arg(route->gateway, route->device);
    m_gateway = route->gateway;
    m_device = route->device;
    // replace rewrites each existing /32 entry to the new gateway, so the old gateway's routes
    // need no separate delete.
    for (const QString &address : hostRouteTargets(m_lastVpsIps, m_addDnsRoutes)) {
        co_await runPrivileged(ipProgram(), argumentList(QStringLiteral("-4"), QStringLiteral("route"), QStringLiteral("replace"),
                                                         address + QStringLiteral("/32"), QStringLiteral("via"), route->gateway,
                                                         QStringLiteral("dev"), route->device));
    }
    co_return true;
}

QCoro::Task<void> LinuxTunHelper::liftBlock()
{
    // The delete names the same metric as the add, so it matches exactly the block entries
    // startTun created.
    for (const QString &network : blockedNetworks())
        co_await runPrivileged(ipProgram(), argumentList(QStringLiteral("-4"), QStringLiteral("route"), QStringLiteral("del"),
                                                         QStringLiteral("unreachable"), network, QStringLiteral("metric"),
                                                         QString::number(kBlockMetric)));
    // Cleared even if a delete failed, because the results of runPrivileged are not checked.
    m_blockArmed = false;
}

QCoro::Task<void> LinuxTunHelper::stopTun(QStringList bypassIps)
{
    const bool obtained = co_await obtainPrivilege();
    // Nothing is undone and the recovery record is kept, so a later start can undo the change.
    if (!obtained) {
        qCDebug(lcPlatform).noquote() << "TUN mode not undone: no administrator password";
        co_return;
    }
    // With an empty list, the addresses from the last start are used.
    co_await undo(bypassIps.isEmpty() ? m_lastVpsIps : bypassIps);
    co_await ModeRecovery::noteTunStopped();
}

QCoro::Task<void> LinuxTunHelper::undo(QStringList addresses)
{
    const QString ip = ipProgram();
    const QString name = QString::fromLatin1(kLinuxInterfaceName);
    // Traffic leaves the device first; the helper then ends and takes the
    // device (and whatever still routes into it) with it. A device already
    // gone took its routes along.
    const CommandResult device = co_await m_runner->run(
        CommandRequest::make(ip, argumentList(QStringLiteral("link"), QStringLiteral("show"), QStringLiteral("dev"), name)));
    if (device.succeeded()) {
        const QString resolvectl = resolvectlProgram();
        if (!resolvectl.isEmpty())
            co_await runPrivileged(resolvectl, argumentList(QStringLiteral("revert"), name));
        for (const QString &network : capturedNetworks())
            co_await runPrivileged(ip, argumentList(QStringLiteral("-4"), QStringLiteral("route"), QStringLiteral("del"),
                                                    network, QStringLiteral("dev"), name));
    }
    if (m_tunProcess) {
        m_tunProcess->terminate();
        m_tunProcess.reset();
    }
    // The host routes are deleted only when a valid IPv4 gateway is known, because the delete
    // names it.
    const QString gateway = m_gateway.value_or(QString());
    if (isIpv4Address(gateway)) {
        for (const QString &address : hostRouteTargets(addresses, m_addDnsRoutes))
            co_await runPrivileged(ip, argumentList(QStringLiteral("-4"), QStringLiteral("route"), QStringLiteral("del"),
                                                    address + QStringLiteral("/32"), QStringLiteral("via"), gateway));
    }
    co_await runPrivileged(ip, argumentList(QStringLiteral("-6"), QStringLiteral("route"), QStringLiteral("del"),
                                            QStringLiteral("unreachable"), QString::fromLatin1(kBlockedIpv6)));
    // Also covers a block left by a dropped connection or restored by restoreLastStart.
    if (m_blockArmed)
        co_await liftBlock();
    removeConfigDirectory();
    // Clearing this state makes a later followGateway return false until the next start.
    m_lastVpsIps.clear();
    m_gateway.reset();
    m_device.clear();
}

}
