#pragma once

#include <QSortFilterProxyModel>
#include <QString>
#include <QTimer>
#include <QtQml/qqml.h>

#include <chrono>
#include <optional>
#include <vector>

namespace tovana {

class ServerListModel;

// The search of the server list screen over a ServerListModel: an entry
// matches when the search text, trimmed and in lower case, is empty or is
// contained in the entry's stored name in lower case. Matches keep their
// order; sourceIndex() gives a shown row's index in the full list, which is
// what every action uses.
//
// Shown rows are in stored order, or, with byLatency, in order of their last
// measured latency: fastest first, then failed probes, then servers without
// a result, stored order among equals. A server being probed again keeps its
// place by its last result until the new one arrives. New results move rows
// in batches, at most once per reorder interval, and not while orderHeld (a
// press on a row, the list moving): the row under the pointer stays the row
// it was until the press is over.
class ServerFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by ServerListState")
    Q_PROPERTY(QString filterText READ filterText WRITE setFilterText NOTIFY filterTextChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool byLatency READ byLatency WRITE setByLatency NOTIFY byLatencyChanged)
    Q_PROPERTY(bool orderHeld READ orderHeld WRITE setOrderHeld NOTIFY orderHeldChanged)

public:
    explicit ServerFilterModel(QObject *parent = nullptr);

    void setServerModel(ServerListModel *model);

    QString filterText() const { return m_text; }
    void setFilterText(const QString &text);
    int count() const { return rowCount(); }

    // The full-list index of a shown row; -1 outside the shown rows.
    Q_INVOKABLE int sourceIndex(int proxyRow) const;
    // The shown row of a full-list index; -1 when it is hidden or outside the list.
    Q_INVOKABLE int proxyRow(int sourceIndex) const;

    bool byLatency() const { return m_byLatency; }
    void setByLatency(bool on);
    bool orderHeld() const { return m_held; }
    void setOrderHeld(bool held);
    // Results move rows at most this often (default 400 ms).
    void setReorderInterval(std::chrono::milliseconds interval);
    // Puts the rows in order now (unless held); nothing while not byLatency.
    // What the end of a reorder interval does.
    Q_INVOKABLE void reorderNow();
    // A reorder waits for its interval or for the hold to end.
    bool reorderPending() const { return m_reorderPending; }

    // Orders two full-list rows by latency: measured (fastest first), then
    // failed, then without a result; the stored order among equals.
    static bool latencyLess(std::optional<int> a, int rowA, std::optional<int> b, int rowB);

signals:
    void filterTextChanged();
    void countChanged();
    void byLatencyChanged();
    void orderHeldChanged();
    // Shown rows are about to change places, and did (a sort, or back to stored order).
    void orderAboutToChange();
    void orderChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    bool matches(int sourceRow) const;
    void refilter();
    void onSourceDataChanged(const QModelIndex &first, const QModelIndex &last, const QList<int> &roles);
    void scheduleReorder();

    // More runs of changed rows than this: the filter is applied as one reset-like change.
    static constexpr int kMaxChangeRuns = 32;

    ServerListModel *m_model = nullptr;
    QMetaObject::Connection m_resetConnection;
    QMetaObject::Connection m_dataConnection;
    QTimer m_reorder;
    bool m_byLatency = false;
    bool m_held = false;
    bool m_reorderPending = false;
    QString m_text;
    QString m_query;  // m_text trimmed, in lower case
    bool m_hideAll = false;
    // The decision for each source row under m_query, once refilter() ran
    // for the current entries; empty otherwise (rows are then matched as asked).
    std::vector<char> m_accepted;
};

}
