/*
 * Gathers device facts for DeviceInfoService. On macOS it runs fixed system programs
 * asynchronously and parses their output; on other systems it reads small system files. Failures
 * are raised as MissingValue, and some methods catch them to fall back to another source or a
 * fixed word. A process-wide service sits behind a mutex, is created lazily as SystemDeviceInfo,
 * and can be replaced with setInstance.
 */
#include "account/systemdeviceinfo.h"

#include "links/errors.h"
#include "storage/appconfig.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>

#include <QCoroProcess>

#include <memory>
#include <mutex>

namespace tovana {

namespace {

#ifdef Q_OS_MACOS
// Applies to waitForFinished; a program that has not finished within this time counts as failed.
constexpr auto kProgramTimeout = std::chrono::seconds(5);

// A fixed program and its fixed arguments. (Built outside the coroutines:
// GCC 12 cannot initialise string-literal temporaries inside them.)
struct FixedProgram {
    QString program;
    QStringList arguments;
};

FixedProgram computerNameProgram()
{
    return {QStringLiteral("/usr/sbin/scutil"), {QStringLiteral("--get"), QStringLiteral("ComputerName")}};
}

FixedProgram platformUuidProgram()
{
    return {QStringLiteral("/usr/sbin/ioreg"), {QStringLiteral("-rd1"), QStringLiteral("-c"), QStringLiteral("IOPlatformExpertDevice")}};
}

FixedProgram modelProgram()
{
    return {QStringLiteral("/usr/sbin/sysctl"), {QStringLiteral("-n"), QStringLiteral("hw.model")}};
}

std::string failureOf(const QString &program)
{
    return program.toStdString() + " failed";
}

// Standard output of a fixed program, trimmed; throws when it does not run cleanly.
QCoro::Task<QString> runFixed(FixedProgram fixed)
{
    QProcess process;
    process.setProgram(fixed.program);
    process.setArguments(fixed.arguments);
    // Standard input is the null device, so the program cannot wait on input.
    process.setStandardInputFile(QProcess::nullDevice());
    const bool started = co_await qCoro(process).start();
    const bool finished = started && co_await qCoro(process).waitForFinished(kProgramTimeout);
    // A failed start, a timeout, a crash or a non-zero exit code all throw. The process is killed
    // first so no child is left running.
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        throw MissingValue(failureOf(fixed.program));
    }
    co_return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString uuidFromIoreg(const QString &out)
{
    // Captures the quoted text after "IOPlatformUUID" =, with any spacing around the equals sign.
    // The static pattern is compiled once.
    static const QRegularExpression re(QStringLiteral("\"IOPlatformUUID\"\\s*=\\s*\"([^\"]+)\""));
    const auto match = re.match(out);
    if (!match.hasMatch())
        throw MissingValue("IOPlatformUUID not found");
    return match.captured(1);
}
#else
// The first line of a small system file, trimmed; throws when it is missing or empty.
QString readSystemFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw MissingValue((QStringLiteral("cannot read ") + path).toStdString());
    // At most 4096 bytes are read, and only the first line is kept.
    const QString text = QString::fromUtf8(file.read(4096)).section(u'\n', 0, 0).trimmed();
    if (text.isEmpty())
        throw MissingValue((path + QStringLiteral(" is empty")).toStdString());
    return text;
}
#endif

// Function-local statics are built on first use, so they are ready whenever instance() runs.
std::mutex &instanceMutex()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<DeviceInfoService> &instanceSlot()
{
    static std::shared_ptr<DeviceInfoService> slot;
    return slot;
}

}

std::shared_ptr<DeviceInfoService> DeviceInfoService::instance()
{
    std::lock_guard lock(instanceMutex());
    auto &slot = instanceSlot();
    // The default service gets an empty app version, so appVersion falls back to the configured
    // version.
    if (!slot)
        slot = std::make_shared<SystemDeviceInfo>();
    return slot;
}

void DeviceInfoService::setInstance(std::shared_ptr<DeviceInfoService> service)
{
    std::lock_guard lock(instanceMutex());
    // Passing null makes the next instance() create a fresh default.
    instanceSlot() = std::move(service);
}

SystemDeviceInfo::SystemDeviceInfo(QString appVersion)
    : _appVersion(std::move(appVersion))
{
}

QCoro::Task<QString> SystemDeviceInfo::computerName()
{
    QString name;
#ifdef Q_OS_MACOS
    try {
        // Any failure of scutil falls back to the host name.
        name = co_await runFixed(computerNameProgram());
    } catch (const std::exception &) {
        name.clear();
    }
#endif
    if (name.isEmpty())
        name = QSysInfo::machineHostName();
    if (name.isEmpty())
        throw MissingValue(std::string("no computer name"));
    co_return name;
}

QCoro::Task<QString> SystemDeviceInfo::platformUuid()
{
#ifdef Q_OS_MACOS
    // Hardware facts do not change while the program runs: asked once.
    if (_uuid.isEmpty())
        _uuid = uuidFromIoreg(co_await runFixed(platformUuidProgram()));
    co_return _uuid;
#else
    try {
        // Falls back to the D-Bus copy; if that also fails, its MissingValue reaches the caller.
        co_return readSystemFile(QStringLiteral("/etc/machine-id"));
    } catch (const MissingValue &) {
    }
    co_return readSystemFile(QStringLiteral("/var/lib/dbus/machine-id"));
#endif
}

QCoro::Task<QString> SystemDeviceInfo::modelIdentifier()
{
#ifdef Q_OS_MACOS
    // A failed run throws and leaves the cache empty, so the next call tries again.
    if (_model.isEmpty())
        _model = co_await runFixed(modelProgram());
    co_return _model;
#else
    // Virtual machines and containers often have no DMI data: a fixed word
    // keeps the identifier the same on every run.
    try {
        co_return readSystemFile(QStringLiteral("/sys/class/dmi/id/product_name"));
    } catch (const MissingValue &) {
        co_return QStringLiteral("PC");
    }
#endif
}

QString SystemDeviceInfo::systemName()
{
#ifdef Q_OS_MACOS
    return QStringLiteral("macOS");
#else
    return QStringLiteral("Linux");
#endif
}

QCoro::Task<QString> SystemDeviceInfo::osRelease()
{
    // "unknown" from productVersion falls back to the kernel version.
    QString release = QSysInfo::productVersion();
    if (release.isEmpty() || release == QLatin1String("unknown"))
        release = QSysInfo::kernelVersion();
    co_return release;
}

// Precedence: the constructor's value, then the configured version name, then the application's
// version.
QString SystemDeviceInfo::appVersion()
{
    if (!_appVersion.isEmpty())
        return _appVersion;
    const QString configured = AppConfig::instance().appVersionName;
    if (!configured.isEmpty())
        return configured;
    return QCoreApplication::applicationVersion();
}

}
