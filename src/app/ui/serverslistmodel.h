#pragma once

#include "storage/server.h"

#include <QAbstractListModel>
#include <QColor>
#include <QString>
#include <QTimer>
#include <QtQml/qqml.h>

#include <chrono>
#include <limits>
#include <optional>
#include <vector>

namespace tovana {

// The entries of the server list screen, in stored order: one row per stored
// server, or the three balancing profiles. A row's number is its index in the
// full list; the search (ServerFilterModel) only hides rows.
//
// Besides the entry itself a row carries its latency: the last probe result
// (-1 for a failed probe) or a probe still running. Latency changes reach the
// views as one dataChanged over the changed range and the latency roles only,
// at most once per batch interval, however many results arrive in it.
class ServerListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by ServerListState")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool balancing READ balancing NOTIFY countChanged)
    // Full-list index of the chosen entry; negative (automatic choice) marks none.
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)

public:
    enum Role {
        NameRole = Qt::UserRole + 1,  // "Unknown" when the server has no name
        InfoRole,                     // second line (balancing: the profile's description)
        FlagRole,                     // flag code, "VN" when absent, "AUTO" for the profiles
        TagRole,                      // protocol label, or "<n> MÁY CHỦ" for a profile
        SourceIndexRole,              // the row's index in the full list
        SelectedRole,                 // the chosen entry
        LatencyRole,                  // last result (int), null when none
        LatencyStateRole,             // LatencyState
        LatencyTextRole,              // "42 ms", "timeout" or ""
        LatencyColorRole,             // colour of the indicator's dot; transparent without one
    };

    enum LatencyState { Unknown, Loading, Good, Slow, Timeout };
    Q_ENUM(LatencyState)

    struct Entry {
        QString name;     // as shown
        QString info;
        QString flag;     // as shown
        QString tag;
        QString data;     // the share link (profiles: "lb://<strategy>")
        QString nameKey;  // the stored name in lower case ("" when absent): what the search matches
    };

    explicit ServerListModel(QObject *parent = nullptr);

    // Replaces every entry; latencies are forgotten.
    void setServers(const std::vector<Server> &servers);
    // The three balancing profiles, tagged with the number of stored servers.
    void setProfiles(int storedServerCount);

    int count() const { return int(m_entries.size()); }
    bool balancing() const { return m_balancing; }
    const Entry &entry(int row) const { return m_entries[size_t(row)]; }
    const QString &nameKey(int row) const { return m_entries[size_t(row)].nameKey; }

    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);

    // Latency of one row (ignored outside the list).
    void markLoading(int row);
    void setLatency(int row, int value);
    void forgetLatency(int row);
    // Forgets every result and running probe.
    void clearLatencies();
    std::optional<int> latency(int row) const;
    bool isLoading(int row) const;
    LatencyState latencyState(int row) const;

    // Latency changes are held this long and then sent together (default 64 ms).
    void setBatchInterval(std::chrono::milliseconds interval);
    // Sends the held latency changes now.
    void flushLatencyChanges();
    static QList<int> latencyRoles();

    // The protocol label of a server's data: the scheme before "://" as the
    // screen names it ("VLESS", "SOCKS", "HYSTERIA"...); empty without a scheme
    // (a JSON configuration, no "://", or "://" at the very start).
    static QString protocolOf(const QString &data);
    // unknown without a value, loading while probing; 1-299 good, 300 and
    // above slow, 0 and below (a failed probe is -1) timeout.
    static LatencyState stateOf(std::optional<int> latency, bool loading);
    static QString latencyTextOf(LatencyState state, std::optional<int> latency);
    // Success green, warning amber and brand red for good, slow and
    // timeout; transparent otherwise.
    static QColor latencyColorOf(LatencyState state);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();
    void selectedIndexChanged();

private:
    void resetEntries(std::vector<Entry> entries, bool balancing);
    void touchLatency(int row);

    static constexpr int kNoLatency = std::numeric_limits<int>::min();

    std::vector<Entry> m_entries;
    std::vector<int> m_latency;     // kNoLatency when unknown
    std::vector<char> m_loading;
    bool m_balancing = false;
    int m_selected = -1;

    QTimer m_batch;
    int m_dirtyFirst = -1;
    int m_dirtyLast = -1;
};

}
