#include "core/secrets/keychain_store.h"

namespace tavrik {

std::shared_ptr<KeychainStore> KeychainStore::make(Opener open) {
    return std::make_shared<KeychainStore>(std::move(open));
}

SecretStore& KeychainStore::backend() {
    std::call_once(opened_, [this] {
        KeychainBackend opened = open_();
        if (!opened.store) opened.store = std::make_shared<MemorySecretStore>();
        if (opened.message) {
            std::lock_guard guard(error_lock_);
            pending_error_ = std::move(opened.message);
        }
        backend_ = std::move(opened.store);
    });
    return *backend_;
}

Result<std::optional<std::string>> KeychainStore::get(std::string_view key) {
    {
        std::lock_guard guard(cache_lock_);
        if (auto it = cache_.find(std::string(key)); it != cache_.end()) return it->second;
    }
    Result<std::optional<std::string>> read = backend().read(key);
    if (!read) return read;
    std::lock_guard guard(cache_lock_);
    cache_.insert_or_assign(std::string(key), *read);
    return read;
}

Result<void> KeychainStore::set(std::string_view key, std::string_view text) {
    Result<void> written = backend().write(key, text);
    if (written) {
        std::lock_guard guard(cache_lock_);
        cache_.insert_or_assign(std::string(key), std::optional<std::string>(std::string(text)));
    }
    return written;
}

Result<void> KeychainStore::remove(std::string_view key) {
    Result<void> removed = backend().remove(key);
    if (removed) {
        std::lock_guard guard(cache_lock_);
        cache_.insert_or_assign(std::string(key), std::nullopt);
    }
    return removed;
}

void KeychainStore::forget_prefix(std::string_view prefix) {
    std::lock_guard guard(cache_lock_);
    std::erase_if(cache_, [&](const auto& entry) { return entry.first.starts_with(prefix); });
}

std::optional<std::string> KeychainStore::take_error() {
    std::lock_guard guard(error_lock_);
    return std::exchange(pending_error_, std::nullopt);
}

}  // namespace tavrik
