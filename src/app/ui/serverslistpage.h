#pragma once

#include "account/screenref.h"
#include "account/serverdownload.h"
#include "frame/toaster.h"
#include "ui/serversprobes.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqml.h>

#include <QCoroTask>

#include <functional>

namespace tovana {

class S;
class ServerFilterModel;
class ServerListModel;

// The state of the server list screen: what the user picks the next connect
// from, either the stored servers (with their latency) or the three balancing
// profiles. Declared inside the screen, so that everything it starts finds the
// screen gone once the navigation took it away.
//
// The screen sets `loadBalancing` and `currentIndex`, calls load() once it is
// created and open() after its first frame; it forwards changeReported() to
// its `onChanged` callback and carries out closeRequested(result): its
// `onClosed` callback with the result (undefined: no choice), then back.
class ServerListState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loadBalancing READ loadBalancing WRITE setLoadBalancing NOTIFY modeChanged)
    // The selected server index the screen was opened with (server mode).
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(tovana::ServerListModel *model READ model CONSTANT)
    Q_PROPERTY(tovana::ServerFilterModel *filter READ filter CONSTANT)
    // Full-list index of the chosen entry.
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(bool downloading READ downloading NOTIFY downloadingChanged)
    Q_PROPERTY(bool probing READ probing NOTIFY probingChanged)
    // Server mode: the list in order of latency instead of stored order; the
    // choice is remembered (SORT_BY_LATENCY). Always off in balancing mode.
    Q_PROPERTY(bool sortByLatency READ sortByLatency WRITE setSortByLatency NOTIFY sortByLatencyChanged)
    Q_PROPERTY(int storedServerCount READ storedServerCount NOTIFY textsChanged)
    // "Load Balancing · <n> máy chủ" or "Vị trí".
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString searchHint READ searchHint NOTIFY modeChanged)
    // Shown when the search matches nothing.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY modeChanged)

public:
    using UpdateServerFunction = std::function<QCoro::Task<ServerDownload>(ScreenRef screen, const S &s)>;

    // What the state works with; anything left empty is the product's own.
    struct Dependencies {
        Toaster *toaster = nullptr;         // the window's (Application::toaster()) when null
        ServerProbes::ProbeFunction probe;  // pingCustom when empty
        UpdateServerFunction updateServer;  // tryUpdateServer when empty
    };

    explicit ServerListState(QObject *parent = nullptr);
    ServerListState(Dependencies dependencies, QObject *parent = nullptr);
    ~ServerListState() override;

    bool loadBalancing() const { return m_balancing; }
    void setLoadBalancing(bool value);
    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index);
    ServerListModel *model() const { return m_model; }
    ServerFilterModel *filter() const { return m_filter; }
    ServerProbes *probes() const { return m_probes; }
    int selectedIndex() const;
    bool downloading() const { return m_downloading; }
    bool probing() const;
    bool sortByLatency() const;
    void setSortByLatency(bool on);
    int storedServerCount() const { return m_storedCount; }
    QString title() const;
    QString searchHint() const;
    QString emptyText() const;

    // Whether the screen holding this state is still shown.
    Q_INVOKABLE bool isShown() const;

    // Reads the entries: the stored servers, selection `currentIndex`; or the
    // profiles, selection the stored profile index.
    Q_INVOKABLE void load();
    // After the screen's first frame: probes every server (server mode, once).
    Q_INVOKABLE void open();
    // open() once `window` (a QQuickWindow) has drawn its next frame; at once
    // (from the event loop) without a window.
    Q_INVOKABLE void openAfterFrame(QObject *window);
    // Probes every server again, at most ServerProbes::kMaxRunning at once
    // (server mode only); also the screen's "measure again".
    Q_INVOKABLE void pingAll();
    // The user chose the entry with this full-list index: it is marked and
    // stored (profile index or DATA_INDEX), changeReported() follows once the
    // store took it, then closeRequested(index) while the screen is shown.
    // Ignored for an index outside the list and once the screen is closing.
    Q_INVOKABLE void select(int sourceIndex);
    // The back button: closeRequested without a result (once).
    Q_INVOKABLE void back();
    // Downloads the server list again and probes the new list (server mode).
    // Ignored while a download runs.
    Q_INVOKABLE void refreshAll();

    // For previews and screenshots: stops probing and shows these latencies by
    // full-list index: a number is a probe result (-1 failed), "loading" a
    // probe running, anything else no result.
    Q_INVOKABLE void showLatencies(const QVariantList &values);

    QCoro::Task<void> choose(int sourceIndex);
    QCoro::Task<void> refresh();
    QCoro::Task<void> downloadServers();

signals:
    void modeChanged();
    void currentIndexChanged();
    void selectedIndexChanged();
    void downloadingChanged();
    void probingChanged();
    void sortByLatencyChanged();
    void textsChanged();
    // After a choice was stored and after a successful download.
    void changeReported();
    // The screen is to close with `result`: the chosen index, or undefined.
    void closeRequested(const QVariant &result);

private:
    void setDownloading(bool value);
    void reloadEntries();
    void toast(const QString &text, ToastType type);

    Dependencies m_deps;
    ServerListModel *m_model;
    ServerFilterModel *m_filter;
    ServerProbes *m_probes;
    bool m_balancing = false;
    int m_currentIndex = 0;
    int m_storedCount = 0;
    bool m_loaded = false;
    bool m_opened = false;
    bool m_downloading = false;
    bool m_closing = false;
};

}
