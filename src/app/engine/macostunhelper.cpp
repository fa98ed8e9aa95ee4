/*
 * Runs TUN mode by driving privileged commands through sudo. An administrator password is
 * obtained, verified with sudo, held in memory with a log mask and cached in the store. startTun
 * then records the change with ModeRecovery and writes the helper's YAML into a fresh owner-only
 * temporary directory. Next it prepares and starts the helper under sudo, raises the interface and
 * adds host routes over the physical gateway before the captured networks. stopTun and
 * followGateway work from the state startTun or restoreLastStart leaves: m_gateway, m_addDnsRoutes
 * and m_lastVpsIps. instance() builds one helper per process, a Linux or a guarded macOS subclass.
 */
#include "engine/macostunhelper.h"

#include "engine/linuxtunhelper.h"
#include "engine/macostunguards.h"
#include "engine/moderecovery.h"
#include "engine/passwordprompt.h"
#include "engine/platformlog.h"
#include "engine/platformtimings.h"
#include "engine/sudopassworddialog.h"
#include "storage/cacheutil.h"
#include "storage/keys.h"
#include "storage/logmask.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QUrl>

#include <QCoroTimer>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <cstdlib>
#endif

namespace tovana {

namespace {

// Absolute paths, so no PATH lookup chooses which program receives the password line.
const QString kSudo = QStringLiteral("/usr/bin/sudo");
const QString kRoute = QStringLiteral("/sbin/route");
const QString kConfigFileName = QStringLiteral("configTun.yaml");
// A fixed text: nothing from outside goes into it.
const QString kGatewayCommand
    = QStringLiteral("/sbin/route -n get default | /usr/bin/grep gateway | /usr/bin/awk '{print $2}'");

// A function-local static shared by instance() and setInstance(); it is empty until the first
// instance() call.
std::unique_ptr<MacosTunHelper> &instanceSlot()
{
    static std::unique_ptr<MacosTunHelper> helper;
    return helper;
}

// The single line that `sudo -S` reads from standard input as the password.
QByteArray passwordLine(const QString &password)
{
    return password.toUtf8() + '\n';
}


}

const QStringList &MacosTunHelper::capturedNetworks()
{
    static const QStringList networks{
        QStringLiteral("1.0.0.0/8"),  QStringLiteral("2.0.0.0/7"),  QStringLiteral("4.0.0.0/6"),
        QStringLiteral("8.0.0.0/5"),  QStringLiteral("16.0.0.0/4"), QStringLiteral("32.0.0.0/3"),
        QStringLiteral("64.0.0.0/2"), QStringLiteral("128.0.0.0/1"), QStringLiteral("198.18.0.0/15"),
    };
    return networks;
}

// These get host routes over the physical gateway when DNS is routed outside the tunnel.
const QStringList &MacosTunHelper::publicDnsServers()
{
    static const QStringList servers{QStringLiteral("1.1.1.1"), QStringLiteral("1.0.0.1"), QStringLiteral("8.8.8.8"),
                                     QStringLiteral("8.8.4.4")};
    return servers;
}

// A default Environment: the current host platform and empty paths, so the running application's
// directories are used.
MacosTunHelper::MacosTunHelper(std::shared_ptr<CommandRunner> runner, QObject *parent)
    : MacosTunHelper(std::move(runner), Environment{}, parent)
{
}

MacosTunHelper::MacosTunHelper(std::shared_ptr<CommandRunner> runner, Environment environment, QObject *parent)
    : QObject(parent)
    , m_runner(std::move(runner))
    , m_environment(std::move(environment))
{
}

// Only the configuration directory and its files go here; routes and the helper are not undone.
MacosTunHelper::~MacosTunHelper()
{
    removeConfigDirectory();
}

QStringList MacosTunHelper::hostRouteTargets(const QStringList &addresses, bool withDns)
{
    QStringList targets;
    for (const QString &raw : addresses) {
        const QString address = raw.trimmed();
        if (!isIpv4Address(address)) {
            qCDebug(lcPlatform).noquote() << "Skipping a bypass address that is not IPv4: " + address;
            continue;
        }
        if (!targets.contains(address))
            targets << address;
    }
    if (withDns) {
        for (const QString &dns : publicDnsServers()) {
            if (!targets.contains(dns))
                targets << dns;
        }
    }
    return targets;
}

// Text with spaces around it fails the round-trip comparison, so callers trim first, as
// hostRouteTargets does.
bool MacosTunHelper::isIpv4Address(const QString &text)
{
    QHostAddress parsed;
    if (!parsed.setAddress(text) || parsed.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    // Only the dotted form itself: no shorthand ("10.1"), leading zeros or
    // anything around it.
    return parsed.toString() == text;
}

// Built lazily: Linux gets LinuxTunHelper and every other platform MacosGuardedTunHelper, both on
// CommandRunner::shared(). A returned reference lives only until setInstance replaces the slot.
MacosTunHelper &MacosTunHelper::instance()
{
    auto &slot = instanceSlot();
    if (!slot) {
        if (currentHostPlatform() == HostPlatform::Linux)
            slot = std::make_unique<LinuxTunHelper>(CommandRunner::shared());
        else
            slot = std::make_unique<MacosGuardedTunHelper>(CommandRunner::shared());
    }
    return *slot;
}

// Assigning destroys the previous helper, whose destructor removes its configuration directory.
void MacosTunHelper::setInstance(std::unique_ptr<MacosTunHelper> helper)
{
    instanceSlot() = std::move(helper);
}

// Not owned; the pointer is stored as given.
void MacosTunHelper::setPasswordPrompt(PasswordPrompt *prompt)
{
    m_prompt = prompt;
}

// An empty or non-IPv4 gateway becomes nullopt, so undoRoutesAndHelper then deletes no host
// routes. The address list is kept unfiltered because hostRouteTargets filters it when used.
void MacosTunHelper::restoreLastStart(QStringList vpsIps, QString gateway, bool addDnsRoutes)
{
    m_lastVpsIps = std::move(vpsIps);
    if (!gateway.isEmpty() && !isIpv4Address(gateway)) {
        qCDebug(lcPlatform).noquote() << "Ignoring a recorded gateway that is not an IPv4 address";
        gateway.clear();
    }
    m_gateway = gateway.isEmpty() ? std::nullopt : std::optional<QString>(std::move(gateway));
    m_addDnsRoutes = addDnsRoutes;
}

// Example: an executable in /X.app/Contents/MacOS gives /X.app/Contents.
QString MacosTunHelper::contentsDirectory() const
{
    if (!m_environment.contentsDirectory.isEmpty())
        return m_environment.contentsDirectory;
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
}

QString MacosTunHelper::configDirectoryPattern() const
{
    const QString temp = m_environment.tempDirectory.isEmpty() ? QDir::tempPath() : m_environment.tempDirectory;
    // mkdtemp replaces the trailing six X characters with a unique name.
    return temp + QStringLiteral("/Tovana-XXXXXX");
}

QString MacosTunHelper::configDirectory() const
{
    return m_configDirectory.isEmpty() ? configDirectoryPattern() : m_configDirectory;
}

QString MacosTunHelper::configFilePath() const
{
    return configDirectory() + QLatin1Char('/') + kConfigFileName;
}

// On success m_configDirectory names the new directory and the file holds yaml with owner-only
// read and write. On any failure the directory is removed again and error is set. Off Unix it
// always fails.
bool MacosTunHelper::writeConfigFile(const QByteArray &yaml, QString *error)
{
    // A fresh directory for every start, made owner-only (0700) by mkdtemp:
    // nobody else can have placed or can replace the file the helper reads.
    removeConfigDirectory();
#ifdef Q_OS_UNIX
    // mkdtemp rewrites the pattern in place, so the buffer must be writable and afterwards holds
    // the real directory name.
    QByteArray pattern = QFile::encodeName(configDirectoryPattern());
    if (!::mkdtemp(pattern.data())) {
        *error = QCoreApplication::translate("Tovana", "cannot create a private directory: ") + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    m_configDirectory = QFile::decodeName(pattern);
#else
    *error = QCoreApplication::translate("Tovana", "no private directory on this platform");
    return false;
#endif
    QFile file(configFilePath());
    // NewOnly refuses an existing file, and comparing the byte count catches a short write.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(yaml) != yaml.size() || !file.flush()) {
        *error = file.errorString();
        file.close();
        removeConfigDirectory();
        return false;
    }
    file.close();
    return true;
}

// With the environment's writer the bytes go through it and the name is not recorded. Otherwise a
// directory from writeConfigFile is required, and an existing file of that name is removed first
// so NewOnly can create it again as owner-only.
bool MacosTunHelper::writeBesideConfig(const QString &fileName, const QByteArray &bytes, QString *error)
{
    const QString path = configDirectory() + QLatin1Char('/') + fileName;
    if (m_environment.writeConfig)
        return m_environment.writeConfig(path, bytes);
    if (m_configDirectory.isEmpty()) {
        *error = QStringLiteral("no directory made for this start");
        return false;
    }
    QFile::remove(path);
    QFile file(path);
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        && file.write(bytes) == bytes.size() && file.flush();
    if (!written) {
        *error = file.errorString();
        file.close();
        QFile::remove(path);
        return false;
    }
    file.close();
    // Recorded once so removeConfigDirectory deletes it by name.
    if (!m_besideFiles.contains(fileName))
        m_besideFiles << fileName;
    return true;
}

void MacosTunHelper::removeConfigDirectory()
{
    if (m_configDirectory.isEmpty())
        return;
    // Only what startTun put there; anything else keeps the directory.
    QFile::remove(m_configDirectory + QLatin1Char('/') + kConfigFileName);
    for (const QString &name : std::as_const(m_besideFiles))
        QFile::remove(m_configDirectory + QLatin1Char('/') + name);
    m_besideFiles.clear();
    // rmdir succeeds only on an empty directory.
    QDir().rmdir(m_configDirectory);
    // Cleared even when rmdir failed, so the next start makes a new directory instead of reusing
    // this one.
    m_configDirectory.clear();
}

QString MacosTunHelper::helperPath(const QString &contentsDirectory, const QString &architecture)
{
    // Example: ".../Contents" and "arm64" give ".../Contents/Resources/Burrow/arm64/burrow".
    return contentsDirectory + QStringLiteral("/Resources/Burrow/") + architecture + QStringLiteral("/burrow");
}

QString MacosTunHelper::architectureName(const QByteArray &unameOutput)
{
    // Empty output, as from a failed uname, also gives "x64".
    return QString::fromUtf8(unameOutput).trimmed() == QLatin1String("arm64") ? QStringLiteral("arm64")
                                                                                : QStringLiteral("x64");
}

QByteArray MacosTunHelper::tunConfigYaml(const QString &socksHost, int socksPort)
{
    // Uses the default MTU, kMtu (8500).
    return tunConfigYaml(QString::fromLatin1(kInterfaceName), socksHost, socksPort);
}

QByteArray MacosTunHelper::tunConfigYaml(const QString &interfaceName, const QString &socksHost, int socksPort, int mtu)
{
    QByteArray yaml;
    yaml += "tunnel:\n";
    yaml += "  name: " + interfaceName.toUtf8() + "\n";
    yaml += "  mtu: " + QByteArray::number(mtu) + "\n";
    yaml += "  ipv4: " + QByteArray(kInterfaceIpv4) + "\n";
    yaml += "  ipv6: '" + QByteArray(kInterfaceIpv6) + "'\n";
    yaml += "  multi-queue: false\n";
    yaml += "\n";
    yaml += "socks5:\n";
    yaml += "  address: " + socksHost.toUtf8() + "\n";
    yaml += "  port: " + QByteArray::number(socksPort) + "\n";
    yaml += "  udp: 'udp'\n";
    return yaml;
}

void MacosTunHelper::setSudoVerified(bool on)
{
    // Emits only on a real change; the hasPassword property shares this signal.
    if (on == m_sudoVerified)
        return;
    m_sudoVerified = on;
    emit sudoVerifiedChanged();
}

QCoro::Task<void> MacosTunHelper::wait(std::chrono::milliseconds delay)
{
    // Zero or negative delays return without suspending, so zero timings skip the timer entirely.
    if (delay.count() > 0)
        co_await QCoro::sleepFor(delay);
}

// True only when sudo accepted the password within PlatformTimings' passwordCheckTimeout. The mask
// lives as long as this coroutine frame.
QCoro::Task<bool> MacosTunHelper::_checkSudoPassword(QString password)
{
    // By its full path, and -k: a timestamp cached by an earlier sudo would
    // otherwise pass any password without reading it.
    // A password being tried is masked in every log line, right or wrong.
    const LogMask::Hold held(password);
    auto request = CommandRequest::make(
        kSudo, argumentList(QStringLiteral("-k"), QStringLiteral("-S"), QStringLiteral("-v")), passwordLine(password));
    request.timeout = PlatformTimings::current().passwordCheckTimeout;
    const CommandResult result = co_await m_runner->run(std::move(request));
    co_return result.succeeded();
}

// Called by the dialog for each attempt. A wrong password changes nothing held or stored; a right
// one is held, marked verified and written to the store under MAC_SUDO_PWD.
QCoro::Task<bool> MacosTunHelper::acceptPassword(QString password)
{
    // Awaited into a variable: GCC 12 resumed a destroyed frame here, once the
    // check really suspends, when the await stood negated in the condition.
    const bool passed = co_await _checkSudoPassword(password);
    if (!passed)
        co_return false;
    holdPassword(password);
    setSudoVerified(true);
    co_await CacheUtil::setString(QString::fromLatin1(Keys::MAC_SUDO_PWD), password);
    co_return true;
}

// The old mask is released before the password it covers is replaced; the new mask is built on the
// stored copy.
void MacosTunHelper::holdPassword(std::optional<QString> password)
{
    // The copy held here is masked in every log line for as long as it is
    // held, also when the store no longer has it.
    m_passwordMask.reset();
    m_sudoPassword = std::move(password);
    if (m_sudoPassword)
        m_passwordMask = std::make_unique<LogMask::Hold>(*m_sudoPassword);
}

// Clears memory first, then the verified flag, then the store.
QCoro::Task<void> MacosTunHelper::dropPassword()
{
    holdPassword(std::nullopt);
    setSudoVerified(false);
    co_await CacheUtil::removeKey();
}

// Order: load from the store if nothing is held, then re-check the held password with sudo. A
// password that fails is dropped and the dialog is shown. Without a prompt, or while it cannot
// show, the answer is false.
QCoro::Task<bool> MacosTunHelper::_requestSudoPassword()
{
    if (!m_sudoPassword) {
        const auto stored = CacheUtil::getString(QString::fromLatin1(Keys::MAC_SUDO_PWD));
        if (stored && !stored->isEmpty())
            holdPassword(*stored);
    }
    if (m_sudoPassword) {
        // Awaited into a variable, never inside a condition (GCC 12).
        const QString kept = *m_sudoPassword;
        const bool stillWorks = co_await _checkSudoPassword(kept);
        if (stillWorks) {
            setSudoVerified(true);
            co_return true;
        }
        qCDebug(lcPlatform).noquote() << "The kept administrator password no longer works; asking again";
        co_await dropPassword();
    }
    if (!m_prompt || !m_prompt->canShow())
        co_return false;
    SudoPasswordDialog dialog([this](QString password) { return acceptPassword(std::move(password)); });
    // Copied before the await, so the dialog asked is the one registered at this point.
    PasswordPrompt *prompt = m_prompt;
    const bool accepted = co_await prompt->ask(dialog);
    // The dialog's acceptance counts only if acceptPassword actually left a password held.
    co_return accepted && m_sudoPassword.has_value();
}

// Runs `sudo -S program args`, sending an empty line when no password is held. The logged line
// contains the program and arguments but never the password. Failure adds the exit code, standard
// error and the runner's error text.
QCoro::Task<CommandResult> MacosTunHelper::_runWithSudo(QString program, QStringList arguments)
{
    QStringList sudoArguments = argumentList(QStringLiteral("-S"), program);
    sudoArguments += arguments;
    const CommandResult result
        = co_await m_runner->run(CommandRequest::make(kSudo, sudoArguments, passwordLine(m_sudoPassword.value_or(QString()))));
    const QString line = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
    if (result.started && !result.timedOut && result.exitCode == 0) {
        qCDebug(lcPlatform).noquote() << QStringLiteral("[sudo ok] ") + line;
    } else {
        QString error = QString::fromUtf8(result.standardError);
        if (!result.errorText.isEmpty())
            error += (error.isEmpty() ? QString() : QStringLiteral(" ")) + result.errorText;
        qCDebug(lcPlatform).noquote() << QStringLiteral("[sudo error] ") + line + QStringLiteral(" -> ")
                + QString::number(result.exitCode) + QLatin1Char('\n') + error;
    }
    co_return result;
}

QCoro::Task<QString> MacosTunHelper::findArchitecture()
{
    const CommandResult result
        = co_await m_runner->run(CommandRequest::make(QStringLiteral("/usr/bin/uname"), argumentList(QStringLiteral("-m"))));
    // A failed uname yields "x64".
    co_return architectureName(result.succeeded() ? result.standardOutput : QByteArray());
}

// The pipeline prints the gateway field of the default route; empty output means none. A run that
// did not start or timed out also gives an empty string; the exit status is otherwise not read.
QCoro::Task<QString> MacosTunHelper::findGateway()
{
    const CommandResult result
        = co_await m_runner->run(CommandRequest::make(QStringLiteral("/bin/sh"), argumentList(QStringLiteral("-c"), kGatewayCommand)));
    if (!result.started || result.timedOut)
        co_return QString();
    const QString gateway = QString::fromUtf8(result.standardOutput).trimmed();
    if (!gateway.isEmpty() && !isIpv4Address(gateway)) {
        // An IPv6 default route, several lines, or anything unexpected: no
        // host routes rather than arguments nobody checked.
        qCDebug(lcPlatform).noquote() << "The default gateway is not an IPv4 address; no host routes are added";
        co_return QString();
    }
    co_return gateway;
}

QString MacosTunHelper::unavailableReason() const
{
    // Non-empty only off macOS; the message goes through translate.
    if (m_environment.platform != HostPlatform::MacOS)
        return QCoreApplication::translate("Tovana", "Chế độ XrayTun không hỗ trợ trên hệ điều hành này. Hãy chọn Proxy trong Cài đặt.");
    return {};
}

QCoro::Task<bool> MacosTunHelper::startTun(bool routeDnsOutside, QString socksUrl, QStringList bypassIps)
{
    // Only the non-macOS branch below sets a failure text; other failures leave it empty.
    m_lastFailure.clear();
    if (m_environment.platform != HostPlatform::MacOS) {
        qCDebug(lcPlatform).noquote() << "TUN mode is only available on macOS; nothing was started";
        m_lastFailure = unavailableReason();
        co_return false;
    }
    const bool obtained = co_await _requestSudoPassword();
    if (!obtained || !m_sudoPassword) {
        qCDebug(lcPlatform).noquote() << "TUN mode not started: no administrator password";
        co_return false;
    }
    // Stored before anything changes, so a later stopTun deletes the same DNS host routes.
    m_addDnsRoutes = routeDnsOutside;

    const QString contents = contentsDirectory();
    const QString helper = helperPath(contents, co_await findArchitecture());
    const QString gateway = co_await findGateway();
    // Kept even when empty; an empty gateway means no host routes are added now or deleted at
    // stop.
    m_gateway = gateway;

    const QUrl url(socksUrl);
    if (!url.isValid() || url.host().isEmpty()) {
        qCDebug(lcPlatform).noquote() << "TUN mode not started: the SOCKS address has no host";
        co_return false;
    }

    // From here on the machine changes: the record goes first, and without
    // it nothing changes (a crash would leave routes nobody knows to undo).
    const bool recorded = co_await ModeRecovery::noteTunStarted(bypassIps, gateway, routeDnsOutside);
    if (!recorded) {
        qCDebug(lcPlatform).noquote() << "TUN mode not started: the record of the change could not be saved";
        co_await ModeRecovery::noteTunStopped();
        co_return false;
    }

    // url.port(0) writes port 0 when the URL names no port.
    const QByteArray yaml = tunConfigYaml(url.host(), url.port(0));
    QString writeError;
    // With the environment's writer, writeError stays empty in the log line.
    const bool written = m_environment.writeConfig ? m_environment.writeConfig(configFilePath(), yaml)
                                                   : writeConfigFile(yaml, &writeError);
    if (!written) {
        qCDebug(lcPlatform).noquote() << "TUN mode not started: cannot write " + configFilePath() + ": " + writeError;
        co_await ModeRecovery::noteTunStopped();
        co_return false;
    }

    // Preparation: clear extended attributes on the Burrow tree, make the helper executable, sign
    // it ad hoc ("-"), and kill any earlier helper. Results are not checked, so a failure shows
    // only in the log and the start continues.
    co_await _runWithSudo(QStringLiteral("/usr/bin/xattr"), argumentList(QStringLiteral("-cr"), contents + QStringLiteral("/Resources/Burrow")));
    co_await _runWithSudo(QStringLiteral("/bin/chmod"), argumentList(QStringLiteral("+x"), helper));
    co_await _runWithSudo(QStringLiteral("/usr/bin/codesign"), argumentList(QStringLiteral("--force"), QStringLiteral("--sign"), QStringLiteral("-"), helper));
    co_await _runWithSudo(QStringLiteral("/usr/bin/pkill"), argumentList(QStringLiteral("-9"), QStringLiteral("burrow")));
    co_await wait(PlatformTimings::current().helperSettleDelay);

    // An earlier handle is terminated before it is replaced.
    if (m_tunProcess)
        m_tunProcess->terminate();
    // The helper runs from Contents/Resources, with the password line for sudo on standard input.
    auto request = CommandRequest::make(kSudo, argumentList(QStringLiteral("-S"), helper, configFilePath()),
                                        passwordLine(*m_sudoPassword), contents + QStringLiteral("/Resources"));
    m_tunProcess = m_runner->start(
        std::move(request),
        [](const QByteArray &chunk) { qCDebug(lcPlatform).noquote() << QStringLiteral("[burrow] ") + QString::fromUtf8(chunk); },
        [](const QByteArray &chunk) {
            qCDebug(lcPlatform).noquote() << QStringLiteral("[burrow:ERR] ") + QString::fromUtf8(chunk);
        });
    // sudo reads the password line; nothing else is for the helper, so its
    // standard input ends there.
    if (m_tunProcess)
        m_tunProcess->closeInput();

    // Waits for the interface to exist, then raises it with the interface address as both local
    // and destination address.
    co_await wait(PlatformTimings::current().interfaceDelay);
    co_await _runWithSudo(QStringLiteral("/sbin/ifconfig"), argumentList(QString::fromLatin1(kInterfaceName), QString::fromLatin1(kInterfaceIpv4),
                           QString::fromLatin1(kInterfaceIpv4), QStringLiteral("up")));

    // Stored before routes are added, so stopTun knows which host routes to delete.
    m_lastVpsIps = bypassIps;
    // Host routes over the physical gateway come first, so the servers stay reachable outside the
    // tunnel once the captured networks point into it.
    if (isIpv4Address(gateway)) {
        for (const QString &address : hostRouteTargets(bypassIps, routeDnsOutside))
            co_await _runWithSudo(kRoute, argumentList(QStringLiteral("add"), QStringLiteral("-host"), address, gateway));
    }
    // Returns true regardless of the route commands' results.
    for (const QString &network : capturedNetworks())
        co_await _runWithSudo(kRoute, argumentList(QStringLiteral("add"), QStringLiteral("-net"), network, QString::fromLatin1(kInterfaceIpv4)));
    co_return true;
}

QCoro::Task<void> MacosTunHelper::stopTun(QStringList bypassIps)
{
    // Off macOS only the record is cleared.
    if (m_environment.platform != HostPlatform::MacOS) {
        co_await ModeRecovery::noteTunStopped();
        co_return;
    }
    const bool obtained = co_await _requestSudoPassword();
    // Without a password, routes, helper and record are all left in place.
    if (!obtained || !m_sudoPassword) {
        qCDebug(lcPlatform).noquote() << "TUN mode not undone: no administrator password";
        co_return;
    }
    const QStringList addresses = bypassIps.isEmpty() ? m_lastVpsIps : bypassIps;
    co_await undoRoutesAndHelper(addresses);
    co_await ModeRecovery::noteTunStopped();
}

// Host routes are deleted while m_gateway and m_addDnsRoutes still hold the start's values; the
// state is cleared only at the end. Deletion uses the same targets hostRouteTargets gave at start.
QCoro::Task<void> MacosTunHelper::undoRoutesAndHelper(QStringList addresses)
{
    const QString gateway = m_gateway.value_or(QString());
    if (isIpv4Address(gateway)) {
        for (const QString &address : hostRouteTargets(addresses, m_addDnsRoutes))
            co_await _runWithSudo(kRoute, argumentList(QStringLiteral("delete"), QStringLiteral("-host"), address, gateway));
    }
    for (const QString &network : capturedNetworks())
        co_await _runWithSudo(kRoute, argumentList(QStringLiteral("delete"), QStringLiteral("-net"), network,
                                       QString::fromLatin1(kInterfaceIpv4)));
    co_await _runWithSudo(QStringLiteral("/usr/bin/pkill"), argumentList(QStringLiteral("-9"), QStringLiteral("burrow")));
    if (m_tunProcess) {
        m_tunProcess->terminate();
        m_tunProcess.reset();
    }
    removeConfigDirectory();
    m_lastVpsIps.clear();
    m_gateway.reset();
}

QCoro::Task<bool> MacosTunHelper::followGateway()
{
    // Needs a live helper handle and a held password.
    if (m_environment.platform != HostPlatform::MacOS || !m_tunProcess || !m_sudoPassword)
        co_return false;
    const QString previous = m_gateway.value_or(QString());
    const QString gateway = co_await findGateway();
    // m_tunProcess is checked again because stopTun can reset it while findGateway is awaited.
    if (!isIpv4Address(gateway) || gateway == previous || !m_tunProcess)
        co_return false;
    if (!co_await ModeRecovery::noteTunStarted(m_lastVpsIps, gateway, m_addDnsRoutes)) {
        qCDebug(lcPlatform).noquote() << "The routes stay on the former gateway: the record of the change could not be saved";
        co_return false;
    }
    qCDebug(lcPlatform).noquote() << QStringLiteral("The servers' routes move to the gateway ") + gateway;
    m_gateway = gateway;
    for (const QString &address : hostRouteTargets(m_lastVpsIps, m_addDnsRoutes)) {
        if (isIpv4Address(previous))
            co_await _runWithSudo(kRoute, argumentList(QStringLiteral("delete"), QStringLiteral("-host"), address, previous));
        co_await _runWithSudo(kRoute, argumentList(QStringLiteral("add"), QStringLiteral("-host"), address, gateway));
    }
    co_return true;
}

bool MacosTunHelper::helperStopped() const
{
    // undoRoutesAndHelper resets the handle, so after stopTun this is false.
    return m_tunProcess && !m_tunProcess->isRunning();
}

QCoro::Task<void> MacosTunHelper::forgetStoredPassword()
{
    // Only the stored copy; the held password and the verified flag stay.
    co_await CacheUtil::removeKey();
}

QCoro::Task<void> MacosTunHelper::forgetPassword()
{
    // Drops the held password and the verified flag as well as the stored copy.
    co_await dropPassword();
}

}
