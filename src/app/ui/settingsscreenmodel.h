#pragma once

#include "frame/toaster.h"
#include "ui/settingsrules.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqml.h>

#include <QCoroTask>

#include <functional>

namespace tovana {

class AppModel;
class MacosTunHelper;
class Navigator;

// The state of the settings screen: the account card and strip derived from
// the stored subscription, every setting it shows, and what its rows,
// dialogs and footer do. Declared inside the screen, so that it knows when
// the screen is gone:
//
//     SettingsScreenModel { id: settings; Component.onCompleted: loadFooter() }
//
// Every control writes through at once. Answers that arrive after the screen
// (or the dialog that asked) went away change nothing and show no toast.
class SettingsScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // Account card and strip, from SUBSCRIBE_INFO and the e-mail.
    Q_PROPERTY(QString email READ email NOTIFY accountChanged)
    Q_PROPERTY(QString emailText READ emailText NOTIFY accountChanged)
    Q_PROPERTY(QString initials READ initials NOTIFY accountChanged)
    Q_PROPERTY(bool hasPlan READ hasPlan NOTIFY accountChanged)
    Q_PROPERTY(QString planText READ planText NOTIFY accountChanged)
    Q_PROPERTY(bool barIndeterminate READ barIndeterminate NOTIFY accountChanged)
    // 0..1; 0 while indeterminate.
    Q_PROPERTY(qreal barValue READ barValue NOTIFY accountChanged)
    Q_PROPERTY(QString barLeftText READ barLeftText NOTIFY accountChanged)
    Q_PROPERTY(QString barRightText READ barRightText NOTIFY accountChanged)
    Q_PROPERTY(QString capacityText READ capacityText NOTIFY accountChanged)
    Q_PROPERTY(QString usedText READ usedText NOTIFY accountChanged)
    Q_PROPERTY(QString daysText READ daysText NOTIFY accountChanged)

    // From the application state.
    Q_PROPERTY(int themeIndex READ themeIndex NOTIFY appStateChanged)
    Q_PROPERTY(int languageIndex READ languageIndex NOTIFY appStateChanged)
    Q_PROPERTY(bool optimizeRouting READ optimizeRouting NOTIFY appStateChanged)
    Q_PROPERTY(bool loadBalanced READ loadBalanced NOTIFY appStateChanged)

    // Read once when the screen opens, then kept by the screen.
    Q_PROPERTY(bool autoConnect READ autoConnect NOTIFY autoConnectChanged)
    // The program shows a tray icon: the keep-in-tray row is offered.
    Q_PROPERTY(bool trayAvailable READ trayAvailable CONSTANT)
    Q_PROPERTY(bool keepInTray READ keepInTray NOTIFY keepInTrayChanged)
    Q_PROPERTY(bool killSwitch READ killSwitch NOTIFY killSwitchChanged)
    Q_PROPERTY(bool autoFailover READ autoFailover NOTIFY autoFailoverChanged)
    Q_PROPERTY(bool autoUpdate READ autoUpdate NOTIFY autoUpdateChanged)
    Q_PROPERTY(QString periodText READ periodText NOTIFY periodChanged)
    Q_PROPERTY(qint64 period READ period NOTIFY periodChanged)

    Q_PROPERTY(int connectionIndex READ connectionIndex NOTIFY connectionChanged)
    // The administrator password row: only while the stored mode is TUN.
    Q_PROPERTY(bool sudoRowShown READ sudoRowShown NOTIFY connectionChanged)
    // Under the connection mode: why XrayTun cannot work here, when it is chosen.
    Q_PROPERTY(QString connectionNote READ connectionNote NOTIFY connectionChanged)
    Q_PROPERTY(QString sudoSubtitle READ sudoSubtitle NOTIFY sudoChanged)

    Q_PROPERTY(int dnsIndex READ dnsIndex NOTIFY dnsChanged)
    Q_PROPERTY(QString dnsSubtitle READ dnsSubtitle NOTIFY dnsChanged)
    // The four presets in value order: {value, label, note}.
    Q_PROPERTY(QVariantList dnsPresets READ dnsPresets CONSTANT)

    Q_PROPERTY(QString versionRowText READ versionRowText NOTIFY versionChanged)
    Q_PROPERTY(QString footerVersionText READ footerVersionText NOTIFY versionChanged)
    // "loading..." until known, "unknown" when it cannot be had.
    Q_PROPERTY(QString deviceText READ deviceText NOTIFY footerChanged)
    Q_PROPERTY(QString coreVersionText READ coreVersionText NOTIFY footerChanged)
    // "X-Device: " and the device text; "Xray: " and the core version text.
    Q_PROPERTY(QString deviceLine READ deviceLine NOTIFY footerChanged)
    Q_PROPERTY(QString coreLine READ coreLine NOTIFY footerChanged)

public:
    using Clock = std::function<qint64()>;
    using TextSource = std::function<QCoro::Task<QString>()>;

    explicit SettingsScreenModel(QObject *parent = nullptr);
    ~SettingsScreenModel() override;

    // Stand-ins for tests; the application's otherwise.
    void setAppModel(AppModel *model);
    void setToaster(Toaster *toaster) { _toaster = toaster; }
    void setNavigator(Navigator *navigator) { _navigator = navigator; }
    void setClock(Clock clock);
    // The device description and the core version; a source that throws means "unknown".
    void setDeviceNameSource(TextSource source) { _deviceSource = std::move(source); }
    void setCoreVersionSource(TextSource source) { _coreSource = std::move(source); }
    // The sources of every model created from now on (empty: the real ones).
    static void setDefaultSources(TextSource device, TextSource core);

    QString email() const { return _email; }
    QString emailText() const { return settings::emailText(_email); }
    QString initials() const { return settings::initialsFromEmail(_email); }
    bool hasPlan() const { return _account.hasPlan; }
    QString planText() const { return settings::planNameText(_planName); }
    bool barIndeterminate() const { return !settings::barValue(_account).has_value(); }
    qreal barValue() const { return settings::barValue(_account).value_or(0.0); }
    QString barLeftText() const { return settings::barLeftText(_account); }
    QString barRightText() const { return settings::barRightText(_account); }
    QString capacityText() const { return settings::stripCells(_account).capacity; }
    QString usedText() const { return settings::stripCells(_account).used; }
    QString daysText() const { return settings::stripCells(_account).days; }
    const settings::Account &account() const { return _account; }

    int themeIndex() const;
    int languageIndex() const;
    bool optimizeRouting() const;
    bool loadBalanced() const;

    bool autoConnect() const { return _autoConnect; }
    bool trayAvailable() const;
    bool keepInTray() const { return _keepInTray; }
    bool killSwitch() const { return _killSwitch; }
    bool autoFailover() const { return _autoFailover; }
    bool autoUpdate() const { return _autoUpdate; }
    QString periodText() const { return _periodText; }
    qint64 period() const { return _period; }

    int connectionIndex() const { return settings::connectionSegmentIndex(_connectionType); }
    bool sudoRowShown() const;
    QString connectionNote() const;
    QString sudoSubtitle() const { return settings::sudoSubtitle(_sudoVerified); }

    int dnsIndex() const { return _dnsIndex; }
    QString dnsSubtitle() const { return settings::dnsSubtitle(_dnsIndex); }
    QVariantList dnsPresets() const;

    QString versionRowText() const { return settings::versionRowText(_version); }
    QString footerVersionText() const { return settings::footerVersionText(_version); }
    QString deviceText() const { return _deviceText; }
    QString coreVersionText() const { return _coreVersionText; }
    QString deviceLine() const { return settings::deviceLine(_deviceText); }
    QString coreLine() const { return settings::coreLine(_coreVersionText); }

    // Reads the subscription, the e-mail, the connection mode, the password
    // state, the DNS preset and the version again (the screen's redraw).
    Q_INVOKABLE void refresh();
    // Starts loading the device text, then the core version; once only.
    Q_INVOKABLE void loadFooter();
    QCoro::Task<void> loadDeviceText();
    QCoro::Task<void> loadCoreVersionText();

    Q_INVOKABLE void setThemeIndex(int index);
    Q_INVOKABLE void setLanguageIndex(int index);
    Q_INVOKABLE void setAutoConnect(bool on);
    // Closing the window keeps the program in the tray (off: closing quits).
    Q_INVOKABLE void setKeepInTray(bool on);
    // Turning it off also lifts a block it holds now.
    Q_INVOKABLE void setKillSwitch(bool on);
    Q_INVOKABLE void setAutoFailover(bool on);
    Q_INVOKABLE void setOptimizeRouting(bool on);
    Q_INVOKABLE void setLoadBalanced(bool on);
    // Switching auto-update on with a blank period puts 660 into it.
    Q_INVOKABLE void setAutoUpdate(bool on);
    // The input's new text: stores its period and answers the cleaned text
    // (the input takes it, caret at the end, when it differs).
    Q_INVOKABLE QString editPeriod(const QString &text);
    // Stores the mode for the next connect; the running connection stays.
    Q_INVOKABLE void setConnectionIndex(int index);
    QCoro::Task<void> setConnectionIndexTask(int index);

    // Forgets the administrator password and says so for a few seconds.
    Q_INVOKABLE void forgetSudoPassword();
    QCoro::Task<void> forgetSudoPasswordTask();
    // Stores the preset; then, while `dialog` (a popup) is still open, closes
    // it and confirms the choice with a toast.
    Q_INVOKABLE void chooseDns(int value, QObject *dialog = nullptr);
    QCoro::Task<void> chooseDnsTask(int value, QPointer<QObject> dialog);
    // The privacy-policy page in the external browser.
    Q_INVOKABLE void openPrivacyPolicy();
    // A toast; no setting changes.
    Q_INVOKABLE void factoryReset();
    // Stores the signed-out state; while `dialog` is still open confirms with
    // a toast and closes it; then the sign-in screen replaces this one.
    Q_INVOKABLE void signOut(QObject *dialog = nullptr);
    QCoro::Task<void> signOutTask(QPointer<QObject> dialog);

    // Whether the screen holding this object is still shown.
    bool isShown() const;

signals:
    void accountChanged();
    void appStateChanged();
    void autoConnectChanged();
    void keepInTrayChanged();
    void killSwitchChanged();
    void autoFailoverChanged();
    void autoUpdateChanged();
    void periodChanged();
    void connectionChanged();
    void sudoChanged();
    void dnsChanged();
    void versionChanged();
    void footerChanged();

private:
    void refreshAccount();
    void refreshSudo();
    void refreshDns();
    void setPeriod(qint64 period, const QString &text);
    void toast(const QString &text, ToastType type, std::chrono::milliseconds duration = std::chrono::seconds(3));
    AppModel *appModel() const;
    Toaster *toaster() const;
    Navigator *navigator() const;
    qint64 now() const;

    QPointer<AppModel> _appModel;
    QMetaObject::Connection _appModelConnection;
    QPointer<MacosTunHelper> _tunHelper;
    QMetaObject::Connection _tunConnection;
    Toaster *_toaster = nullptr;
    Navigator *_navigator = nullptr;
    Clock _clock;
    TextSource _deviceSource;
    TextSource _coreSource;

    settings::Account _account;
    std::optional<QString> _planName;
    QString _email;

    bool _autoConnect = false;
    bool _keepInTray = false;
    bool _killSwitch = false;
    bool _autoFailover = false;
    bool _autoUpdate = false;
    qint64 _period = 660;
    QString _periodText = QStringLiteral("660");
    ConnectionType _connectionType = ConnectionType::systemProxy;
    bool _sudoVerified = false;
    int _dnsIndex = 0;
    QString _version;
    QString _deviceText = settings::kLoading;
    QString _coreVersionText = settings::kLoading;
    bool _footerRequested = false;
};

}
