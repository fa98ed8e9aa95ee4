/*
 * Keeps the run's diagnostics in a fixed-size circular buffer. The installed message handler masks
 * each message, stores it in the shared ring and forwards the masked text to the previous handler.
 * appendMasked cuts and classifies each line, then stores it under a mutex with a run-wide
 * sequence number and posts one queued linesAdded per burst. Readers copy lines out by sequence
 * number or from the newest end.
 */
#include "frame/logring.h"

#include "storage/logmask.h"

#include <QDateTime>
#include <QMetaObject>

namespace tovana {

namespace {

const QString kCoreLinePrefix = QStringLiteral("Log Desktop: ");

QtMessageHandler g_previousHandler = nullptr;
// It is per thread, so a message from one thread is still stored while another thread is inside
// the handler.
thread_local bool t_inHandler = false;

void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // A message written while a message is handled (by the mask or the ring)
    // goes straight on, without recursion.
    if (t_inHandler) {
        // Nested messages are masked and passed on but not stored, so storing never calls back
        // into the ring while its mutex may be held.
        if (g_previousHandler)
            g_previousHandler(type, context, LogMask::apply(message));
        return;
    }
    t_inHandler = true;
    const QString masked = LogMask::apply(message);
    LogRing::instance().appendMasked(type, context.category, masked);
    // The flag is cleared before forwarding, so messages that the previous handler itself writes
    // are stored normally.
    t_inHandler = false;
    if (g_previousHandler)
        g_previousHandler(type, context, masked);
    else
        qt_message_output(type, context, masked);
}

const char *levelName(LogLine::Level level)
{
    switch (level) {
    case LogLine::Level::Error:
        return "ERROR";
    case LogLine::Level::Warning:
        return "WARN ";
    case LogLine::Level::Info:
        break;
    }
    return "INFO ";
}

}

QString LogLine::formatted() const
{
    return QDateTime::fromMSecsSinceEpoch(msecs).toString(QStringLiteral("HH:mm:ss.zzz")) + u' '
        + QLatin1String(levelName(level)) + u' ' + category + QStringLiteral(": ") + text;
}

LogRing::LogRing(std::size_t capacity, QObject *parent)
    : QObject(parent)
    , m_capacity(capacity == 0 ? 1 : capacity)
{
    m_slots.resize(m_capacity);
}

LogRing &LogRing::instance()
{
    // Lives until the process ends: messages arrive until then.
    static LogRing *ring = new LogRing;
    return *ring;
}

LogLine::Level LogRing::levelOf(QtMsgType type, const QString &text)
{
    switch (type) {
    case QtCriticalMsg:
    case QtFatalMsg:
        return LogLine::Level::Error;
    // Warnings fall through to the text check below, so they can only be raised to Error, never
    // lowered to Info.
    case QtWarningMsg:
        break;
    case QtDebugMsg:
    case QtInfoMsg:
        if (text.contains(QLatin1String("error"), Qt::CaseInsensitive)
            || text.contains(QLatin1String("failed"), Qt::CaseInsensitive))
            return LogLine::Level::Error;
        if (text.contains(QLatin1String("warn"), Qt::CaseInsensitive))
            return LogLine::Level::Warning;
        return LogLine::Level::Info;
    }
    if (text.contains(QLatin1String("error"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("failed"), Qt::CaseInsensitive))
        return LogLine::Level::Error;
    return LogLine::Level::Warning;
}

QString LogRing::categoryName(const char *category)
{
    const QLatin1String name(category && *category ? category : "default");
    for (const QString &known : std::as_const(m_categories))
        if (known == name)
            return known;
    // Lookup runs before the limit, so a name already in the table keeps resolving after 64
    // entries exist, while a new name then becomes "other".
    QString fresh = QString(name).left(kMaxCategoryChars);
    if (m_categories.size() >= kMaxCategories)
        return QStringLiteral("other");
    fresh.squeeze();
    m_categories << fresh;
    return fresh;
}

void LogRing::append(QtMsgType type, const char *category, const QString &message)
{
    appendMasked(type, category, LogMask::apply(message));
}

void LogRing::appendMasked(QtMsgType type, const char *category, const QString &masked)
{
    LogLine line;
    line.msecs = QDateTime::currentMSecsSinceEpoch();
    line.text = masked;
    // A longer line keeps 999 characters plus an ellipsis, so the stored text is exactly 1000
    // units.
    if (line.text.size() > kMaxLineChars)
        line.text = line.text.left(kMaxLineChars - 1) + QChar(0x2026);
    line.text.squeeze();
    // The core flag and the level are judged on the cut text, so a keyword past the cut does not
    // count.
    line.core = line.text.startsWith(kCoreLinePrefix);
    line.level = levelOf(type, line.text);

    bool notify = false;
    {
        QMutexLocker lock(&m_mutex);
        line.category = categoryName(category);
        line.seq = ++m_seq;
        m_slots[m_next] = std::move(line);
        m_next = (m_next + 1) % m_capacity;
        if (m_count < m_capacity)
            ++m_count;
        // Only the first line since the last delivery posts a queued call; later lines share that
        // pending call.
        if (!m_notifyPending) {
            m_notifyPending = true;
            notify = true;
        }
    }
    if (notify) {
        QMetaObject::invokeMethod(this, [this] {
            {
                QMutexLocker lock(&m_mutex);
                // The pending flag is reset before emitting, so a line appended by a slot
                // connected to linesAdded posts a fresh notification.
                m_notifyPending = false;
            }
            emit linesAdded();
        }, Qt::QueuedConnection);
    }
}

std::vector<LogLine> LogRing::linesSince(quint64 fromSeq) const
{
    QMutexLocker lock(&m_mutex);
    std::vector<LogLine> out;
    // first is the oldest stored seq: with 2000 slots filled and m_seq at 2500 it is 501, and a
    // fromSeq below that starts there.
    const quint64 first = m_seq - m_count + 1;
    const quint64 start = std::max(first, fromSeq);
    if (m_count == 0 || start > m_seq)
        return out;
    out.reserve(std::size_t(m_seq - start + 1));
    // oldest is the slot that holds the line numbered first, and the offsets from it wrap around
    // the vector.
    const std::size_t oldest = (m_next + m_capacity - m_count) % m_capacity;
    for (quint64 seq = start; seq <= m_seq; ++seq)
        out.push_back(m_slots[(oldest + std::size_t(seq - first)) % m_capacity]);
    return out;
}

std::vector<LogLine> LogRing::lastLines(std::size_t count) const
{
    QMutexLocker lock(&m_mutex);
    const quint64 n = std::min<quint64>(count, m_count);
    std::vector<LogLine> out;
    out.reserve(std::size_t(n));
    for (quint64 i = n; i > 0; --i)
        out.push_back(m_slots[(m_next + m_capacity - std::size_t(i)) % m_capacity]);
    return out;
}

std::size_t LogRing::size() const
{
    QMutexLocker lock(&m_mutex);
    return m_count;
}

quint64 LogRing::lastSeq() const
{
    QMutexLocker lock(&m_mutex);
    return m_seq;
}

void LogRing::clear()
{
    QMutexLocker lock(&m_mutex);
    for (LogLine &slot : m_slots)
        slot = LogLine{};
    // The sequence counter is left alone, so lines after a clear continue the numbering.
    m_count = 0;
    m_next = 0;
}

std::size_t LogRing::maxBytes() const
{
    // A QString's buffer: a header of three pointers' size plus its units and
    // the terminating zero.
    constexpr std::size_t stringHeader = 3 * sizeof(void *);
    // Each slot holds at most kMaxLineChars units plus the terminator; category strings are
    // counted separately because lines share them.
    const std::size_t text = stringHeader + (std::size_t(kMaxLineChars) + 1) * sizeof(char16_t);
    const std::size_t categories = std::size_t(kMaxCategories) * (stringHeader + (kMaxCategoryChars + 1) * sizeof(char16_t));
    return m_capacity * (sizeof(LogLine) + text) + categories;
}

std::size_t LogRing::usedBytes() const
{
    constexpr std::size_t stringHeader = 3 * sizeof(void *);
    QMutexLocker lock(&m_mutex);
    // Counts the vector's allocation and then each non-null buffer by its capacity, which is why
    // stored texts and names are squeezed.
    std::size_t bytes = m_slots.capacity() * sizeof(LogLine);
    for (const LogLine &slot : m_slots)
        if (!slot.text.isNull())
            bytes += stringHeader + (std::size_t(slot.text.capacity()) + 1) * sizeof(char16_t);
    for (const QString &name : m_categories)
        bytes += stringHeader + (std::size_t(name.capacity()) + 1) * sizeof(char16_t);
    return bytes;
}

void LogRing::installMessageHandler()
{
    // A second install is ignored so the saved previous handler is never replaced by handleMessage
    // itself, which would forward to itself forever.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    g_previousHandler = qInstallMessageHandler(handleMessage);
}

}
