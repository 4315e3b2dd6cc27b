#include "app/launch/preview/sample_update.h"

#include <memory>

#include "app/frame/regions/regions_state.h"
#include "app/launch/preview/demo_vault.h"
#include "app/frame/regions/update_checks.h"
#include "app/process/record/app.h"

namespace tavrik {
namespace {

class SampleUpdater final : public Updater {
public:
    UpdateStatus state() override {
        const DemoData& demo = demo_data();
        return UpdateStatus{.kind = UpdateStatus::Kind::Ready,
                              .channel = std::string(demo.ready_channel),
                              .version = std::string(demo.ready_version),
                              .looks_done = 1,
                              .looks_started = 1};
    }
    Result<void> spawn_download(std::string_view, bool) override {
        return make_error("a preview doesn't look for updates");
    }
    bool turned_off() override { return true; }
    Result<void> swap_in_and_start(const UpdateStatus&, std::string_view, const std::filesystem::path&) override {
        return make_error("a preview doesn't update tavrik");
    }
};

}  // namespace

void fill_demo_updates(App& app) {
    app.updater = std::make_shared<SampleUpdater>();
    UpdateChecks& checks = regions_state(app).update_checks;
    checks.demo = true;
    checks.channels.clear();
    for (const DemoChannel& channel : demo_data().update_channels)
        checks.channels.push_back(
            ChannelRow{std::string(channel.name), std::string(channel.newest), std::string(channel.description)});
    announce_update_result(checks, app);
}

}  // namespace tavrik
