#include "app/process/vault_state/updater.h"

#include "app/process/logging/not_in_build.h"

namespace tavrik {
namespace {

class NoUpdater final : public Updater {
public:
    UpdateStatus state() override { return {}; }
    Result<void> spawn_download(std::string_view, bool) override {
        note_once(kUpdatesNotInBuild);
        return make_error(std::string(kUpdatesNotInBuild));
    }
    bool turned_off() override { return false; }
    Result<void> swap_in_and_start(const UpdateStatus&, std::string_view, const std::filesystem::path&) override {
        return make_error(std::string(kUpdatesNotInBuild));
    }
};

}  // namespace

std::shared_ptr<Updater> updater_not_in_build() {
    static const std::shared_ptr<Updater> updater = std::make_shared<NoUpdater>();
    return updater;
}

}  // namespace tavrik
