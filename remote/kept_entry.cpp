#include "remote/kept_entry.h"

#include <spdlog/spdlog.h>

namespace tavrik::remote {

KeptEntry::KeptEntry(std::shared_ptr<SecretStore> store, std::string key)
    : store_(std::move(store)), key_(std::move(key)) {}

std::optional<std::string> KeptEntry::read() const {
    if (!store_) return std::nullopt;
    auto r = store_->read(key_);
    if (!r) return std::nullopt;
    return *r;
}

void KeptEntry::store(const std::optional<std::string>& text) const {
    if (!store_) return;
    Result<void> r = text ? store_->write(key_, *text) : store_->remove(key_);
    if (!r) spdlog::warn("Couldn't keep the way back in to a server: {}", r.error());
}

KeptEntry keychain_entry(std::shared_ptr<SecretStore> store, std::string_view server, std::string_view instance) {
    std::string key = "server/" + std::string(server);
    if (!instance.empty()) key = "multi/" + std::string(instance) + "/" + key;
    return KeptEntry(std::move(store), std::move(key));
}

}  // namespace tavrik::remote
