#pragma once

#include "engine/commandrunner.h"
#include "engine/hostplatform.h"
#include "storage/logmask.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tovana {

class PasswordPrompt;

// TUN mode on macOS: the helper `burrow` started under `sudo`, the TUN
// interface configured, all IPv4 traffic routed into it except the servers'
// own addresses (and optionally the public DNS servers), which stay on the
// physical gateway. stopTun undoes it.
//
// The administrator password is held in memory and, for the run, under
// mac_sudo_pwd in the secure store; it only ever reaches `sudo` on standard
// input and is never logged. One instance per process (instance()).
class MacosTunHelper : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool sudoVerified READ sudoVerified NOTIFY sudoVerifiedChanged)
    Q_PROPERTY(bool hasPassword READ hasPassword NOTIFY sudoVerifiedChanged)

public:
    static constexpr char kInterfaceName[] = "utun2005";
    static constexpr int kMtu = 8500;
    static constexpr char kInterfaceIpv4[] = "198.18.0.1";
    static constexpr char kInterfaceIpv6[] = "fc00::1";
    static const QStringList &capturedNetworks();
    static const QStringList &publicDnsServers();

    // Where things are. Empty paths take the running application's.
    struct Environment {
        // Whose commands to run: anything but MacOS makes startTun answer false.
        HostPlatform platform = currentHostPlatform();
        // The bundle's Contents directory (grandparent of the executable).
        QString contentsDirectory;
        // The system's temporary directory.
        QString tempDirectory;
        // Writes the helper's configuration file; empty: to disk, into a fresh
        // owner-only directory made for each start (configDirectory()). With a
        // writer set nothing is made and the directory is the name pattern
        // (the dry-run planner writes nothing).
        std::function<bool(const QString &path, const QByteArray &bytes)> writeConfig;
    };

    // This machine's platform and the running application's paths.
    explicit MacosTunHelper(std::shared_ptr<CommandRunner> runner, QObject *parent = nullptr);
    MacosTunHelper(std::shared_ptr<CommandRunner> runner, Environment environment, QObject *parent = nullptr);
    ~MacosTunHelper() override;

    // The process-wide helper (the process-wide runner, this machine).
    // On Linux it is the Linux controller (LinuxTunHelper).
    static MacosTunHelper &instance();
    // Replaces it (tests, the dry-run planner); nullptr: rebuilt on next use.
    static void setInstance(std::unique_ptr<MacosTunHelper> helper);

    // The dialog the screens show; without one (or while it cannot show) no
    // password can be asked for. The prompt must outlive its registration:
    // set nullptr before destroying it.
    void setPasswordPrompt(PasswordPrompt *prompt);
    PasswordPrompt *passwordPrompt() const { return m_prompt; }
    // The platform whose commands it runs: TUN mode starts only on macOS.
    HostPlatform platform() const { return m_environment.platform; }

    // True when the helper was started and the routes were added; false when
    // no password was obtained, the SOCKS URL has no host, or this is not macOS.
    virtual QCoro::Task<bool> startTun(bool routeDnsOutside, QString socksUrl, QStringList bypassIps);
    // Deletes the routes and ends the helper; an empty list means the
    // addresses of the last startTun. Nothing is undone without a password.
    virtual QCoro::Task<void> stopTun(QStringList bypassIps);
    // The network changed while the tunnel is up: the servers' host routes
    // move to the current default gateway (the crash record first). True when
    // they moved; false when the gateway is the same, there is none, or no
    // tunnel is up.
    virtual QCoro::Task<bool> followGateway();

    // The kill switch for the next startTun: when on, the start also lays
    // unreachable routes under the tunnel's, so that whatever ends the
    // tunnel without stopTun (the helper dying, this process killed) leaves
    // the Internet blocked rather than open; stopTun lifts them. Only the
    // Linux controller arms it; elsewhere it is ignored (killSwitchArmed()
    // stays false).
    void setKillSwitch(bool on) { m_killSwitch = on; }
    virtual bool killSwitchArmed() const { return false; }

    // Whether TUN mode asks for the administrator password here.
    virtual bool needsPassword() const { return true; }

    // Why TUN mode cannot work on this machine, in words for the window;
    // empty when it can.
    virtual QString unavailableReason() const;
    // Why the last startTun answered false, in words for the window; empty
    // when it did not, or when no more is known than that it failed.
    QString lastFailure() const { return m_lastFailure; }

    // Removes the stored copy under mac_sudo_pwd; at application close.
    QCoro::Task<void> forgetStoredPassword();
    // The settings screen's "ask again": the held password is dropped too.
    QCoro::Task<void> forgetPassword();

    bool sudoVerified() const { return m_sudoVerified; }
    bool hasPassword() const { return m_sudoPassword.has_value(); }
    // The helper the last startTun started has ended by itself (crashed,
    // killed); false once stopTun has ended it, or when none was started.
    virtual bool helperStopped() const;

    // What the last startTun left for stopTun; ModeRecovery restores these
    // from its record before undoing a crashed run's TUN mode. A gateway that
    // is not an IPv4 address is dropped (no host routes are then undone).
    std::optional<QString> gateway() const { return m_gateway; }
    bool addDnsRoutes() const { return m_addDnsRoutes; }
    QStringList lastVpsIps() const { return m_lastVpsIps; }
    virtual void restoreLastStart(QStringList vpsIps, QString gateway, bool addDnsRoutes);

    // Whether `text` is an IPv4 address in dotted form ("192.168.1.1"): the
    // only kind of address that reaches `route` as a target or a gateway.
    static bool isIpv4Address(const QString &text);
    // The host routes' targets: the IPv4 addresses among `addresses`, then
    // (withDns) the public DNS servers, each once, in that order.
    static QStringList hostRouteTargets(const QStringList &addresses, bool withDns);

    // Paths used by startTun. The configuration directory is the one made for
    // the current start, under the temporary directory, named "Tovana-"
    // followed by six random characters; before a start (or with a writer in
    // the environment) it is the name pattern, "Tovana-XXXXXX".
    QString contentsDirectory() const;
    QString configDirectory() const;
    QString configFilePath() const;
    static QString helperPath(const QString &contentsDirectory, const QString &architecture);
    // "arm64" when `uname -m` printed arm64, "x64" otherwise.
    static QString architectureName(const QByteArray &unameOutput);
    // The helper's configuration file, byte for byte.
    static QByteArray tunConfigYaml(const QString &socksHost, int socksPort);
    // The same for another interface name and MTU.
    static QByteArray tunConfigYaml(const QString &interfaceName, const QString &socksHost, int socksPort,
                                    int mtu = kMtu);

    // Steps of the password and privileged-command handling.
    QCoro::Task<bool> _requestSudoPassword();
    QCoro::Task<bool> _checkSudoPassword(QString password);
    // The check is `/usr/bin/sudo -k -S -v`: -k so that a cached sudo
    // timestamp cannot pass a wrong password.
    // `/usr/bin/sudo -S PROGRAM ARGS...`, the password on standard input.
    // Logs "[sudo ok] ..." or "[sudo error] ..."; never throws.
    QCoro::Task<CommandResult> _runWithSudo(QString program, QStringList arguments);

signals:
    void sudoVerifiedChanged();

protected:
    QCoro::Task<void> wait(std::chrono::milliseconds delay);
    bool writeConfigFile(const QByteArray &yaml, QString *error);
    // Another owner-only file in the current start's directory (through the
    // environment's writer when it has one); removed with the directory.
    bool writeBesideConfig(const QString &fileName, const QByteArray &bytes, QString *error);
    void removeConfigDirectory();
    const Environment &environment() const { return m_environment; }

    std::shared_ptr<CommandRunner> m_runner;
    std::optional<QString> m_gateway;
    bool m_addDnsRoutes = false;
    std::unique_ptr<RunningProcess> m_tunProcess;
    QStringList m_lastVpsIps;
    QString m_lastFailure;
    bool m_killSwitch = false;
    // The password held, if any.
    const std::optional<QString> &heldPassword() const { return m_sudoPassword; }

private:
    QCoro::Task<bool> acceptPassword(QString password);
    QCoro::Task<void> dropPassword();
    void holdPassword(std::optional<QString> password);
    void setSudoVerified(bool on);
    QCoro::Task<QString> findGateway();
    QCoro::Task<QString> findArchitecture();
    QCoro::Task<void> undoRoutesAndHelper(QStringList addresses);
    QString configDirectoryPattern() const;

    Environment m_environment;
    PasswordPrompt *m_prompt = nullptr;

    std::optional<QString> m_sudoPassword;
    // Masks m_sudoPassword in the log while it is held.
    std::unique_ptr<LogMask::Hold> m_passwordMask;
    bool m_sudoVerified = false;
    // The directory made for the current start; empty when none.
    QString m_configDirectory;
    // What writeBesideConfig put there.
    QStringList m_besideFiles;
};

}
