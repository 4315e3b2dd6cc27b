#pragma once
// The update threads' bodies: "tavrik-update-kept" tidies what a finished update left behind,
// "tavrik-channels" reads the list of update channels, and "tavrik-update" looks for a newer
// build on a channel and stages it. The feed behind them is the build's update source; a build
// without one has the stand-in, which answers kUpdatesNotInBuild.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/process/vault_state/updater.h"
#include "shared/channel.h"
#include "shared/result.h"
#include "update/update_install.h"

namespace tavrik {

class RepaintWaker;

// A newer build on a channel: its version, its manifest and this platform's asset.
struct FoundBuild {
    std::string version;
    std::string manifest;
    std::string asset;
    friend bool operator==(const FoundBuild&, const FoundBuild&) = default;
};

// What a copy that may update itself needs to stage a build.
struct UpdatePermit {
    std::filesystem::path program;
};

namespace build_list {
struct NoNewer {};
struct Failed {
    std::string text;
};
}  // namespace build_list
using BuildListAnswer = std::variant<build_list::NoNewer, build_list::Failed, FoundBuild>;

// The "tavrik-update" thread's messages.
namespace update_message {
struct UpToDate {};
struct Failed {
    std::string text;
};
struct NotAllowed {
    FoundBuild build;
    std::string reason;
};
struct Found {
    std::string version;
};
struct Staged {
    UpdateStatus staged;
};
}  // namespace update_message
using UpdateMessage = std::variant<update_message::UpToDate, update_message::Failed, update_message::NotAllowed,
                                   update_message::Found, update_message::Staged>;

// One channel of the feed's list: its newest version (empty when the list gives none) and a
// line about it (none in rows read from the feed).
struct ChannelRow {
    std::string name;
    std::string newest;
    std::optional<std::string> description;
    friend bool operator==(const ChannelRow&, const ChannelRow&) = default;
};

// The self-updater's feed, with the update source built into the program.
class UpdateFeed {
public:
    virtual ~UpdateFeed() = default;
    // The verified channel list: (name, detail) each.
    virtual Result<std::vector<std::pair<std::string, std::string>>> fetch_channels() = 0;
    virtual BuildListAnswer fetch_build_list(std::string_view channel, std::string_view running) = 0;
    // The refusal's text when this copy may not replace itself.
    virtual Result<UpdatePermit> can_self_update() = 0;
    // Downloads, checks and stages the build: Staged or Failed.
    virtual UpdateMessage pick_update_build(const FoundBuild& build, const UpdatePermit& permit) = 0;
};

std::shared_ptr<UpdateFeed> update_feed_not_in_build();
// The process's feed: the stand-in until another is put in its place.
std::shared_ptr<UpdateFeed> update_feed();
void use_update_feed(std::shared_ptr<UpdateFeed> feed);

// The previous build and the staging folder of an update made final; errors are ignored.
void staged_update_job(const Pending& kept);
// Sends the list and wakes the window; a failed read is logged and sends nothing.
void channels_job(std::shared_ptr<UpdateFeed> feed, Sender<std::vector<ChannelRow>> out,
                  std::shared_ptr<RepaintWaker> waker);
// Up to date, failed or not allowed: one message. Allowed: found, then staged or failed.
void update_job(std::shared_ptr<UpdateFeed> feed, std::string channel, Sender<UpdateMessage> out,
                std::shared_ptr<RepaintWaker> waker);

// The threads; a thread that cannot be started leaves its receiver disconnected.
// Nothing to tidy (none): no thread.
void spawn_staged_update_check(std::optional<Pending> kept);
Receiver<std::vector<ChannelRow>> spawn_channels_check(std::shared_ptr<UpdateFeed> feed,
                                                          std::shared_ptr<RepaintWaker> waker);
Receiver<UpdateMessage> spawn_update_download(std::shared_ptr<UpdateFeed> feed, std::string channel,
                                              std::shared_ptr<RepaintWaker> waker);

}  // namespace tavrik
