#include "app/process/jobs/feed_over_source.h"

#include "app/process/version.h"
#include "update/update_feed.h"

namespace tavrik {
namespace {

class FeedOverSource final : public UpdateFeed {
public:
    explicit FeedOverSource(UpdateSource source) : source_(std::move(source)) {}

    Result<std::vector<std::pair<std::string, std::string>>> fetch_channels() override {
        Result<std::vector<FeedChannel>> channels = tavrik::fetch_channels(source_);
        if (!channels) return std::move(channels).take_error();
        std::vector<std::pair<std::string, std::string>> out;
        for (FeedChannel& c : *channels) out.emplace_back(std::move(c.name), c.version.value_or(""));
        return out;
    }
    BuildListAnswer fetch_build_list(std::string_view channel, std::string_view running) override {
        Result<std::optional<Manifest>> list = tavrik::fetch_build_list(source_, channel, running);
        if (!list) return build_list::Failed{list.error()};
        if (!*list) return build_list::NoNewer{};
        const FeedAsset* asset = asset_for_this_build(**list, source_.build_target);
        return FoundBuild{(*list)->version, (*list)->notes, asset ? asset->url : std::string()};
    }
    Result<UpdatePermit> can_self_update() override { return make_error(std::string(kInstallingNotInBuild)); }
    UpdateMessage pick_update_build(const FoundBuild&, const UpdatePermit&) override {
        return update_message::Failed{std::string(kInstallingNotInBuild)};
    }
    void tidy_after_update(const std::filesystem::path&, std::string_view) override {}

private:
    UpdateSource source_;
};

}  // namespace

std::shared_ptr<UpdateFeed> feed_over_source(UpdateSource source) {
    return std::make_shared<FeedOverSource>(std::move(source));
}

void use_built_update_source() {
    if (std::optional<UpdateSource> source = update_source_config(build_update_settings(kVersion)))
        use_update_feed(feed_over_source(std::move(*source)));
}

}  // namespace tavrik
