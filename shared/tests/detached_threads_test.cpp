#include "shared/detached_threads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>

namespace tavrik {
namespace {

using Clock = std::chrono::steady_clock;

TEST(DetachedThreads, ATicketCountsItsThreadUntilItIsDestroyedOnThatThread) {
    const unsigned before = detached_threads_running();
    {
        DetachedThreadTicket held;
        EXPECT_EQ(detached_threads_running(), before + 1);
        DetachedThreadTicket moved(std::move(held));
        EXPECT_EQ(detached_threads_running(), before + 1);
        DetachedThreadTicket other;
        other = std::move(moved);  // the ticket it held ends
        EXPECT_EQ(detached_threads_running(), before + 1);
        EXPECT_FALSE(wait_for_detached_threads(Clock::now() + std::chrono::milliseconds(20)));
    }
    EXPECT_EQ(detached_threads_running(), before);

    std::thread([counted = DetachedThreadTicket()] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }).detach();
    EXPECT_TRUE(wait_for_detached_threads(Clock::now() + std::chrono::seconds(60)));
    EXPECT_EQ(detached_threads_running(), 0u);
}

}  // namespace
}  // namespace tavrik
