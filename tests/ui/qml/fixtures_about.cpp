// AboutFixture, the QML tests' hold on what the about screen, the support
// sheets and the web page screen reach outside: the platform's URL launcher
// (recorded, answering as told), the package version and web page requests.
#include "fixtures.h"

#include "frame/platformservices.h"
#include "frame/webviewrequest.h"
#include "storage/appconfig.h"

#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqml.h>

namespace {

class AboutFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList launched READ launched NOTIFY launchedChanged)

public:
    using QObject::QObject;

    QStringList launched() const { return m_launched; }

    // Records every address the screens ask the platform to open; the
    // platform answers `answer` (true: opened).
    Q_INVOKABLE void install(bool answer = true)
    {
        m_answer = answer;
        m_launched.clear();
        emit launchedChanged();
        tovana::PlatformServices::registerUrlLauncher([this](const QUrl &url) {
            m_launched << url.toString();
            emit launchedChanged();
            return m_answer;
        });
    }
    Q_INVOKABLE void setAnswer(bool answer) { m_answer = answer; }

    // Forgets the launcher, the version and the web view again.
    Q_INVOKABLE void uninstall()
    {
        tovana::PlatformServices::registerUrlLauncher({});
        tovana::PlatformServices::registerPackageInfo({});
        tovana::PlatformServices::registerWebView(false);
    }

    Q_INVOKABLE void setVersion(const QString &version)
    {
        tovana::PlatformServices::registerPackageInfo(
            tovana::PackageInfo{QStringLiteral("Tovana"), QStringLiteral("tovana.app"), version, QStringLiteral("1")});
    }

    // The configured contacts, as the sheets should show them.
    Q_INVOKABLE QString website() const { return tovana::AppConfig::instance().productWebsite; }
    Q_INVOKABLE QString zaloLink() const { return tovana::AppConfig::instance().zaloLink; }
    Q_INVOKABLE QString telegramLink() const { return tovana::AppConfig::instance().telegramLink; }
    Q_INVOKABLE QString telegramHandle() const { return tovana::AppConfig::instance().telegramHandle; }
    Q_INVOKABLE QString whatsappLink() const { return tovana::AppConfig::instance().whatsappLink; }
    Q_INVOKABLE QVariantList hotlines() const
    {
        QVariantList out;
        for (const tovana::HotlineEntry &entry : tovana::AppConfig::instance().hotlines)
            out << QVariantMap{{QStringLiteral("display"), entry.display}, {QStringLiteral("dial"), entry.dial}};
        return out;
    }

    // A web page request as the route builds it (title "Tovana"), owned by
    // the caller (a screen adopts it); `webView` says whether a web view exists.
    Q_INVOKABLE QObject *webRequest(const QString &subtitle, const QString &url, bool webView)
    {
        tovana::PlatformServices::registerWebView(webView);
        auto *request = new tovana::WebViewRequest(QStringLiteral("Tovana"), subtitle, url, false, {}, {});
        QQmlEngine::setObjectOwnership(request, QQmlEngine::JavaScriptOwnership);
        return request;
    }

signals:
    void launchedChanged();

private:
    QStringList m_launched;
    bool m_answer = true;
};

}

void registerAboutFixtures()
{
    qmlRegisterSingletonType<AboutFixture>("Tovana", 1, 0, "AboutFixture",
                                           [](QQmlEngine *, QJSEngine *) -> QObject * { return new AboutFixture; });
}

#include "fixtures_about.moc"
