#include "shared/channel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tavrik {
namespace {

using namespace std::chrono_literals;

TEST(Channel, TellsNothingYetFromSenderGone) {
    auto [tx, rx] = make_channel<int>();
    EXPECT_EQ(rx.try_recv().status, RecvStatus::Empty);
    EXPECT_TRUE(tx.send(1));
    EXPECT_TRUE(tx.send(2));
    { Sender<int> gone = std::move(tx); }
    // Messages sent before the last sender went are still delivered, in order.
    Received<int> a = rx.try_recv();
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(*a.value, 1);
    EXPECT_EQ(*rx.try_recv().value, 2);
    EXPECT_EQ(rx.try_recv().status, RecvStatus::Disconnected);
}

TEST(Channel, StaysConnectedWhileAnyCopyOfTheSenderLives) {
    auto [tx, rx] = make_channel<std::string>();
    Sender<std::string> copy = tx;
    { Sender<std::string> first = std::move(tx); }
    EXPECT_EQ(rx.try_recv().status, RecvStatus::Empty);
    copy.send("late");
    copy = Sender<std::string>();
    EXPECT_EQ(*rx.try_recv().value, "late");
    EXPECT_TRUE(rx.try_recv().disconnected());
}

TEST(Channel, SenderSeesTheReceiverGoAndDropsItsMessages) {
    auto [tx, rx] = make_channel<std::shared_ptr<int>>();
    auto shared = std::make_shared<int>(7);
    tx.send(shared);
    EXPECT_FALSE(tx.receiver_gone());
    { Receiver<std::shared_ptr<int>> gone = std::move(rx); }
    EXPECT_TRUE(tx.receiver_gone());
    // Queued messages were released with the receiver, and new ones are refused.
    EXPECT_EQ(shared.use_count(), 1);
    EXPECT_FALSE(tx.send(shared));
    EXPECT_EQ(shared.use_count(), 1);
}

TEST(Channel, TimedReceiveWaitsForAMessageOrTheTimeout) {
    auto [tx, rx] = make_channel<int>();
    EXPECT_EQ(rx.recv_for(10ms).status, RecvStatus::Empty);
    std::thread worker([tx = std::move(tx)] {
        std::this_thread::sleep_for(20ms);
        tx.send(42);
    });
    Received<int> got = rx.recv_for(5s);
    worker.join();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got.value, 42);
    // The worker's sender went with it.
    EXPECT_TRUE(rx.recv_for(5s).disconnected());
}

TEST(Channel, BlockingReceiveEndsWhenTheLastSenderGoes) {
    auto [tx, rx] = make_channel<int>();
    std::thread worker([tx = std::move(tx)]() mutable {
        std::this_thread::sleep_for(10ms);
        tx = Sender<int>();
    });
    EXPECT_TRUE(rx.recv().disconnected());
    worker.join();
}

TEST(Channel, ManySendersLoseNothing) {
    auto [tx, rx] = make_channel<int>();
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([tx, t] {
            for (int i = 0; i < 1000; ++i) tx.send(t * 1000 + i);
        });
    }
    tx = Sender<int>();
    long long sum = 0;
    int count = 0;
    for (;;) {
        Received<int> r = rx.recv();
        if (r.disconnected()) break;
        sum += *r.value;
        ++count;
    }
    for (auto& w : workers) w.join();
    EXPECT_EQ(count, 4000);
    EXPECT_EQ(sum, 3999LL * 4000 / 2);
}

TEST(Oneshot, CarriesOneMessageThenDisconnects) {
    auto [tx, rx] = make_oneshot<std::string>();
    EXPECT_EQ(rx.try_recv().status, RecvStatus::Empty);
    EXPECT_TRUE(tx.send("done"));
    EXPECT_FALSE(tx.send("again"));
    EXPECT_EQ(*rx.try_recv().value, "done");
    EXPECT_TRUE(rx.try_recv().disconnected());
}

TEST(Oneshot, AWorkerThatEndsWithoutSendingDisconnects) {
    auto [tx, rx] = make_oneshot<int>();
    std::thread([tx = std::move(tx)] {}).join();
    EXPECT_TRUE(rx.try_recv().disconnected());
}

}  // namespace
}  // namespace tavrik
