#include "core/secrets/secret_store.h"

namespace tavrik {

Result<std::optional<std::string>> MemorySecretStore::read(std::string_view key) {
    std::lock_guard guard(lock_);
    auto it = entries_.find(key);
    if (it == entries_.end()) return std::optional<std::string>();
    return std::optional<std::string>(it->second);
}

Result<void> MemorySecretStore::write(std::string_view key, std::string_view text) {
    std::lock_guard guard(lock_);
    entries_.insert_or_assign(std::string(key), std::string(text));
    return {};
}

Result<void> MemorySecretStore::remove(std::string_view key) {
    std::lock_guard guard(lock_);
    if (auto it = entries_.find(key); it != entries_.end()) entries_.erase(it);
    return {};
}

KeychainBackend keychain_store() {
    return KeychainBackend{std::make_shared<MemorySecretStore>(),
                           std::string("The system keychain can't be reached (this build has no keychain); "
                                       "plugins' secrets last until tavrik quits")};
}

}  // namespace tavrik
