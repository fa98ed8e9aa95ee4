/*
 * Drives the server list screen: ServerListState owns a ServerListModel of entries, a
 * ServerFilterModel over it and a ServerProbes that measures latencies, and it writes probe starts
 * and results back into the model by full-list index. The screen sets the mode and current index,
 * calls load() to fill the model from the stored list, and then calls open() after its first frame
 * to start probing in server mode. select() stores the choice through Utils and then asks the
 * screen to close. refreshAll() downloads a new list through the injected or default updateServer
 * function, then reloads it and probes it again. Coroutines keep a QPointer to the state and stop
 * if it was destroyed while they waited.
 */
#include "ui/serverslistpage.h"

#include "account/serverlistupdated.h"
#include "frame/application.h"
#include "frame/s.h"
#include "frame/screenpresence.h"
#include "storage/settings.h"
#include "ui/serversfiltermodel.h"
#include "ui/serverslistmodel.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QQuickWindow>

#include <exception>

namespace tovana {

namespace {

Q_LOGGING_CATEGORY(lcServerList, "tovana.ui.servers")

}

ServerListState::ServerListState(QObject *parent)
    : ServerListState(Dependencies{}, parent)
{
}

ServerListState::ServerListState(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_model(new ServerListModel(this))
    , m_filter(new ServerFilterModel(this))
    , m_probes(new ServerProbes(this, m_deps.probe))
{
    // An empty updateServer falls back to tryUpdateServer, so downloadServers() can call
    // m_deps.updateServer without checking it.
    if (!m_deps.updateServer)
        m_deps.updateServer = [](ScreenRef screen, const S &s) { return tryUpdateServer(std::move(screen), s); };
    m_filter->setServerModel(m_model);
    connect(m_model, &ServerListModel::selectedIndexChanged, this, &ServerListState::selectedIndexChanged);
    connect(m_probes, &ServerProbes::runningChanged, this, &ServerListState::probingChanged);
    // Probe indices are model rows, because pingAll() builds the probe list one entry per row.
    m_probes->onStarted = [this](int index) { m_model->markLoading(index); };
    m_probes->onFinished = [this](int index, int latency) { m_model->setLatency(index, latency); };
}

ServerListState::~ServerListState()
{
    // The probes go first: nothing they report may reach the model being destroyed.
    delete m_probes;
    // Nulling the pointer makes probing() answer false for the rest of destruction instead of
    // reading a deleted object.
    m_probes = nullptr;
}

void ServerListState::setLoadBalancing(bool value)
{
    if (value == m_balancing)
        return;
    m_balancing = value;
    emit modeChanged();
    emit textsChanged();
    // Switching mode after load() reloads at once, so the model holds servers or profiles to match
    // the new mode; before the first load() only the flag changes.
    if (m_loaded)
        load();
}

void ServerListState::setCurrentIndex(int index)
{
    if (index == m_currentIndex)
        return;
    m_currentIndex = index;
    emit currentIndexChanged();
    // In balancing mode the selection is the stored profile index, so the server index is only
    // remembered here.
    if (m_loaded && !m_balancing)
        m_model->setSelectedIndex(index);
}

int ServerListState::selectedIndex() const
{
    return m_model->selectedIndex();
}

bool ServerListState::probing() const
{
    return m_probes && m_probes->isRunning();
}

bool ServerListState::sortByLatency() const
{
    return m_filter->byLatency();
}

void ServerListState::setSortByLatency(bool on)
{
    // Balancing mode keeps the latency order off, so a request made there is dropped.
    if (m_balancing || on == m_filter->byLatency())
        return;
    m_filter->setByLatency(on);
    emit sortByLatencyChanged();
    // The store write runs in a detached coroutine that captures only the value, not this, so it
    // may finish after the state is gone. A failure only logs, and the filter keeps the new order.
    [](bool value) -> QCoro::Task<void> {
        const bool wanted = value;
        const bool stored = co_await Utils::setSortByLatency(wanted);
        if (!stored)
            qCWarning(lcServerList) << "Server list: the store did not take the order";
    }(on);
}

QString ServerListState::title() const
{
    if (m_balancing)
        return tr("Load Balancing · %1 máy chủ").arg(m_storedCount);
    return tr("Vị trí");
}

QString ServerListState::searchHint() const
{
    return m_balancing ? tr("Tìm chế độ cân bằng...") : tr("Tìm thành phố hoặc quốc gia...");
}

QString ServerListState::emptyText() const
{
    return m_balancing ? tr("Không tìm thấy chế độ cân bằng") : tr("Không tìm thấy máy chủ");
}

bool ServerListState::isShown() const
{
    return ScreenPresence::isShown(this);
}

void ServerListState::load()
{
    m_loaded = true;
    // Running probes belong to the old entries; cancelling first keeps their results off rows that
    // are about to be replaced.
    m_probes->cancel();
    // The remembered latency order applies only in server mode; for example, with the setting on,
    // switching to balancing turns the filter off and emits sortByLatencyChanged.
    const bool byLatency = !m_balancing && Utils::getSortByLatency();
    if (byLatency != m_filter->byLatency()) {
        m_filter->setByLatency(byLatency);
        emit sortByLatencyChanged();
    }
    reloadEntries();
    m_model->setSelectedIndex(m_balancing ? Utils::getLoadBalancingProfileIndex() : m_currentIndex);
}

void ServerListState::reloadEntries()
{
    // The stored list is read in both modes; in balancing mode only its size is used, passed to
    // setProfiles and shown in the title.
    const std::vector<Server> servers = Utils::getListData();
    const int stored = int(servers.size());
    if (m_balancing)
        m_model->setProfiles(stored);
    else
        m_model->setServers(servers);
    // The signal fires only when the count changes, since the title and storedServerCount are what
    // read it.
    if (stored != m_storedCount) {
        m_storedCount = stored;
        emit textsChanged();
    }
}

void ServerListState::open()
{
    if (m_opened)
        return;
    m_opened = true;
    // m_opened makes this a one-time start; balancing mode or an empty list starts no probes, and
    // later probing comes from pingAll() or refresh().
    if (!m_balancing && m_model->count() > 0)
        pingAll();
}

void ServerListState::openAfterFrame(QObject *window)
{
    // Waiting for frameSwapped delays the probes until the screen has been drawn; update()
    // requests that frame, so the signal arrives even on an idle window.
    if (auto *quickWindow = qobject_cast<QQuickWindow *>(window)) {
        // frameSwapped may come from the render thread: open() runs on ours.
        connect(quickWindow, &QQuickWindow::frameSwapped, this, &ServerListState::open,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        quickWindow->update();
        return;
    }
    // Without a QQuickWindow, open() still runs later from the event loop rather than inside this
    // call.
    QMetaObject::invokeMethod(this, &ServerListState::open, Qt::QueuedConnection);
}

void ServerListState::pingAll()
{
    if (m_balancing)
        return;
    QStringList data;
    data.reserve(m_model->count());
    for (int row = 0; row < m_model->count(); ++row)
        data << m_model->entry(row).data;
    m_probes->pingAll(data);
}

void ServerListState::select(int sourceIndex)
{
    choose(sourceIndex);
}

QCoro::Task<void> ServerListState::choose(int sourceIndex)
{
    // m_closing is set before the first co_await, so a second select() made while the store runs
    // returns here.
    if (m_closing || sourceIndex < 0 || sourceIndex >= m_model->count())
        co_return;
    // One choice per visit: a second tap while this one is stored would close twice.
    m_closing = true;
    m_model->setSelectedIndex(sourceIndex);
    QPointer<ServerListState> self(this);
    bool stored = false;
    if (m_balancing)
        stored = co_await Utils::setLoadBalancingProfileIndex(sourceIndex);
    else
        stored = co_await Utils::setIndex(sourceIndex);
    // self is null if the state was destroyed during the store; nothing after this point touches
    // members in that case.
    if (!self)
        co_return;
    if (!stored)
        qCWarning(lcServerList) << "Server list: the store did not take the choice" << sourceIndex;
    // changeReported follows even when the store refused the choice; the close request is skipped
    // if the screen has already gone.
    emit changeReported();
    if (isShown())
        emit closeRequested(sourceIndex);
}

void ServerListState::back()
{
    if (m_closing)
        return;
    m_closing = true;
    // An invalid QVariant is the "no choice" result.
    emit closeRequested(QVariant());
}

void ServerListState::refreshAll()
{
    refresh();
}

QCoro::Task<void> ServerListState::refresh()
{
    if (m_downloading)
        co_return;
    // m_downloading is both the guard against a second refresh and the downloading property.
    setDownloading(true);
    QPointer<ServerListState> self(this);
    co_await downloadServers();
    if (!self)
        co_return;
    if (!m_balancing)
        pingAll();
    // The flag is cleared only while the screen is still shown.
    if (isShown())
        setDownloading(false);
}

QCoro::Task<void> ServerListState::downloadServers()
{
    // Only a shown screen downloads; otherwise refresh() goes straight on to probing.
    if (!isShown())
        co_return;
    QPointer<ServerListState> self(this);
    const UpdateServerFunction update = m_deps.updateServer;
    QString failure;
    try {
        const ServerDownload result = co_await update(ScreenRef(this), S::of());
        if (!self)
            co_return;
        qCDebug(lcServerList).noquote() << QStringLiteral("Result: ") + result.message;
        // A result without a payload is shown as an error, and the current list stays.
        if (!result.payload) {
            toast(result.message, ToastType::err);
            co_return;
        }
        toast(result.message, ToastType::info);
        // Results of the old list would land on other servers of the new one.
        m_probes->cancel();
        reloadEntries();
        // A selection past the new list's end falls back to row 0; for example, selection 7 with 5
        // new entries becomes 0.
        if (m_model->selectedIndex() >= m_model->count())
            m_model->setSelectedIndex(0);
        emit changeReported();
        co_return;
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = tr("unknown error");
    }
    // Exceptions are recorded in failure and toasted after the try, and only if the state still
    // exists.
    if (self)
        toast(tr("Download lỗi: ") + failure, ToastType::err);
}

void ServerListState::showLatencies(const QVariantList &values)
{
    m_probes->cancel();
    for (int row = 0; row < m_model->count(); ++row) {
        const QVariant value = row < values.size() ? values.at(row) : QVariant();
        // Strings are tested first and excluded from the number branch, so 42 or -1 become
        // latencies, "loading" marks a running probe, and "42", null or a missing value clears the
        // row.
        if (value.typeId() == QMetaType::QString && value.toString() == QLatin1String("loading"))
            m_model->markLoading(row);
        else if (value.canConvert<int>() && value.typeId() != QMetaType::QString && !value.isNull())
            m_model->setLatency(row, value.toInt());
        else
            m_model->forgetLatency(row);
    }
    m_model->flushLatencyChanges();
}

void ServerListState::setDownloading(bool value)
{
    if (value == m_downloading)
        return;
    m_downloading = value;
    emit downloadingChanged();
}

void ServerListState::toast(const QString &text, ToastType type)
{
    // The injected toaster is used first, then the application's; with neither, the message is
    // dropped.
    Toaster *toaster = m_deps.toaster ? m_deps.toaster : Application::toaster();
    if (toaster)
        toaster->showToast(text, type);
}

}
