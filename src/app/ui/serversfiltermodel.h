#pragma once

#include <QSortFilterProxyModel>
#include <QString>
#include <QtQml/qqml.h>

#include <vector>

namespace tovana {

class ServerListModel;

// The search of the server list screen over a ServerListModel: an entry
// matches when the search text, trimmed and in lower case, is empty or is
// contained in the entry's stored name in lower case. Matches keep their
// order; sourceIndex() gives a shown row's index in the full list, which is
// what every action uses.
class ServerFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by ServerListState")
    Q_PROPERTY(QString filterText READ filterText WRITE setFilterText NOTIFY filterTextChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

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

signals:
    void filterTextChanged();
    void countChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    bool matches(int sourceRow) const;
    void refilter();

    // More runs of changed rows than this: the filter is applied as one reset-like change.
    static constexpr int kMaxChangeRuns = 32;

    ServerListModel *m_model = nullptr;
    QMetaObject::Connection m_resetConnection;
    QString m_text;
    QString m_query;  // m_text trimmed, in lower case
    bool m_hideAll = false;
    // The decision for each source row under m_query, once refilter() ran
    // for the current entries; empty otherwise (rows are then matched as asked).
    std::vector<char> m_accepted;
};

}
