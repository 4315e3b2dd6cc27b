#include "app/process/vault_state/updater.h"

#include <mutex>

#include "app/process/logging/log.h"

namespace tavrik {
namespace {

class NoUpdater final : public Updater {
public:
    UpdateStatus state() override { return {}; }
    Result<void> spawn_download(std::string_view, bool) override {
        static std::once_flag told;
        std::call_once(told, [] { log_at(LogLevel::Info, "tavrik_app", std::string(kUpdatesNotInBuild)); });
        return make_error(std::string(kUpdatesNotInBuild));
    }
    bool turned_off() override { return false; }
    Result<void> swap_in_and_start(const UpdateStatus&, std::string_view, const std::filesystem::path&) override {
        return make_error(std::string(kUpdatesNotInBuild));
    }
};

}  // namespace

bool can_update(Updater* updater) {
    if (!updater) return false;
    if (updater->origin()) return true;
    return updater->state().kind != UpdateStatus::Kind::Nothing;
}

std::shared_ptr<Updater> updater_not_in_build() {
    static const std::shared_ptr<Updater> updater = std::make_shared<NoUpdater>();
    return updater;
}

}  // namespace tavrik
