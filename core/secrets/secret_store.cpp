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

KeychainBackend unreachable_keychain(std::string_view why) {
    return KeychainBackend{std::make_shared<MemorySecretStore>(), "The system keychain can't be reached (" +
                                                                      std::string(why) +
                                                                      "); plugins' secrets last until tavrik quits"};
}

KeychainBackend keychain_store() { return unreachable_keychain("this build has no keychain"); }

}  // namespace tavrik
