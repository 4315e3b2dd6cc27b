#pragma once
// The one shared keychain of the running application. It opens the keychain backend on first
// use (exactly once, whichever thread comes first), remembers the outcome of every successful
// read so the keychain is asked once per entry, and keeps the backend's message for the user
// until someone takes it. A failed read is not remembered: the next read asks again.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/secrets/secret_store.h"

namespace tavrik {

class KeychainStore {
public:
    using Opener = std::function<KeychainBackend()>;

    // `open` is asked for the backend once, on first use.
    static std::shared_ptr<KeychainStore> make(Opener open = keychain_store);

    Result<std::optional<std::string>> get(std::string_view key);
    Result<void> set(std::string_view key, std::string_view text);
    Result<void> remove(std::string_view key);
    // The pending message for the user, taken out.
    std::optional<std::string> take_error();
    // Drops the cached entries whose name begins with `prefix`, so they are read afresh.
    void forget_prefix(std::string_view prefix);

    explicit KeychainStore(Opener open) : open_(std::move(open)) {}

private:
    SecretStore& backend();

    Opener open_;
    std::once_flag opened_;
    std::shared_ptr<SecretStore> backend_;
    std::mutex error_lock_;
    std::optional<std::string> pending_error_;
    std::mutex cache_lock_;
    std::unordered_map<std::string, std::optional<std::string>> cache_;
};

}  // namespace tavrik
