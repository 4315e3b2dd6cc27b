#include "app/process/jobs/feed_over_source.h"

#include <map>
#include <mutex>

#include "app/process/jobs/feed_updater.h"
#include "shared/version.h"
#include "update/update_feed.h"
#include "update/update_staging.h"

namespace tavrik {
namespace {

class FeedOverSource final : public UpdateFeed {
public:
    explicit FeedOverSource(UpdateSource source) : source_(std::move(source)) {}

    Result<std::vector<std::pair<std::string, std::string>>> fetch_channels() override {
        Result<std::vector<ChannelEntry>> channels = tavrik::fetch_channels(source_);
        if (!channels) return std::move(channels).take_error();
        std::vector<std::pair<std::string, std::string>> out;
        for (ChannelEntry& c : *channels) out.emplace_back(std::move(c.name), c.version.value_or(""));
        return out;
    }
    BuildListAnswer fetch_build_list(std::string_view channel, std::string_view running) override {
        Result<std::optional<Manifest>> list = tavrik::fetch_build_list(source_, channel, running);
        if (!list) return build_list::Failed{list.error()};
        if (!*list) return build_list::NoNewer{};
        const FeedAsset* asset = asset_for_this_build(**list, source_.build_target);
        FoundBuild found{(*list)->version, (*list)->notes, asset ? asset->url : std::string()};
        std::lock_guard<std::mutex> hold(lock_);
        offered_[found.version] = std::move(**list);
        return found;
    }
    Result<UpdatePermit> can_self_update() override {
        Result<std::filesystem::path> program = tavrik::can_self_update();
        if (!program) return std::move(program).take_error();
        return UpdatePermit{std::move(*program)};
    }
    UpdateMessage pick_update_build(const FoundBuild& build, const UpdatePermit& permit) override {
        std::optional<Manifest> manifest;
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (auto it = offered_.find(build.version); it != offered_.end()) manifest = it->second;
        }
        // Only a list this feed read and verified names what is downloaded.
        if (!manifest) return update_message::Failed{"there's no build for this computer"};
        Result<StagedBuild> staged = tavrik::pick_update_build(source_, *manifest, permit.program);
        if (!staged) return update_message::Failed{staged.error()};
        UpdateStatus progress;
        progress.kind = UpdateStatus::Kind::Ready;
        progress.version = staged->version();
        progress.staging = staged->new_program().parent_path();
        progress.build = std::make_shared<const StagedBuild>(std::move(*staged));
        return update_message::Staged{std::move(progress)};
    }

private:
    UpdateSource source_;
    std::mutex lock_;
    std::map<std::string, Manifest> offered_;  // by version: the lists read in this run
};

}  // namespace
std::shared_ptr<UpdateFeed> feed_over_source(UpdateSource source) {
    return std::make_shared<FeedOverSource>(std::move(source));
}

std::shared_ptr<Updater> use_built_update_source(std::shared_ptr<RepaintWaker> waker) {
    std::optional<UpdateSource> source = update_source_config(build_update_settings(kVersion));
    if (!source) return nullptr;
    std::string target = source->build_target;
    UpdateOrigin origin{source->base, source->own_channel};
    std::shared_ptr<UpdateFeed> feed = feed_over_source(std::move(*source));
    use_update_feed(feed);
    return feed_updater(std::move(feed), std::move(waker), std::move(target), std::move(origin));
}

}  // namespace tavrik
