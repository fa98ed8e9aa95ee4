/*
 * Notices that the machine woke up by comparing two clocks on each tick. It measures how far the
 * sleep-counting clock moved since the last tick and subtracts how far the awake-only clock moved;
 * the difference is time spent asleep. When that exceeds the gap, it emits resumed(). The
 * constructor takes the first readings, so the first tick measures from construction.
 */
#include "engine/clockgapsleepwatch.h"

#include "engine/enginelog.h"

#include <time.h>

namespace tovana {

namespace {

std::chrono::milliseconds readClock(clockid_t id)
{
    timespec now{};
    clock_gettime(id, &now);
    // The result is seconds plus the nanosecond part truncated to whole milliseconds: 3 s and
    // 999999 ns give 3000 ms.
    return std::chrono::seconds(now.tv_sec) + std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::nanoseconds(now.tv_nsec));
}

}

ClockGapSleepWatch::Clocks ClockGapSleepWatch::systemClocks()
{
#if defined(Q_OS_MACOS)
    return {[] { return readClock(CLOCK_UPTIME_RAW); }, [] { return readClock(CLOCK_MONOTONIC); }};
#elif defined(Q_OS_LINUX)
    return {[] { return readClock(CLOCK_MONOTONIC); }, [] { return readClock(CLOCK_BOOTTIME); }};
#else
    // On other systems both clocks are the same one, so the measured sleep is only the few
    // milliseconds between the two reads.
    return {[] { return readClock(CLOCK_MONOTONIC); }, [] { return readClock(CLOCK_MONOTONIC); }};
#endif
}

ClockGapSleepWatch::ClockGapSleepWatch(std::chrono::milliseconds period, std::chrono::milliseconds gap, QObject *parent)
    : ClockGapSleepWatch(systemClocks(), period, gap, parent)
{
}

ClockGapSleepWatch::ClockGapSleepWatch(Clocks clocks, std::chrono::milliseconds period, std::chrono::milliseconds gap,
                                       QObject *parent)
    : NetworkEvents(parent)
    , m_clocks(std::move(clocks))
    , m_gap(gap)
    , m_lastAwake(m_clocks.awake())
    , m_lastTotal(m_clocks.total())
{
    // A zero or negative period leaves the timer unstarted, and tick() then runs only when called
    // directly.
    if (period.count() > 0) {
        // Coarse: a late tick costs nothing, and the system may batch wake-ups.
        m_timer.setTimerType(Qt::VeryCoarseTimer);
        m_timer.setInterval(period);
        connect(&m_timer, &QTimer::timeout, this, &ClockGapSleepWatch::tick);
        m_timer.start();
    }
}

void ClockGapSleepWatch::tick()
{
    const std::chrono::milliseconds awake = m_clocks.awake();
    const std::chrono::milliseconds total = m_clocks.total();
    // Example: since the last tick, total moved 3600000 ms and awake moved 30000 ms. Slept is
    // 3570000 ms, above the default 5000 ms gap, so resumed() fires.
    const std::chrono::milliseconds slept = (total - m_lastTotal) - (awake - m_lastAwake);
    m_lastAwake = awake;
    m_lastTotal = total;
    if (slept > m_gap) {
        qCDebug(lcEngine).noquote() << QStringLiteral("The machine woke up (asleep for about %1 s)")
                                           .arg(std::chrono::duration_cast<std::chrono::seconds>(slept).count());
        emit resumed();
    }
}

}
