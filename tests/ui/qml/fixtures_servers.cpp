// The stand-ins of the server list's additions, as the QML singleton
// ServersFixture: a temporary XDG_CONFIG_HOME for the autostart entry, the
// entry's text, and a program tray (TrayModel::current) for the rows that
// need one.
#include "fixtures.h"

#include "ui/traymodel.h"

#include <QCoreApplication>
#include <QFile>
#include <QObject>
#include <QQmlEngine>
#include <QTemporaryDir>

#include <memory>
#include <optional>

class ServersFixture : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    ~ServersFixture() override
    {
        restore();
    }

    // Points XDG_CONFIG_HOME into a fresh temporary folder; answers where
    // the autostart entry goes.
    Q_INVOKABLE QString useTemporaryConfigHome()
    {
        if (!m_saved)
            m_saved = qEnvironmentVariableIsSet("XDG_CONFIG_HOME") ? std::optional<QByteArray>(qgetenv("XDG_CONFIG_HOME"))
                                                                  : std::optional<QByteArray>(QByteArray());
        m_savedWasSet = m_savedWasSet || qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        m_home = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home->path()));
        return m_home->filePath(QStringLiteral("autostart/tovana.desktop"));
    }

    // The environment as it was, the temporary folder gone, no tray.
    Q_INVOKABLE void restore()
    {
        if (m_saved) {
            if (m_savedWasSet)
                qputenv("XDG_CONFIG_HOME", *m_saved);
            else
                qunsetenv("XDG_CONFIG_HOME");
        }
        m_saved.reset();
        m_savedWasSet = false;
        m_home.reset();
        setTrayShown(false);
    }

    Q_INVOKABLE bool exists(const QString &path) const { return QFile::exists(path); }
    Q_INVOKABLE QString read(const QString &path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    Q_INVOKABLE QString programPath() const { return QCoreApplication::applicationFilePath(); }

    // The program shows a tray icon (as main.cpp registers it), or not.
    Q_INVOKABLE void setTrayShown(bool shown)
    {
        if (shown && !m_tray) {
            m_tray = std::make_unique<tovana::TrayModel>();
            tovana::TrayModel::setCurrent(m_tray.get());
        } else if (!shown && m_tray) {
            tovana::TrayModel::setCurrent(nullptr);
            m_tray.reset();
        }
    }

private:
    std::unique_ptr<QTemporaryDir> m_home;
    std::optional<QByteArray> m_saved;
    bool m_savedWasSet = false;
    std::unique_ptr<tovana::TrayModel> m_tray;
};

void registerServersFixtures()
{
    qmlRegisterSingletonType<ServersFixture>("Tovana", 1, 0, "ServersFixture",
                                             [](QQmlEngine *, QJSEngine *) -> QObject * { return new ServersFixture; });
}

#include "fixtures_servers.moc"
