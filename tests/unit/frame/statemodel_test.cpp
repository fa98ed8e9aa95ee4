/*
 * Tests BaseModel's change signal and trace output, and StateModel's record of the last server
 * change time, which takes a clock function so the time can be controlled.
 */
#include "frame/basemodel.h"
#include "frame/statemodel.h"

#include <QDateTime>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

using tovana::BaseModel;
using tovana::StateModel;

namespace {

// After dispose(), notifyListeners emits no further signal, yet it still prints its trace line, as
// the captured output shows.
TEST(BaseModelTest, NotifiesUntilDisposed)
{
    BaseModel model;
    QSignalSpy spy(&model, &BaseModel::changed);

    testing::internal::CaptureStdout();
    model.notifyListeners();
    model.dispose();
    model.notifyListeners();
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(model.disposed());
    EXPECT_EQ(out, "view model notifyListeners\nview model dispose\nview model notifyListeners\n");
}

// A fresh model holds 0, and listening on it does not call back.
TEST(StateModelTest, FreshModelNeverCallsBack)
{
    StateModel model;
    int calls = 0;
    model.listenServerChanged([&calls](qint64) { ++calls; });
    EXPECT_EQ(model.serverChangedAt(), 0);
    EXPECT_EQ(calls, 0);
}

// The clock lambda reads the local now, so advancing now changes what the next change records.
// listenServerChanged calls back once with the current time and registers nothing for later
// changes.
TEST(StateModelTest, ImportTimeIsReportedOnceAtOnce)
{
    qint64 now = 1'700'000'000'123;
    StateModel model(nullptr, [&now] { return now; });
    QSignalSpy spy(&model, &StateModel::changed);

    model.doTimeServerChange();
    EXPECT_EQ(model.serverChangedAt(), now);
    EXPECT_EQ(spy.count(), 1);

    std::vector<qint64> seen;
    model.listenServerChanged([&seen](qint64 at) { seen.push_back(at); });
    EXPECT_EQ(seen, std::vector<qint64>{now});

    // Nothing was registered: a later import does not call the old callback.
    now += 5000;
    model.doTimeServerChange();
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(model.serverChangedAt(), now);
}

// Without an injected clock, the recorded time must fall between two readings of the wall clock in
// milliseconds.
TEST(StateModelTest, UsesTheWallClockByDefault)
{
    StateModel model;
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    model.doTimeServerChange();
    EXPECT_GE(model.serverChangedAt(), before);
    EXPECT_LE(model.serverChangedAt(), QDateTime::currentMSecsSinceEpoch());
}

}
