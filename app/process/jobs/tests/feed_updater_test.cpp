// The updater of a build with an update source, over a loopback HTTPS feed: a build the
// verified list offers is staged, swapped in for the installed program and started.
#include <gtest/gtest.h>
#include <sodium.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/process/jobs/feed_over_source.h"
#include "app/process/jobs/feed_updater.h"
#include "shared/hex.h"
#include "shared/tests/outside_tools.h"
#include "update/tests/feed_server.h"
#include "update/tests/temp_files.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;
using testing_update::read_all;
using testing_update::write_all;

TEST(FeedUpdater, StagesTheListedBuildSwapsItInAndStartsIt) {
    if (std::system("command -v openssl >/dev/null 2>&1 && command -v zip >/dev/null 2>&1") != 0)
        TAVRIK_MISSING_TOOL("openssl and zip make the test feed");
    const stdfs::path dir = testing_update::new_folder("tavrik-feed-updater");
    ASSERT_FALSE(dir.empty());
    const stdfs::path installed = dir / "bin" / "tavrik", home = dir / "home", started = dir / "started.txt";
    write_all(installed, "old");
    // The new build writes down the arguments it was started with.
    write_all(dir / "new" / "tavrik", "#!/bin/sh\necho \"$@\" > '" + started.string() + "'\n");
    const std::string zip = "cd '" + (dir / "new").string() + "' && zip -q '" + (dir / "served" / "b.zip").string() + "' tavrik";
    stdfs::create_directories(dir / "served");
    ASSERT_EQ(std::system(zip.c_str()), 0);
    const std::string archive = read_all(dir / "served" / "b.zip");
    const std::string digest = testing_update::sha256_hex_of(archive);
    write_all(dir / "served" / "beta" / "latest.json",
              R"({"version":"2.0.0","channel":"beta","notes":"n","assets":{"linux-x86_64":{"url":)"
              R"("https://127.0.0.1:@PORT@/b.zip","sha256":")" + digest + R"(","size":)" +
                  std::to_string(archive.size()) + "}}}");
    testing_update::FeedServer feed_server(dir / "served");
    ASSERT_TRUE(feed_server.running());

    UpdateSettings settings{feed_server.base(), feed_server.key_hex, "beta", "linux-x86_64", "1.0.0",
                            feed_server.ca_file, {}};
    std::optional<UpdateSource> source = update_source_config(settings);
    ASSERT_TRUE(source);
    std::shared_ptr<UpdateFeed> feed = feed_over_source(*source);
    BuildListAnswer answer = feed->fetch_build_list("beta", "1.0.0");
    ASSERT_TRUE(std::holds_alternative<FoundBuild>(answer));
    const FoundBuild found = std::get<FoundBuild>(answer);
    EXPECT_EQ(found.version, "2.0.0");

    UpdateMessage unlisted = feed->pick_update_build(FoundBuild{"9.9.9", "", ""}, UpdatePermit{installed});
    ASSERT_TRUE(std::holds_alternative<update_message::Failed>(unlisted));
    EXPECT_EQ(std::get<update_message::Failed>(unlisted).text, "there's no build for this computer");

    UpdateMessage message = feed->pick_update_build(found, UpdatePermit{installed});
    ASSERT_TRUE(std::holds_alternative<update_message::Staged>(message))
        << std::get<update_message::Failed>(message).text;
    const UpdateStatus staged = std::get<update_message::Staged>(message).staged;
    EXPECT_EQ(staged.kind, UpdateStatus::Kind::Ready);
    EXPECT_EQ(staged.version, "2.0.0");

    std::shared_ptr<Updater> updater = feed_updater(feed, nullptr, "linux-x86_64", UpdateOrigin{"https://updates.example", "beta"});
    EXPECT_FALSE(updater->swap_in_and_start(UpdateStatus{}, "1.0.0", home)) << "nothing staged, nothing swapped";
    Result<void> swapped = updater->swap_in_and_start(staged, "1.0.0", home);
    ASSERT_TRUE(swapped) << swapped.error();
    EXPECT_EQ(read_all(dir / "bin" / ".tavrik.previous"), "old");
    EXPECT_TRUE(stdfs::exists(home / "update.json"));
    for (int i = 0; i < 200 && read_all(started).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    EXPECT_EQ(read_all(started), "--after-update " + std::to_string(getpid()) + "\n");
    stdfs::remove_all(dir);
}

// A feed that offers one version; each look stages it or fails as the test says.
class OneVersionFeed final : public UpdateFeed {
public:
    std::atomic<bool> stage_fails{false};
    Result<std::vector<std::pair<std::string, std::string>>> fetch_channels() override {
        return std::vector<std::pair<std::string, std::string>>{};
    }
    BuildListAnswer fetch_build_list(std::string_view, std::string_view) override {
        return FoundBuild{"9.0.0", "", "https://updates.example/tavrik-9.0.0.zip"};
    }
    Result<UpdatePermit> can_self_update() override { return UpdatePermit{"/opt/tavrik/tavrik"}; }
    UpdateMessage pick_update_build(const FoundBuild& build, const UpdatePermit&) override {
        if (stage_fails) return update_message::Failed{"the download stopped"};
        return update_message::Staged{UpdateStatus{.kind = UpdateStatus::Kind::Ready, .version = build.version}};
    }
};

UpdateStatus when_done(Updater& updater) {
    UpdateStatus now = updater.state();
    for (int i = 0; i < 1000 && now.looking; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        now = updater.state();
    }
    return now;
}

// Each look starts afresh: a second look drops the ready build, and a failed one leaves none.
TEST(FeedUpdater, ALookAfterAReadyBuildStartsAfreshAndItsFailureReplacesIt) {
    auto feed = std::make_shared<OneVersionFeed>();
    std::shared_ptr<Updater> updater =
        feed_updater(feed, nullptr, "linux-x86_64", UpdateOrigin{"https://updates.example", "beta"});
    ASSERT_TRUE(updater->spawn_download("beta", false));
    EXPECT_TRUE(updater->state().looking || updater->state().looks_done == 1);
    const UpdateStatus ready = when_done(*updater);
    EXPECT_EQ(ready.kind, UpdateStatus::Kind::Ready);
    EXPECT_EQ(ready.version, "9.0.0");
    EXPECT_EQ(ready.looks_done, 1u);
    EXPECT_FALSE(ready.asked);

    feed->stage_fails = true;
    ASSERT_TRUE(updater->spawn_download("beta", true));
    ASSERT_TRUE(updater->spawn_download("beta", true));  // one look at a time: dropped
    const UpdateStatus failed = when_done(*updater);
    EXPECT_EQ(failed.kind, UpdateStatus::Kind::Nothing);
    EXPECT_EQ(failed.problem, "the download stopped");
    EXPECT_EQ(failed.looks_done, 2u);
    EXPECT_EQ(failed.looks_started, 2u);
    EXPECT_TRUE(failed.asked);
    EXPECT_FALSE(updater->swap_in_and_start(failed, "1.0.0", "/nonexistent")) << "no build to put in";
}

}  // namespace
}  // namespace tavrik
