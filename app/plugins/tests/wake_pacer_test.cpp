// The pacer of the scripts' wakes: many asks within a gap make one wake, at its end; none is lost.

#include "app/plugins/wake_pacer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace tavrik {
namespace {

using Clock = std::chrono::steady_clock;

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto until = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > until) return false;
        std::this_thread::yield();
    }
    return true;
}

TEST(WakePacer, AsksEveryMillisecondWakeAtMostOncePerGapAndTheLastIsKept) {
    // Held by the pacer's thread too, which may still be waking as the test ends.
    auto count = std::make_shared<std::atomic<int>>(0);
    std::atomic<int>& wakes = *count;
    constexpr double kGap = 0.05;
    WakePacer pacer([count] { ++*count; }, kGap);
    const std::function<void()> poke = pacer.poker();
    poke();
    ASSERT_TRUE(wait_until([&] { return wakes == 1; }, std::chrono::seconds(10))) << "the first ask wakes at once";
    const auto started = Clock::now();
    // A script asking every millisecond for a while.
    while (Clock::now() - started < std::chrono::milliseconds(300)) {
        poke();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    // The last ask is answered by a wake after it.
    const int before_last = wakes;
    poke();
    EXPECT_TRUE(wait_until([&] { return wakes > before_last; }, std::chrono::seconds(10)));
    EXPECT_LE(wakes.load(), 2 + static_cast<int>(seconds / kGap) + 1) << "over " << seconds << " s";
    EXPECT_GE(wakes.load(), 2);
}

}  // namespace
}  // namespace tavrik
