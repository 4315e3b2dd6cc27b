#include "app/process/jobs/feed_updater.h"

#include "shared/overloaded.h"
#include "update/update_install.h"

namespace tavrik {
namespace {

class FeedUpdater final : public Updater {
public:
    FeedUpdater(std::shared_ptr<UpdateFeed> feed, std::shared_ptr<RepaintWaker> waker, std::string build_target,
                UpdateOrigin origin)
        : feed_(std::move(feed)),
          waker_(std::move(waker)),
          build_target_(std::move(build_target)),
          origin_(std::move(origin)) {}

    UpdateStatus state() override {
        while (look_) {
            Received<UpdateMessage> got = look_->try_recv();
            if (got.value) {
                if (!take(std::move(*got.value))) continue;
                look_.reset();
                progress_.looks_done = ++looks_done_;
            } else if (got.disconnected()) {
                // Gone without an answer: the card says so; nothing is announced.
                look_.reset();
                progress_ = UpdateStatus{.channel = progress_.channel, .problem = "the look for updates stopped"};
            } else {
                break;
            }
        }
        progress_.looks_started = looks_started_;
        progress_.looking = look_.has_value();
        progress_.asked = asked_;
        return progress_;
    }
    Result<void> spawn_download(std::string_view channel, bool asked) override {
        if (look_) return {};  // one look at a time
        asked_ = asked;
        ++looks_started_;
        // Every look starts afresh, a ready build's too: it is downloaded again if still offered.
        progress_ = UpdateStatus{.channel = std::string(channel)};
        look_ = spawn_update_download(feed_, std::string(channel), waker_);
        return {};
    }
    bool turned_off() override { return updates_turned_off(); }
    std::optional<UpdateOrigin> origin() override { return origin_; }
    Result<void> swap_in_and_start(const UpdateStatus& staged, std::string_view running,
                                   const std::filesystem::path& config_home) override {
        if (!staged.build) return make_error("no update is ready");
        Result<std::filesystem::path> program = swap_in_update(*staged.build, running, config_home);
        if (!program) return std::move(program).take_error();
        return start_new_build(*program);
    }

private:
    // True when the message ends the look.
    bool take(UpdateMessage message) {
        const bool final = !std::holds_alternative<update_message::Found>(message);
        std::visit(Overloaded{
                       [&](update_message::UpToDate&) { progress_ = UpdateStatus{.channel = progress_.channel}; },
                       [&](update_message::Failed& failed) {
                           progress_ = UpdateStatus{.channel = progress_.channel, .problem = std::move(failed.text)};
                       },
                       [&](update_message::NotAllowed& refused) {
                           progress_ = UpdateStatus{.kind = UpdateStatus::Kind::NotInstallable,
                                                      .channel = progress_.channel,
                                                      .builds = {UpdateBuild{build_target_, refused.build.asset}},
                                                      .version = refused.build.version,
                                                      .problem = std::move(refused.reason)};
                       },
                       [&](update_message::Found& found) { progress_.version = found.version; },
                       [&](update_message::Staged& staged) {
                           std::optional<std::string> channel = progress_.channel;
                           progress_ = std::move(staged.staged);
                           progress_.channel = std::move(channel);
                       },
                   },
                   message);
        return final;
    }

    std::shared_ptr<UpdateFeed> feed_;
    std::shared_ptr<RepaintWaker> waker_;
    std::string build_target_;
    UpdateOrigin origin_;
    std::optional<Receiver<UpdateMessage>> look_;
    UpdateStatus progress_;
    std::size_t looks_done_ = 0;
    std::size_t looks_started_ = 0;
    bool asked_ = false;
};

}  // namespace

std::shared_ptr<Updater> feed_updater(std::shared_ptr<UpdateFeed> feed, std::shared_ptr<RepaintWaker> waker,
                                      std::string build_target, UpdateOrigin origin) {
    return std::make_shared<FeedUpdater>(std::move(feed), std::move(waker), std::move(build_target),
                                         std::move(origin));
}

}  // namespace tavrik
