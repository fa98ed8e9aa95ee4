/*
 * Backs the log screen. LogListModel mirrors the shared LogRing, LogFilterModel narrows it by
 * level and search text, and LogViewState joins the two for QML. The list model fetches only lines
 * newer than the last sequence number seen, and trims its front so it never exceeds the ring's
 * capacity. The state object forwards the proxy's row changes as countsChanged and picks its
 * labels from a built-in three-language table by the current locale. It also builds a masked
 * diagnostics report for the clipboard.
 */
#include "ui/logviewmodel.h"

#include "engine/connectiontype.h"
#include "engine/libcoreffi.h"
#include "frame/s.h"
#include "storage/logmask.h"
#include "ui/appcontext.h"
#include "ui/messagecatalogue.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QSysInfo>

namespace tovana {

// ---- LogListModel ---------------------------------------------------------------

LogListModel::LogListModel(LogRing *ring, QObject *parent)
    : QAbstractListModel(parent)
    , m_ring(ring)
{
    // With a null ring the model stays empty, since update also returns at once.
    if (m_ring)
        connect(m_ring, &LogRing::linesAdded, this, &LogListModel::update);
    // The update here fills the model from the ring without waiting for the next linesAdded.
    update();
}

int LogListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant LogListModel::data(const QModelIndex &index, int role) const
{
    // Rows out of range give an invalid QVariant instead of reading past m_lines.
    if (!index.isValid() || index.row() < 0 || std::size_t(index.row()) >= m_lines.size())
        return {};
    const LogLine &l = m_lines[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case TextRole:
        return l.text;
    case LevelRole:
        return int(l.level);
    // Every level other than Error and Warning is named "info".
    case LevelNameRole:
        return l.level == LogLine::Level::Error ? QStringLiteral("error")
            : l.level == LogLine::Level::Warning ? QStringLiteral("warning")
                                                  : QStringLiteral("info");
    case TimeRole:
        // The time is shown in local time, time of day only.
        return QDateTime::fromMSecsSinceEpoch(l.msecs).toString(QStringLiteral("HH:mm:ss"));
    case CategoryRole:
        return l.category;
    case CoreRole:
        return l.core;
    case SeqRole:
        return l.seq;
    default:
        return {};
    }
}

QHash<int, QByteArray> LogListModel::roleNames() const
{
    return {{TextRole, "text"}, {LevelRole, "level"}, {LevelNameRole, "levelName"}, {TimeRole, "time"},
            {CategoryRole, "category"}, {CoreRole, "core"}, {SeqRole, "seq"}};
}

void LogListModel::update()
{
    if (!m_ring)
        return;
    // The ring was emptied: start again from what it holds.
    if (m_ring->size() == 0 && !m_lines.empty()) {
        beginResetModel();
        m_lines.clear();
        endResetModel();
    }
    // The ring is asked only for lines from sequence m_lastSeq + 1 on.
    std::vector<LogLine> fresh = m_ring->linesSince(m_lastSeq + 1);
    if (fresh.empty())
        return;
    // m_lastSeq advances before trimming, so lines cut from a large batch are not requested again.
    m_lastSeq = fresh.back().seq;
    const std::size_t capacity = m_ring->capacity();
    // Only the newest lines of a batch are kept when it exceeds the capacity. For example, with
    // capacity 500, a batch of 620 keeps its last 500.
    if (fresh.size() > capacity)
        fresh.erase(fresh.begin(), fresh.end() - std::ptrdiff_t(capacity));
    // Lines the ring no longer holds leave the front first.
    const std::size_t total = m_lines.size() + fresh.size();
    if (total > capacity) {
        // Example with capacity 500, 450 rows held and 100 fresh: the total is 550, so the 50
        // oldest rows go, then 100 are appended, leaving 500.
        const std::size_t drop = std::min(m_lines.size(), total - capacity);
        if (drop > 0) {
            beginRemoveRows({}, 0, int(drop) - 1);
            m_lines.erase(m_lines.begin(), m_lines.begin() + std::ptrdiff_t(drop));
            endRemoveRows();
        }
    }
    const int first = int(m_lines.size());
    // The new lines are appended in one insert. Fresh is known to be non-empty here, so the range
    // is valid.
    beginInsertRows({}, first, first + int(fresh.size()) - 1);
    for (LogLine &l : fresh)
        m_lines.push_back(std::move(l));
    endInsertRows();
}

// ---- LogFilterModel -------------------------------------------------------------

LogFilterModel::LogFilterModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    // Dynamic filtering keeps the proxy in step as the source inserts and removes rows.
    setDynamicSortFilter(true);
}

void LogFilterModel::setMinimumLevel(int level)
{
    // Levels are kept in 0..2, so 5 is stored as 2 and -1 as 0. An unchanged level skips the
    // refilter.
    level = std::clamp(level, 0, 2);
    if (level == m_minimumLevel)
        return;
    m_minimumLevel = level;
    invalidateFilter();
}

void LogFilterModel::setSearchText(const QString &text)
{
    // Surrounding spaces are dropped, so "  dns " and "dns" filter alike and do not refilter.
    const QString trimmed = text.trimmed();
    if (trimmed == m_search)
        return;
    m_search = trimmed;
    invalidateFilter();
}

bool LogFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    const auto *model = qobject_cast<const LogListModel *>(sourceModel());
    // Lines are read directly rather than through data(), so a source that is not a LogListModel
    // filters out every row.
    if (!model || sourceRow < 0 || sourceRow >= model->rowCount())
        return false;
    const LogLine &l = model->line(sourceRow);
    if (int(l.level) < m_minimumLevel)
        return false;
    // The search matches the text or the category, ignoring case. An empty search accepts every
    // row at the level.
    return m_search.isEmpty() || l.text.contains(m_search, Qt::CaseInsensitive)
        || l.category.contains(m_search, Qt::CaseInsensitive);
}

// ---- LogViewState ---------------------------------------------------------------

namespace {

QString coreVersionNow()
{
    // A std::exception from the core library becomes "unknown" instead of leaving this function.
    try {
        if (!LibcoreFfi::isInitialized())
            return QStringLiteral("not loaded");
        const QString version = LibcoreFfi::version();
        return version.isEmpty() ? QStringLiteral("unknown") : version;
    } catch (const std::exception &) {
        return QStringLiteral("unknown");
    }
}

QString languageOf(const QString &locale)
{
    // Takes the part before the first underscore. For example, "en_US" gives "en" and "zh_CN"
    // gives "zh"; anything else, including an empty locale, gives "vi".
    const QString language = locale.section(u'_', 0, 0).toLower();
    if (language == QLatin1String("en") || language == QLatin1String("zh"))
        return language;
    return QStringLiteral("vi");
}

}

LogViewState::LogViewState(QObject *parent)
    : LogViewState(&LogRing::instance(), parent)
{
}

LogViewState::LogViewState(LogRing *ring, QObject *parent)
    : QObject(parent)
    , m_ring(ring)
    , m_model(new LogListModel(ring, this))
    , m_filter(new LogFilterModel(this))
    , m_coreVersion(coreVersionNow)
{
    m_filter->setSourceModel(m_model);
    // Every proxy change that can alter its row count is forwarded as countsChanged: inserts,
    // removals, resets and layout changes.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_filter, signal, this, &LogViewState::countsChanged);
    connect(m_filter, &QAbstractItemModel::modelReset, this, &LogViewState::countsChanged);
    connect(m_filter, &QAbstractItemModel::layoutChanged, this, &LogViewState::countsChanged);
    // Texts follow later language changes only when a message catalogue exists.
    if (AppContext *context = AppContext::current(); context && context->messages())
        connect(context->messages(), &QQmlPropertyMap::valueChanged, this, &LogViewState::refreshTexts);
    refreshTexts();
}

QAbstractItemModel *LogViewState::lines() const
{
    return m_filter;
}

int LogViewState::levelFilter() const
{
    return m_filter->minimumLevel();
}

void LogViewState::setLevelFilter(int level)
{
    // The comparison uses the clamped value, so a level that clamps to the current one emits
    // nothing.
    if (std::clamp(level, 0, 2) == m_filter->minimumLevel())
        return;
    m_filter->setMinimumLevel(level);
    emit levelFilterChanged();
    // countsChanged is emitted too, because the filter change alters shownCount.
    emit countsChanged();
}

QString LogViewState::searchText() const
{
    return m_filter->searchText();
}

void LogViewState::setSearchText(const QString &text)
{
    // The comparison is made after trimming, matching how the filter stores the text.
    if (text.trimmed() == m_filter->searchText())
        return;
    m_filter->setSearchText(text);
    emit searchTextChanged();
    emit countsChanged();
}

int LogViewState::shownCount() const
{
    return m_filter->rowCount();
}

int LogViewState::totalCount() const
{
    return m_model->rowCount();
}

QString LogViewState::countText() const
{
    const QString shown = QString::number(shownCount());
    const QString text = m_texts.value(QStringLiteral("count")).toString();
    // The count text takes one argument: "42" when nothing is hidden, else a value like "12/42"
    // (English "12/42 lines").
    if (shownCount() == totalCount())
        return text.arg(shown);
    return text.arg(shown + u'/' + QString::number(totalCount()));
}

QString LogViewState::emptyText() const
{
    if (shownCount() > 0)
        return {};
    // The result is "empty" when the model holds no lines, and "noMatch" when lines exist but the
    // filters hide them all.
    return m_texts.value(totalCount() == 0 ? QStringLiteral("empty") : QStringLiteral("noMatch")).toString();
}

QStringList LogViewState::levelLabels() const
{
    // The order matches level filter values 0, 1 and 2.
    return {m_texts.value(QStringLiteral("all")).toString(), m_texts.value(QStringLiteral("warnings")).toString(),
            m_texts.value(QStringLiteral("errors")).toString()};
}

QVariantMap LogViewState::textsFor(const QString &language)
{
    struct Row {
        const char *key;
        const char *en;
        const char *vi;
        const char *zh;
    };
    static constexpr Row rows[] = {
        {"title", "Logs", "Nhật ký", "日志"},
        {"all", "All", "Tất cả", "全部"},
        {"warnings", "Warnings", "Cảnh báo", "警告"},
        {"errors", "Errors", "Lỗi", "错误"},
        {"search", "Search logs", "Tìm trong nhật ký", "搜索日志"},
        {"follow", "Jump to latest", "Xem dòng mới nhất", "跳到最新"},
        {"copy", "Copy diagnostics", "Sao chép chẩn đoán", "复制诊断信息"},
        {"copied", "Diagnostics copied", "Đã sao chép chẩn đoán", "已复制诊断信息"},
        {"empty", "No log lines yet", "Chưa có dòng nhật ký nào", "暂无日志"},
        {"noMatch", "No matching lines", "Không có dòng phù hợp", "没有匹配的日志"},
        {"count", "%1 lines", "%1 dòng", "%1 行"},
        {"back", "Back", "Quay lại", "返回"},
        {"filter", "Level", "Mức", "级别"},
    };
    // The language passes through languageOf, so a full locale such as "zh_CN" selects the Chinese
    // column.
    const QString lang = languageOf(language);
    QVariantMap map;
    for (const Row &row : rows) {
        const char *text = lang == QLatin1String("en") ? row.en : lang == QLatin1String("zh") ? row.zh : row.vi;
        map.insert(QString::fromLatin1(row.key), QString::fromUtf8(text));
    }
    return map;
}

void LogViewState::refreshTexts()
{
    const QString language = languageOf(S::currentLocale());
    // The emptiness check makes the first call load texts even when m_language already matches.
    if (language == m_language && !m_texts.isEmpty())
        return;
    m_language = language;
    m_texts = textsFor(language);
    emit textsChanged();
    // countsChanged is emitted too, because countText and emptyText are built from these texts.
    emit countsChanged();
}

QString LogViewState::diagnosticsText() const
{
    QStringList out;
    out << QStringLiteral("Tovana diagnostics, %1").arg(QDateTime::currentDateTime().toString(Qt::ISODate));
    out << QStringLiteral("App version: ") + QCoreApplication::applicationVersion();
    out << QStringLiteral("OS: ") + QSysInfo::prettyProductName() + QStringLiteral(" (") + QSysInfo::kernelType()
            + u' ' + QSysInfo::kernelVersion() + u' ' + QSysInfo::currentCpuArchitecture() + u')';
    // Without a version callable, the core version reads "unknown".
    out << QStringLiteral("Core version: ") + (m_coreVersion ? m_coreVersion() : QStringLiteral("unknown"));
    out << QStringLiteral("Connection mode: ") + connectionTypeName(getConnectionType());
    // Without a ring the report lists no lines and says "Last 0 log lines:".
    const std::vector<LogLine> last = m_ring ? m_ring->lastLines(kDiagnosticLines) : std::vector<LogLine>{};
    out << QStringLiteral("Last %1 log lines:").arg(last.size());
    for (const LogLine &line : last)
        out << line.formatted();
    // Lines entered masked; the header passes the same filter.
    return LogMask::apply(out.join(u'\n')) + u'\n';
}

QString LogViewState::copyDiagnostics()
{
    const QString text = diagnosticsText();
    // The clipboard is used only under a GUI application; the text is returned either way.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(text);
    return text;
}

}
