#pragma once

#include <QObject>

namespace tovana {

// Announces that a detached piece of work has finished, so that a coroutine
// can wait for it with a bound (qCoro(object, &TaskCompletion::finished, limit)).
class TaskCompletion : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    bool isFinished() const { return m_finished; }
    void markFinished()
    {
        m_finished = true;
        emit finished();
    }

signals:
    void finished();

private:
    bool m_finished = false;
};

}
