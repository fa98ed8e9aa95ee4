#include "engine/logindsleepwatch.h"

#include "engine/enginelog.h"

namespace tovana {

LogindSleepWatch::LogindSleepWatch(QDBusConnection bus, QObject *parent)
    : NetworkEvents(parent)
{
    if (!bus.isConnected())
        return;
    // Only the name's owner is heard: another program on the bus cannot
    // pretend to be logind.
    m_listening = bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                              QStringLiteral("PrepareForSleep"), this, SLOT(onPrepareForSleep(bool)));
}

void LogindSleepWatch::onPrepareForSleep(bool start)
{
    qCDebug(lcEngine).noquote() << (start ? QStringLiteral("The machine is going to sleep")
                                          : QStringLiteral("The machine woke up"));
    if (start)
        emit sleeping();
    else
        emit resumed();
}

}
