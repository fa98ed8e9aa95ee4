/*
 * Keeps the server list's rows as a vector of Entry, with parallel per-row latency and loading
 * vectors that have the same size. resetEntries() rebuilds all three, either from stored servers
 * or from the balancing profiles. Probe updates write the vectors at once and widen one dirty row
 * range. A single-shot timer later flushes that range as one dataChanged over the latency roles.
 * data() derives state, text and colour from the stored value on every read.
 */
#include "ui/serverslistmodel.h"

#include "config/loadbalancingprofile.h"
#include "ui/uitheme.h"

#include <QCoreApplication>

#include <algorithm>

namespace tovana {

namespace {

// An absent value gives a null QString; for nameKey this means a nameless server matches only an
// empty search.
QString text(const std::optional<std::string> &value)
{
    return value ? QString::fromStdString(*value) : QString();
}

}

ServerListModel::ServerListModel(QObject *parent)
    : QAbstractListModel(parent)
{
    m_batch.setSingleShot(true);
    m_batch.setInterval(std::chrono::milliseconds(64));
    connect(&m_batch, &QTimer::timeout, this, &ServerListModel::flushLatencyChanges);
}

void ServerListModel::setServers(const std::vector<Server> &servers)
{
    std::vector<Entry> entries;
    entries.reserve(servers.size());
    for (const Server &server : servers) {
        Entry entry;
        // The shown name falls back to "Unknown", but nameKey below is built from the stored name
        // alone.
        entry.name = server.name ? QString::fromStdString(*server.name) : tr("Unknown");
        entry.info = text(server.info);
        entry.flag = server.flag ? QString::fromStdString(*server.flag) : QStringLiteral("VN");
        entry.data = text(server.data);
        entry.tag = protocolOf(entry.data);
        entry.nameKey = text(server.name).toLower();
        entries.push_back(std::move(entry));
    }
    resetEntries(std::move(entries), false);
}

void ServerListModel::setProfiles(int storedServerCount)
{
    std::vector<Entry> entries;
    // Every profile gets the same tag, e.g. 12 stored servers give "12 MÁY CHỦ".
    const QString tag = QString::number(storedServerCount) + tr(" MÁY CHỦ");
    for (const LoadBalancingProfile &profile : LoadBalancingProfile::all()) {
        Entry entry;
        entry.name = QCoreApplication::translate("Tovana", profile.title.c_str());
        entry.info = QCoreApplication::translate("Tovana", profile.description.c_str());
        entry.flag = QStringLiteral("AUTO");
        entry.tag = tag;
        const std::string_view strategy = toString(profile.strategy);
        entry.data = QStringLiteral("lb://") + QString::fromUtf8(strategy.data(), qsizetype(strategy.size()));
        entry.nameKey = entry.name.toLower();
        entries.push_back(std::move(entry));
    }
    resetEntries(std::move(entries), true);
}

void ServerListModel::resetEntries(std::vector<Entry> entries, bool balancing)
{
    // Compared after the reset: balancing shares countChanged as its notify signal, so a switch of
    // mode with an equal count still emits.
    const int before = count();
    const bool wasBalancing = m_balancing;
    // A pending dirty range points at the old rows; it is dropped so no dataChanged is sent for
    // stale indices.
    m_batch.stop();
    m_dirtyFirst = m_dirtyLast = -1;
    beginResetModel();
    m_entries = std::move(entries);
    m_balancing = balancing;
    // Every index check in the latency methods relies on these vectors matching m_entries in size.
    m_latency.assign(m_entries.size(), kNoLatency);
    m_loading.assign(m_entries.size(), 0);
    endResetModel();
    if (before != count() || wasBalancing != m_balancing)
        emit countChanged();
}

void ServerListModel::setSelectedIndex(int index)
{
    if (index == m_selected)
        return;
    const int previous = m_selected;
    m_selected = index;
    // Both the old and the new row are repainted, e.g. 2 to 5 emits for rows 2 and 5; negative or
    // out-of-range rows are skipped.
    for (int row : {previous, index}) {
        if (row >= 0 && row < count())
            emit dataChanged(this->index(row), this->index(row), {SelectedRole});
    }
    emit selectedIndexChanged();
}

void ServerListModel::markLoading(int row)
{
    // A row already loading is not marked dirty again.
    if (row < 0 || row >= count() || m_loading[size_t(row)])
        return;
    m_loading[size_t(row)] = 1;
    touchLatency(row);
}

void ServerListModel::setLatency(int row, int value)
{
    if (row < 0 || row >= count())
        return;
    m_loading[size_t(row)] = 0;
    // Stored as given: 0 or below reads as a timeout in stateOf().
    m_latency[size_t(row)] = value;
    touchLatency(row);
}

void ServerListModel::forgetLatency(int row)
{
    if (row < 0 || row >= count())
        return;
    m_loading[size_t(row)] = 0;
    m_latency[size_t(row)] = kNoLatency;
    touchLatency(row);
}

void ServerListModel::clearLatencies()
{
    if (m_entries.empty())
        return;
    std::fill(m_latency.begin(), m_latency.end(), kNoLatency);
    std::fill(m_loading.begin(), m_loading.end(), 0);
    // The whole list becomes one dirty range, sent as a single dataChanged after the interval.
    m_dirtyFirst = 0;
    m_dirtyLast = count() - 1;
    if (!m_batch.isActive())
        m_batch.start();
}

std::optional<int> ServerListModel::latency(int row) const
{
    // The sentinel is the lowest int, so every real result, -1 included, counts as a value.
    if (row < 0 || row >= count() || m_latency[size_t(row)] == kNoLatency)
        return std::nullopt;
    return m_latency[size_t(row)];
}

bool ServerListModel::isLoading(int row) const
{
    return row >= 0 && row < count() && m_loading[size_t(row)];
}

ServerListModel::LatencyState ServerListModel::latencyState(int row) const
{
    return stateOf(latency(row), isLoading(row));
}

void ServerListModel::touchLatency(int row)
{
    // The range only widens: touching rows 7, 3 and 9 reports 3 to 9, unchanged rows in between
    // included.
    m_dirtyFirst = m_dirtyFirst < 0 ? row : std::min(m_dirtyFirst, row);
    m_dirtyLast = std::max(m_dirtyLast, row);
    // Not restarted, so steady results are still flushed once per interval.
    if (!m_batch.isActive())
        m_batch.start();
}

void ServerListModel::setBatchInterval(std::chrono::milliseconds interval)
{
    m_batch.setInterval(interval);
}

void ServerListModel::flushLatencyChanges()
{
    // Stopped because the flush may also be called directly, before the timer fires.
    m_batch.stop();
    if (m_dirtyFirst < 0)
        return;
    const int first = m_dirtyFirst;
    // Clamped to the current last row; when first exceeds last nothing is sent.
    const int last = std::min(m_dirtyLast, count() - 1);
    m_dirtyFirst = m_dirtyLast = -1;
    if (first <= last)
        emit dataChanged(index(first), index(last), latencyRoles());
}

QList<int> ServerListModel::latencyRoles()
{
    return {LatencyRole, LatencyStateRole, LatencyTextRole, LatencyColorRole};
}

QString ServerListModel::protocolOf(const QString &data)
{
    const QString trimmed = data.trimmed();
    // -1 (no "://") and 0 ("://" at the start) both give an empty label.
    const qsizetype end = trimmed.indexOf(QStringLiteral("://"));
    if (end <= 0)
        return {};
    const QString scheme = trimmed.left(end).toLower();
    static const QHash<QString, QString> labels{
        {QStringLiteral("vless"), QStringLiteral("VLESS")},
        {QStringLiteral("vmess"), QStringLiteral("VMESS")},
        {QStringLiteral("trojan"), QStringLiteral("TROJAN")},
        {QStringLiteral("ss"), QStringLiteral("SS")},
        {QStringLiteral("ssr"), QStringLiteral("SSR")},
        {QStringLiteral("socks"), QStringLiteral("SOCKS")},
        {QStringLiteral("socks5"), QStringLiteral("SOCKS")},
        {QStringLiteral("hysteria"), QStringLiteral("HYSTERIA")},
        {QStringLiteral("hysteria2"), QStringLiteral("HYSTERIA")},
        {QStringLiteral("hy2"), QStringLiteral("HYSTERIA")},
        {QStringLiteral("tuic"), QStringLiteral("TUIC")},
        {QStringLiteral("wireguard"), QStringLiteral("WIREGUARD")},
        {QStringLiteral("wg"), QStringLiteral("WIREGUARD")},
    };
    // An unlisted scheme is shown in upper case, e.g. "http" gives "HTTP".
    return labels.value(scheme, scheme.toUpper());
}

ServerListModel::LatencyState ServerListModel::stateOf(std::optional<int> latency, bool loading)
{
    // Loading takes precedence over a stored result: a row being probed again shows Loading while
    // it keeps its latency.
    if (loading)
        return Loading;
    if (!latency)
        return Unknown;
    if (*latency <= 0)
        return Timeout;
    // Example: 299 is Good, 300 is Slow.
    return *latency < 300 ? Good : Slow;
}

QString ServerListModel::latencyTextOf(LatencyState state, std::optional<int> latency)
{
    switch (state) {
    case Good:
    case Slow:
        // Good and Slow only arise with a value, so the fallback 0 is not shown.
        return QString::number(latency.value_or(0)) + QStringLiteral(" ms");
    case Timeout:
        return tr("timeout");
    case Unknown:
    case Loading:
        break;
    }
    return {};
}

QColor ServerListModel::latencyColorOf(LatencyState state)
{
    // The status colours are the same in both themes.
    static const UiTheme::Roles roles = UiTheme::lightRoles();
    switch (state) {
    case Good:
        return roles.success;
    case Slow:
        return roles.warning;
    case Timeout:
        return roles.brand;
    case Unknown:
    case Loading:
        break;
    }
    return QColor(Qt::transparent);
}

int ServerListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: any valid parent has no children.
    return parent.isValid() ? 0 : count();
}

QVariant ServerListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const int row = index.row();
    const Entry &e = m_entries[size_t(row)];
    switch (role) {
    case NameRole:
        return e.name;
    case InfoRole:
        return e.info;
    case FlagRole:
        return e.flag;
    case TagRole:
        return e.tag;
    case SourceIndexRole:
        // Equal to the row here; read through the filter proxy, it still gives the full-list
        // index.
        return row;
    case SelectedRole:
        // A negative selection never equals a row, so no row reads as selected.
        return row == m_selected;
    case LatencyRole: {
        const auto value = latency(row);
        // A null QVariant when there is no result, so QML sees no number.
        return value ? QVariant(*value) : QVariant();
    }
    case LatencyStateRole:
        return int(latencyState(row));
    case LatencyTextRole:
        return latencyTextOf(latencyState(row), latency(row));
    case LatencyColorRole:
        return latencyColorOf(latencyState(row));
    default:
        return {};
    }
}

QHash<int, QByteArray> ServerListModel::roleNames() const
{
    // The names the QML delegates bind to; each maps to one case in data().
    return {
        {NameRole, "name"},
        {InfoRole, "info"},
        {FlagRole, "flag"},
        {TagRole, "tag"},
        {SourceIndexRole, "sourceIndex"},
        {SelectedRole, "selected"},
        {LatencyRole, "latency"},
        {LatencyStateRole, "latencyState"},
        {LatencyTextRole, "latencyText"},
        {LatencyColorRole, "latencyColor"},
    };
}

}
