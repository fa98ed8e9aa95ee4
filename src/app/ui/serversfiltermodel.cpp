#include "ui/serversfiltermodel.h"

#include "ui/serverslistmodel.h"

namespace tovana {

ServerFilterModel::ServerFilterModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    // Rows change only through the source's resets; results (dataChanged)
    // never move a row in or out.
    setDynamicSortFilter(false);
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(this, signal, this, &ServerFilterModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &ServerFilterModel::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &ServerFilterModel::countChanged);
    m_reorder.setSingleShot(true);
    m_reorder.setInterval(std::chrono::milliseconds(400));
    connect(&m_reorder, &QTimer::timeout, this, &ServerFilterModel::reorderNow);
}

void ServerFilterModel::setServerModel(ServerListModel *model)
{
    disconnect(m_resetConnection);
    disconnect(m_dataConnection);
    m_model = model;
    m_accepted.clear();
    // New entries: the decisions kept for the old ones no longer apply.
    if (m_model) {
        m_resetConnection = connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this,
                                    [this] { m_accepted.clear(); });
        m_dataConnection = connect(m_model, &QAbstractItemModel::dataChanged, this,
                                   &ServerFilterModel::onSourceDataChanged);
    }
    setSourceModel(model);
}

void ServerFilterModel::setByLatency(bool on)
{
    if (on == m_byLatency)
        return;
    m_byLatency = on;
    m_reorder.stop();
    m_reorderPending = false;
    // Asked for by the user: at once, even under a hold.
    emit orderAboutToChange();
    sort(on ? 0 : -1);
    emit byLatencyChanged();
    emit orderChanged();
}

void ServerFilterModel::setOrderHeld(bool held)
{
    if (held == m_held)
        return;
    m_held = held;
    emit orderHeldChanged();
    // Not at once: the release that ends a press is followed by its click,
    // which must still find the row it was pressed on.
    if (!m_held && m_reorderPending && !m_reorder.isActive())
        m_reorder.start();
}

void ServerFilterModel::setReorderInterval(std::chrono::milliseconds interval)
{
    m_reorder.setInterval(interval);
}

void ServerFilterModel::onSourceDataChanged(const QModelIndex &, const QModelIndex &, const QList<int> &roles)
{
    if (m_byLatency && (roles.isEmpty() || roles.contains(ServerListModel::LatencyRole)))
        scheduleReorder();
}

void ServerFilterModel::scheduleReorder()
{
    m_reorderPending = true;
    // Not restarted: results arriving steadily still move rows once per interval.
    if (!m_reorder.isActive())
        m_reorder.start();
}

void ServerFilterModel::reorderNow()
{
    m_reorder.stop();
    if (!m_byLatency) {
        m_reorderPending = false;
        return;
    }
    if (m_held) {
        m_reorderPending = true;
        return;
    }
    m_reorderPending = false;
    emit orderAboutToChange();
    sort(0);
    emit orderChanged();
}

bool ServerFilterModel::latencyLess(std::optional<int> a, int rowA, std::optional<int> b, int rowB)
{
    // 0: measured, 1: failed, 2: no result.
    const auto rank = [](std::optional<int> v) { return !v ? 2 : (*v > 0 ? 0 : 1); };
    const int ra = rank(a);
    const int rb = rank(b);
    if (ra != rb)
        return ra < rb;
    if (ra == 0 && *a != *b)
        return *a < *b;
    return rowA < rowB;
}

bool ServerFilterModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    if (!m_model)
        return left.row() < right.row();
    return latencyLess(m_model->latency(left.row()), left.row(), m_model->latency(right.row()), right.row());
}

void ServerFilterModel::setFilterText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit filterTextChanged();
    const QString query = text.trimmed().toLower();
    if (query == m_query)
        return;
    m_query = query;
    refilter();
}

bool ServerFilterModel::matches(int sourceRow) const
{
    return m_query.isEmpty() || (m_model && m_model->nameKey(sourceRow).contains(m_query));
}

void ServerFilterModel::refilter()
{
    const int rows = m_model ? m_model->rowCount() : 0;
    std::vector<char> accepted(size_t(rows), 0);
    for (int row = 0; row < rows; ++row)
        accepted[size_t(row)] = matches(row);

    // Refiltering in place sends one change per run of rows that appear or
    // go: few for a narrower text, thousands when a first letter hides most
    // of the list or clearing the search brings it back. Past a few dozen
    // runs, hiding every row and then showing the matches gives two
    // contiguous changes that views take in one go, reusing their delegates.
    int runs = kMaxChangeRuns + 1;
    if (m_accepted.size() == accepted.size()) {
        runs = 0;
        bool changing = false;
        for (size_t row = 0; row < accepted.size() && runs <= kMaxChangeRuns; ++row) {
            const bool changes = accepted[row] != m_accepted[row];
            if (changes && !changing)
                ++runs;
            changing = changes;
        }
    }
    if (runs > kMaxChangeRuns) {
        m_hideAll = true;
        invalidateRowsFilter();
        m_hideAll = false;
    }
    m_accepted = std::move(accepted);
    invalidateRowsFilter();
    // Rows that come back are put in by stored order: the shown ones are sorted again.
    if (m_byLatency) {
        emit orderAboutToChange();
        sort(0);
        emit orderChanged();
    }
}

int ServerFilterModel::sourceIndex(int proxyRow) const
{
    if (proxyRow < 0 || proxyRow >= rowCount())
        return -1;
    return mapToSource(index(proxyRow, 0)).row();
}

int ServerFilterModel::proxyRow(int sourceIndex) const
{
    if (!m_model || sourceIndex < 0 || sourceIndex >= m_model->rowCount())
        return -1;
    const QModelIndex shown = mapFromSource(m_model->index(sourceIndex, 0));
    return shown.isValid() ? shown.row() : -1;
}

bool ServerFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    if (m_hideAll)
        return false;
    if (size_t(sourceRow) < m_accepted.size())
        return m_accepted[size_t(sourceRow)];
    return matches(sourceRow);
}

}
