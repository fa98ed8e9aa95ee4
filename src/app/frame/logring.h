#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <vector>

namespace tovana {

// One diagnostic line as the log screen shows it; its text already masked.
struct LogLine {
    enum class Level { Info = 0, Warning = 1, Error = 2 };

    quint64 seq = 0;     // 1, 2, 3... in arrival order over the whole run
    qint64 msecs = 0;    // wall-clock time of arrival, ms since the epoch
    Level level = Level::Info;
    bool core = false;   // output of the core ("Log Desktop: " lines)
    QString category;    // "tovana.engine", "qml", "default"...
    QString text;

    // "HH:mm:ss.zzz LEVEL category: text" (local time), the form copied out.
    QString formatted() const;
};

// The run's diagnostics in memory: the newest `kCapacity` lines, each cut to
// `kMaxLineChars` characters, nothing on disk. Every line enters masked
// (LogMask) whatever its source. One instance per process (instance());
// appending is thread-safe; `linesAdded` is emitted on the ring's own thread,
// at most once per pass of its event loop however many lines arrived.
//
// Bound: kCapacity slots of sizeof(LogLine) + at most kMaxLineChars + 1
// UTF-16 units of text each; category names are shared (at most
// kMaxCategories distinct, kMaxCategoryChars each). maxBytes() states it.
class LogRing : public QObject {
    Q_OBJECT

public:
    static constexpr std::size_t kCapacity = 2000;
    static constexpr int kMaxLineChars = 1000;
    static constexpr int kMaxCategories = 64;
    static constexpr int kMaxCategoryChars = 48;

    explicit LogRing(std::size_t capacity = kCapacity, QObject *parent = nullptr);

    static LogRing &instance();

    // Masks, cuts and stores one line. The level comes from the message type
    // and, for lines the program writes at debug level, from the words
    // "error"/"failed" (error) or "warn" (warning) in the text.
    void append(QtMsgType type, const char *category, const QString &message);
    // The same for a text LogMask::apply already gave.
    void appendMasked(QtMsgType type, const char *category, const QString &masked);

    // Copies of the stored lines whose seq is at least `fromSeq`, oldest first.
    std::vector<LogLine> linesSince(quint64 fromSeq) const;
    // The last `count` lines, oldest first.
    std::vector<LogLine> lastLines(std::size_t count) const;
    std::size_t size() const;
    std::size_t capacity() const { return m_capacity; }
    quint64 lastSeq() const;
    void clear();

    // The most memory the stored lines can take, in bytes.
    std::size_t maxBytes() const;
    // The memory the stored lines take now (slots plus text buffers).
    std::size_t usedBytes() const;

    // Installs the process's message handler: every message is masked, kept
    // in instance() and handed on, masked, to the handler that was installed
    // before (Qt's default writes it to standard error).
    static void installMessageHandler();

    static LogLine::Level levelOf(QtMsgType type, const QString &text);

signals:
    void linesAdded();

private:
    QString categoryName(const char *category);

    mutable QMutex m_mutex;
    std::size_t m_capacity;
    std::vector<LogLine> m_slots; // circular once full
    std::size_t m_next = 0;       // slot of the next line
    std::size_t m_count = 0;
    quint64 m_seq = 0;
    QStringList m_categories;
    bool m_notifyPending = false;
};

}
