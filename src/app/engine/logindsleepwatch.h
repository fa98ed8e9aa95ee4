#pragma once

#include "engine/networkevents.h"

#include <QDBusConnection>

namespace tovana {

// Sleep and resume on Linux: logind's PrepareForSleep signal on the system
// bus (true before the machine sleeps, false when it woke up). Without logind
// (or without a system bus) nothing is ever reported.
class LogindSleepWatch : public NetworkEvents {
    Q_OBJECT

public:
    static constexpr char kService[] = "org.freedesktop.login1";
    static constexpr char kPath[] = "/org/freedesktop/login1";
    static constexpr char kInterface[] = "org.freedesktop.login1.Manager";

    // Listens on `bus`: the system bus in the product.
    explicit LogindSleepWatch(QDBusConnection bus = QDBusConnection::systemBus(), QObject *parent = nullptr);

    // Whether the signal is subscribed to (a bus was there).
    bool listening() const { return m_listening; }

private slots:
    void onPrepareForSleep(bool start);

private:
    bool m_listening = false;
};

}
