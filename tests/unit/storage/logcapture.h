/*
 * Collects Qt log messages into a list for the lifetime of one object. The constructor enables
 * storage debug output, stores itself in a single static slot and installs a static handler; the
 * handler appends to whatever capture that slot points at. The destructor puts back the handler
 * that was there before and empties the slot. A mutex guards the list, because messages can arrive
 * from any thread.
 */
#pragma once

#include <QLoggingCategory>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <utility>

// Records every Qt message while alive, with debug output of the storage
// category switched on.
class LogCapture {
public:
    LogCapture()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("tovana.storage.debug=true"));
        current() = this;
        m_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    QStringList lines() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_lines.clear();
    }
    QStringList linesStartingWith(const QString &prefix) const
    {
        QStringList out;
        // lines() hands back a copy taken under the lock, so the filtering below runs without
        // holding the mutex.
        for (const QString &l : lines())
            if (l.startsWith(prefix))
                out.append(l);
        return out;
    }

private:
    static LogCapture *&current()
    {
        // A function-local static keeps the slot inside the header, with no out-of-class
        // definition.
        static LogCapture *c = nullptr;
        return c;
    }
    static void handler(QtMsgType, const QMessageLogContext &, const QString &msg)
    {
        // Messages are only recorded, never passed on to the previous handler, so nothing reaches
        // the usual output while a capture is alive.
        if (LogCapture *c = current()) {
            QMutexLocker lock(&c->m_mutex);
            c->m_lines.append(msg);
        }
    }

    mutable QMutex m_mutex;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};
