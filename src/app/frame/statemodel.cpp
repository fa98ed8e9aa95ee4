/*
 * Records when a server list was imported, using the injected clock or system time, and notifies
 * listeners.
 */
#include "frame/statemodel.h"

#include <QDateTime>

namespace tovana {

StateModel::StateModel(QObject *parent, Clock clock)
    : BaseModel(parent)
    , m_clock(std::move(clock))
{
}

void StateModel::doTimeServerChange()
{
    // A clock returning 0 looks like no import, since listenServerChanged treats 0 as none.
    m_serverChangedAt = m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
    notifyListeners();
}

void StateModel::listenServerChanged(const std::function<void(qint64)> &callback) const
{
    if (m_serverChangedAt != 0 && callback)
        callback(m_serverChangedAt);
}

}
