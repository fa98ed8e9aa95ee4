#pragma once

#include "frame/basemodel.h"

#include <functional>

namespace tovana {

// State of one visit of the home screen: when a server list was last imported.
class StateModel : public BaseModel {
    Q_OBJECT
    Q_PROPERTY(qint64 serverChangedAt READ serverChangedAt NOTIFY changed)

public:
    using Clock = std::function<qint64()>;

    explicit StateModel(QObject *parent = nullptr, Clock clock = {});

    // Milliseconds since the epoch of the last import, 0 when none yet.
    qint64 serverChangedAt() const { return m_serverChangedAt; }

    // Marks that a new server list was imported just now.
    Q_INVOKABLE void doTimeServerChange();
    // Calls `callback` once, at once, when an import happened; registers nothing.
    void listenServerChanged(const std::function<void(qint64)> &callback) const;

private:
    Clock m_clock;
    qint64 m_serverChangedAt = 0;
};

}
