// The update threads: what each sends, in which order, and what a failure leaves behind.

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "app/process/jobs/update_jobs.h"
#include "app/process/logging/log.h"
#include "app/tests/log_capture.h"

namespace tavrik {
namespace {

// Answers as scripted and counts what it was asked.
class ScriptedFeed final : public UpdateFeed {
public:
    Result<std::vector<std::pair<std::string, std::string>>> channels = make_error("offline");
    BuildListAnswer list = build_list::NoNewer{};
    Result<UpdatePermit> permit = UpdatePermit{"/opt/tavrik/tavrik"};
    UpdateMessage picked = update_message::Staged{};
    int picks = 0;
    std::string asked_channel;
    std::string asked_running;

    Result<std::vector<std::pair<std::string, std::string>>> fetch_channels() override { return channels; }
    BuildListAnswer fetch_build_list(std::string_view channel, std::string_view running) override {
        asked_channel = channel;
        asked_running = running;
        return list;
    }
    Result<UpdatePermit> can_self_update() override { return permit; }
    UpdateMessage pick_update_build(const FoundBuild&, const UpdatePermit&) override {
        ++picks;
        return picked;
    }
};

// Every message update_job sends, in order, by its alternative's position.
std::vector<std::size_t> update_messages(const std::shared_ptr<ScriptedFeed>& feed,
                                         std::vector<UpdateMessage>* kept = nullptr) {
    auto [sender, receiver] = make_channel<UpdateMessage>();
    update_job(feed, "beta", std::move(sender), nullptr);
    std::vector<std::size_t> kinds;
    for (;;) {
        Received<UpdateMessage> got = receiver.try_recv();
        if (!got.value) {
            EXPECT_TRUE(got.disconnected()) << "the job lets go of its sender when it ends";
            break;
        }
        kinds.push_back(got.value->index());
        if (kept) kept->push_back(std::move(*got.value));
    }
    return kinds;
}

constexpr std::size_t kUpToDate = 0, kFailed = 1, kNotAllowed = 2, kFound = 3, kStaged = 4;

TEST(UpdateJob, SendsOneMessageUnlessABuildIsFetchedThenFoundComesFirst) {
    const FoundBuild newer{"0.3.0", "manifest", "tavrik-linux.tar.zst"};
    struct Case {
        const char* what;
        BuildListAnswer list;
        bool allowed;
        UpdateMessage picked;
        std::vector<std::size_t> sent;
        int picks;
    };
    const std::vector<Case> cases = {
        {"no newer build", build_list::NoNewer{}, true, update_message::Staged{}, {kUpToDate}, 0},
        {"the list can't be read", build_list::Failed{"no network"}, true, update_message::Staged{}, {kFailed}, 0},
        {"this copy may not update itself", newer, false, update_message::Staged{}, {kNotAllowed}, 0},
        {"allowed and staged", newer, true, update_message::Staged{}, {kFound, kStaged}, 1},
        {"allowed but staging fails", newer, true, update_message::Failed{"there's no build for this computer"},
         {kFound, kFailed}, 1},
    };
    for (const Case& c : cases) {
        auto feed = std::make_shared<ScriptedFeed>();
        feed->list = c.list;
        if (!c.allowed) feed->permit = make_error("a package manager installed it");
        feed->picked = c.picked;
        EXPECT_EQ(update_messages(feed), c.sent) << c.what;
        EXPECT_EQ(feed->picks, c.picks) << c.what << ": nothing is downloaded unless allowed";
        EXPECT_EQ(feed->asked_channel, "beta") << c.what;
        EXPECT_EQ(feed->asked_running, kRunningVersion) << c.what;
    }
}

TEST(UpdateJob, MessagesCarryTheBuildAndTheReasons) {
    auto feed = std::make_shared<ScriptedFeed>();
    feed->list = FoundBuild{"0.3.0", "m", "a"};
    feed->permit = make_error("a .no-update file lies beside it");
    std::vector<UpdateMessage> sent;
    (void)update_messages(feed, &sent);
    ASSERT_EQ(sent.size(), 1u);
    const auto& refused = std::get<update_message::NotAllowed>(sent[0]);
    EXPECT_EQ(refused.build.version, "0.3.0");
    EXPECT_EQ(refused.reason, "a .no-update file lies beside it");

    feed->permit = UpdatePermit{};
    sent.clear();
    (void)update_messages(feed, &sent);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(std::get<update_message::Found>(sent[0]).version, "0.3.0");
}

TEST(UpdateJob, ThisBuildSaysUpdatesArentInIt) {
    auto [sender, receiver] = make_channel<UpdateMessage>();
    update_job(update_feed_not_in_build(), "stable", std::move(sender), nullptr);
    Received<UpdateMessage> got = receiver.try_recv();
    ASSERT_TRUE(got.value);
    EXPECT_EQ(std::get<update_message::Failed>(*got.value).text, kUpdatesNotInBuild);
}

TEST(ChannelsJob, ALookThatFailsSendsNothingAndLogsWhy) {
    capture_log_for_tests(true);
    auto feed = std::make_shared<ScriptedFeed>();
    auto [sender, receiver] = make_channel<std::vector<ChannelRow>>();
    channels_job(feed, std::move(sender), nullptr);
    Received<std::vector<ChannelRow>> got = receiver.try_recv();
    EXPECT_FALSE(got.value);
    EXPECT_TRUE(got.disconnected());
    EXPECT_EQ(take_captured_log(), "WARN tavrik::update: Couldn't read the channels: offline\n");
    capture_log_for_tests(false);

    feed->channels = std::vector<std::pair<std::string, std::string>>{{"stable", "Every release"}, {"beta", "Early"}};
    auto [sender2, receiver2] = make_channel<std::vector<ChannelRow>>();
    channels_job(feed, std::move(sender2), nullptr);
    got = receiver2.try_recv();
    ASSERT_TRUE(got.value);
    const std::vector<ChannelRow> expected = {{"stable", "Every release", std::nullopt}, {"beta", "Early", std::nullopt}};
    EXPECT_EQ(*got.value, expected);
}

TEST(UpdateThreads, RunOnTheirOwnThreads) {
    auto feed = std::make_shared<ScriptedFeed>();
    Receiver<UpdateMessage> download = spawn_update_download(feed, "beta", nullptr);
    Received<UpdateMessage> got = download.recv();
    ASSERT_TRUE(got.value);
    EXPECT_EQ(got.value->index(), kUpToDate);
    EXPECT_TRUE(download.recv().disconnected());

    Receiver<std::vector<ChannelRow>> channels = spawn_channels_check(feed, nullptr);
    EXPECT_TRUE(channels.recv().disconnected()) << "the scripted feed is offline";
}

}  // namespace
}  // namespace tavrik
