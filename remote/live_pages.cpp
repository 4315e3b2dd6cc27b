#include "remote/live_pages.h"

#include <atomic>

#include <spdlog/spdlog.h>

namespace tavrik::remote {
namespace {

class NoLivePages final : public LivePages {
public:
    void page_opened(std::string_view) override { say_once(); }
    void page_closed(std::string_view) override {}
    bool take_pulled(const std::string&, std::span<const std::uint8_t>) override { return false; }

private:
    static void say_once() {
        static std::atomic<bool> said{false};
        if (!said.exchange(true)) spdlog::info("Live editing isn't in this build: open pages follow the server when they are saved");
    }
};

}  // namespace

std::shared_ptr<LivePages> live_pages_not_in_build() { return std::make_shared<NoLivePages>(); }

}  // namespace tavrik::remote
