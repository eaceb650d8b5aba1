#include <gtest/gtest.h>

#include <atomic>

#include "core/watchdog.h"

using namespace stowly;
using namespace std::chrono_literals;

TEST(Watchdog, EndsARunAtItsTimeLimitOnce) {
    std::atomic<int> ended{0};
    Watchdog watchdog(100ms, nullptr, [&] { ++ended; });
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(watchdog.finish(), Ending::TimedOut);
    EXPECT_EQ(ended, 1);
}

TEST(Watchdog, ARunThatFinishesFirstIsNeverEnded) {
    auto signal = std::make_shared<StopSignal>();
    std::atomic<int> ended{0};
    {
        Watchdog watchdog(200ms, signal, [&] { ++ended; });
        EXPECT_EQ(watchdog.finish(), Ending::Normally);
    }
    signal->stop();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(ended, 0);
}

TEST(Watchdog, StoppingEndsEveryWatchedRunBeforeItReturnsAndLaterOnesAtOnce) {
    auto signal = std::make_shared<StopSignal>();
    std::atomic<int> ended{0};
    Watchdog first(0ms, signal, [&] { ++ended; });
    Watchdog second(1h, signal, [&] { ++ended; });
    signal->stop();
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(first.finish(), Ending::Stopped);
    EXPECT_EQ(second.finish(), Ending::Stopped);

    Watchdog later(0ms, signal, [&] { ++ended; });
    EXPECT_EQ(ended, 3);
    EXPECT_EQ(later.finish(), Ending::Stopped);
    signal->stop();
    EXPECT_EQ(ended, 3) << "a second stop ends nothing twice";
}
