#pragma once

#include "engine/networkevents.h"

#include <QTimer>

#include <chrono>
#include <functional>

namespace tovana {

// Resume noticed from the clocks, where no sleep notification reaches us
// (macOS here): one clock counts only while the machine is awake, the other
// through sleep too; when, between two ticks, the second moved on by more
// than the first plus `gap`, the machine slept in between. Nothing to
// subscribe to and nothing that a changed wall clock can fool.
class ClockGapSleepWatch : public NetworkEvents {
    Q_OBJECT

public:
    using Clock = std::function<std::chrono::milliseconds()>;
    struct Clocks {
        // Stops while asleep (CLOCK_MONOTONIC on Linux, CLOCK_UPTIME_RAW on macOS).
        Clock awake;
        // Counts through sleep (CLOCK_BOOTTIME on Linux, CLOCK_MONOTONIC on macOS).
        Clock total;
    };

    // This machine's clocks, looked at every `period`.
    explicit ClockGapSleepWatch(std::chrono::milliseconds period = std::chrono::seconds(30),
                                std::chrono::milliseconds gap = std::chrono::seconds(5), QObject *parent = nullptr);
    // Other clocks; `period` 0: no timer (the caller calls tick()).
    ClockGapSleepWatch(Clocks clocks, std::chrono::milliseconds period, std::chrono::milliseconds gap,
                       QObject *parent = nullptr);

    static Clocks systemClocks();
    void tick();

private:
    Clocks m_clocks;
    std::chrono::milliseconds m_gap;
    std::chrono::milliseconds m_lastAwake{};
    std::chrono::milliseconds m_lastTotal{};
    QTimer m_timer;
};

}
