#pragma once

#include "ui/homecontroller.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqml.h>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tovana {

class AppModel;
class Toaster;
struct LoadBalancingProfile;
struct Server;

// The rules of the home screen: every text and choice it derives from the
// controller, the stored subscription and the device identity.
namespace home {

// The account's plan as the home screen reads it from SUBSCRIBE_INFO.
struct Plan {
    bool hasPlan = false;
    // u + d (absent values count 0), and transfer_enable; counts that are not
    // numbers, and negative u and d, count 0; fractions are dropped.
    qint64 used = 0;
    qint64 allowance = 0;
    // Whole days until expired_at; none when the plan has no end.
    std::optional<qint64> daysLeft;
    // user_id, else id, as text; "" when neither is there.
    QString userId;

    bool unlimited() const { return allowance < 1; }
    // used / allowance limited to 0..1; 0 when unlimited.
    double fraction() const;
    bool exhausted() const { return !unlimited() && used >= allowance; }
    bool expired() const { return daysLeft.has_value() && *daysLeft < 0; }
    // The plan strip shows only for a plan that ran out of time or traffic.
    bool stripShown() const { return hasPlan && (exhausted() || expired()); }

    // Text that is missing, unreadable or not a JSON object: no plan.
    static Plan fromSubscription(const std::optional<QString> &text, qint64 nowMs);
};

// "Không Có" without a plan, "Trọn Đời" without an end, "Hết Hạn" once
// expired, else "<n> Ngày".
QString expiryLabel(const Plan &plan);
// "100%" from 100 up; no decimals from 10; one decimal below.
QString percentText(double fraction);

enum class BarTone { Brand, Warning, Success };
// Brand when full, warning from 0.8, success below.
BarTone barTone(double fraction);

// Right side of the strip's first row: "Không giới hạn", or used, " / ",
// allowance, two spaces and the percentage.
QString usageText(const Plan &plan);
// The strip's warning row; "" when the plan has neither run out of time nor traffic.
QString planWarning(const Plan &plan);

// "Đang Kết Nối...", "Vui Lòng Chờ...", `connectedText` or "Đã Ngắt Kết Nối".
QString statusTitle(bool connecting, bool coolingDown, bool connected, const QString &connectedText);
// The line under the status while connected and traffic does not pass as it
// should, in the current language; empty otherwise.
QString healthLine(bool connected, ConnectionHealth::State health);
// "IP mới" / "IP thật", then " · đang kiểm tra..." while looking, else the
// address and the place when known.
QString ipLine(bool connected, const std::optional<QString> &ip, const std::optional<QString> &place);

// The three values of the data strip.
struct Stats {
    QString clock;
    QString download;
    QString upload;
};
// The clock and the byte totals when connected; "00:00:00", "--", "--" otherwise.
Stats stats(bool connected, const QString &clockText, qint64 download, qint64 upload);

// The mode recorded at connect while a connection is made or held, else the
// application's flag.
bool effectiveBalanced(const QString &state, std::optional<bool> connectedBalanced, bool appBalanced);
// The profile recorded at connect while a balanced connection is made or
// held, else the stored one.
const LoadBalancingProfile &effectiveProfile(const QString &state, bool balanced,
                                             std::optional<int> connectedProfileIndex, qint64 storedProfileIndex);

// The location card: flag code, name and status line.
struct Location {
    QString flag;
    QString name;
    QString status;
};
// Balancing: "AUTO", the profile's title, "<n> máy chủ · <description>".
// One server: the shown server, "Đang kết nối" when connected, else "Sẵn sàng".
Location location(bool balanced, const LoadBalancingProfile &profile, int serverCount, const Server &shown,
                  bool connected);

// Why "Đổi" does not open the server list; "" when it may.
QString changeServerRefusal(bool busy, bool connected, bool balanced);
// The index the server list opens with: the profile's in balancing mode,
// else the selected server's (0 when there is none).
qint64 serverListIndex(bool balanced, const LoadBalancingProfile &profile, std::optional<qint64> selectedIndex);
// A whole number the server list closed with; none for a close without a
// result (undefined, null) or anything that is not a whole number.
std::optional<qint64> serverListResult(const QVariant &result);
// The toast after a choice in the server list: a new balancing profile
// chosen while connected applies next time.
QString choiceToast(bool balanced, bool connectedAtPress);

// "..." until known; a hash of at most 16 characters whole; else its first
// 8 characters, "…" and its last 6.
QString maskHash(const std::optional<QString> &hash);
// "ID <user id>  ·  " when there is one, then "HWID <masked hash>".
QString deviceLine(const QString &userId, const QString &maskedHash);

}

// Everything the home screen shows that is derived, from its controller, the
// application's flags, the stored subscription and the device identity; and
// what its "Đổi" button and device footer do. Declared inside the screen:
//
//     HomeViewModel { id: home; controller: controller; connectedText: S.connected }
class HomeViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tovana::HomeController *controller READ controller WRITE setController NOTIFY controllerChanged)
    // S.connected in the current language.
    Q_PROPERTY(QString connectedText READ connectedText WRITE setConnectedText NOTIFY connectedTextChanged)

    Q_PROPERTY(bool connected READ connected NOTIFY statusChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY statusChanged)
    Q_PROPERTY(QString statusTitle READ statusTitle NOTIFY statusChanged)
    Q_PROPERTY(QString ipLine READ ipLine NOTIFY statusChanged)
    Q_PROPERTY(QString clockValue READ clockValue NOTIFY statusChanged)
    Q_PROPERTY(QString downloadValue READ downloadValue NOTIFY statusChanged)
    Q_PROPERTY(QString uploadValue READ uploadValue NOTIFY statusChanged)
    // Connected, but traffic does not pass as it should: the line saying so.
    Q_PROPERTY(bool degraded READ degraded NOTIFY statusChanged)
    Q_PROPERTY(QString healthLine READ healthLine NOTIFY statusChanged)
    // No traffic through the one server chosen: moving to the fastest other one is offered.
    Q_PROPERTY(bool failoverOffered READ failoverOffered NOTIFY statusChanged)

    Q_PROPERTY(bool effectiveBalanced READ effectiveBalanced NOTIFY locationChanged)
    Q_PROPERTY(int effectiveProfileIndex READ effectiveProfileIndex NOTIFY locationChanged)
    Q_PROPERTY(QString locationFlag READ locationFlag NOTIFY locationChanged)
    Q_PROPERTY(QString locationName READ locationName NOTIFY locationChanged)
    Q_PROPERTY(QString locationStatus READ locationStatus NOTIFY locationChanged)

    Q_PROPERTY(bool planShown READ planShown NOTIFY planChanged)
    // "HSD " and the expiry label.
    Q_PROPERTY(QString expiryText READ expiryText NOTIFY planChanged)
    Q_PROPERTY(QString usageText READ usageText NOTIFY planChanged)
    Q_PROPERTY(bool planUnlimited READ planUnlimited NOTIFY planChanged)
    Q_PROPERTY(qreal planFraction READ planFraction NOTIFY planChanged)
    Q_PROPERTY(Tone planTone READ planTone NOTIFY planChanged)
    Q_PROPERTY(QString planWarning READ planWarning NOTIFY planChanged)

    Q_PROPERTY(QString userId READ userId NOTIFY planChanged)
    Q_PROPERTY(bool hashKnown READ hashKnown NOTIFY deviceChanged)
    Q_PROPERTY(QString maskedHash READ maskedHash NOTIFY deviceChanged)
    Q_PROPERTY(QString deviceLine READ deviceLine NOTIFY deviceChanged)

public:
    enum Tone { Brand, Warning, Success };
    Q_ENUM(Tone)

    using Clock = std::function<qint64()>;
    using HashSource = std::function<QCoro::Task<QString>()>;

    explicit HomeViewModel(QObject *parent = nullptr);

    // Stand-ins for tests; the application's otherwise.
    void setAppModel(AppModel *model);
    void setToaster(Toaster *toaster) { _toaster = toaster; }
    void setClock(Clock clock) { _clock = std::move(clock); }
    // The device hash; MD5 of the device ID text when not set.
    void setHashSource(HashSource source) { _hashSource = std::move(source); }

    HomeController *controller() const { return _controller.data(); }
    void setController(HomeController *controller);
    QString connectedText() const { return _connectedText; }
    void setConnectedText(const QString &text);

    bool connected() const { return _connected; }
    bool busy() const { return _busy; }
    QString statusTitle() const { return _statusTitle; }
    QString ipLine() const { return _ipLine; }
    QString clockValue() const { return _stats.clock; }
    QString downloadValue() const { return _stats.download; }
    QString uploadValue() const { return _stats.upload; }
    bool degraded() const { return !_healthLine.isEmpty(); }
    QString healthLine() const { return _healthLine; }
    bool failoverOffered() const { return _failoverOffered; }
    // Moves the connection to the fastest reachable other server.
    Q_INVOKABLE void failover();

    bool effectiveBalanced() const { return _balanced; }
    int effectiveProfileIndex() const { return _profileIndex; }
    QString locationFlag() const { return _location.flag; }
    QString locationName() const { return _location.name; }
    QString locationStatus() const { return _location.status; }

    bool planShown() const { return _plan.stripShown(); }
    QString expiryText() const;
    QString usageText() const { return home::usageText(_plan); }
    bool planUnlimited() const { return _plan.unlimited(); }
    qreal planFraction() const { return _plan.fraction(); }
    Tone planTone() const;
    QString planWarning() const { return home::planWarning(_plan); }
    QString userId() const { return _plan.userId; }
    const home::Plan &plan() const { return _plan; }

    bool hashKnown() const { return _hash.has_value(); }
    QString maskedHash() const { return home::maskHash(_hash); }
    QString deviceLine() const { return home::deviceLine(_plan.userId, maskedHash()); }
    std::optional<QString> deviceHash() const { return _hash; }

    // Reads the stored subscription again (also done on every refresh of it).
    Q_INVOKABLE void refreshPlan();
    // Computes the device hash once; later calls do nothing.
    Q_INVOKABLE void loadDeviceHash();
    QCoro::Task<void> loadDeviceHashTask();

    // "Đổi": the refusal as a toast and {} while connecting or cooling down,
    // or while connected to one server; else what the server list opens with:
    // {currentIndex, isLoadBalancing, connectedAtPress}.
    Q_INVOKABLE QVariantMap serverListRequest();
    // The server list closed with `result` (undefined: without one), for the
    // `request` it was opened with. Nothing happens once the screen is gone.
    Q_INVOKABLE void serverListClosed(const QVariantMap &request, const QVariant &result);

    // Puts the whole device hash on the clipboard and confirms with a toast;
    // false (and nothing done) while the hash is not known.
    Q_INVOKABLE bool copyDeviceHash();

    // Whether the screen holding this object is still shown.
    bool isShown() const;

signals:
    void controllerChanged();
    void connectedTextChanged();
    void statusChanged();
    void locationChanged();
    void planChanged();
    void deviceChanged();

private:
    void rebuildStatus();
    void rebuildLocation();
    void toast(const QString &text);
    AppModel *appModel() const;
    qint64 now() const;

    QPointer<HomeController> _controller;
    QList<QMetaObject::Connection> _connections;
    QPointer<AppModel> _appModel;
    QMetaObject::Connection _appModelConnection;
    Toaster *_toaster = nullptr;
    Clock _clock;
    HashSource _hashSource;
    QString _connectedText;

    bool _connected = false;
    bool _busy = false;
    QString _statusTitle;
    QString _ipLine;
    QString _healthLine;
    bool _failoverOffered = false;
    home::Stats _stats;
    QString _lastState;

    bool _balanced = false;
    int _profileIndex = 0;
    home::Location _location;

    home::Plan _plan;

    bool _hashRequested = false;
    std::optional<QString> _hash;
};

}
