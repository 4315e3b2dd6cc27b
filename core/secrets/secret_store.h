#pragma once
// The credential store behind one small interface: server sessions, kept vault keys and
// plugin secrets are read, written and deleted by key. Implementations: the system keychain
// (another part of the program brings it) and MemorySecretStore, which keeps entries only
// until the program ends. Every implementation is safe to share between threads.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "shared/result.h"

namespace tavrik {

class SecretStore {
public:
    virtual ~SecretStore() = default;
    // The stored text; none when nothing is stored; an error when the store cannot be read.
    virtual Result<std::optional<std::string>> read(std::string_view key) = 0;
    virtual Result<void> write(std::string_view key, std::string_view text) = 0;
    // Deleting a key that holds nothing succeeds.
    virtual Result<void> remove(std::string_view key) = 0;
};

class MemorySecretStore final : public SecretStore {
public:
    Result<std::optional<std::string>> read(std::string_view key) override;
    Result<void> write(std::string_view key, std::string_view text) override;
    Result<void> remove(std::string_view key) override;

private:
    std::mutex lock_;
    std::map<std::string, std::string, std::less<>> entries_;
};

// The keychain backend and, when the system keychain cannot be reached, the message for the
// user that comes with the in-memory substitute.
struct KeychainBackend {
    std::shared_ptr<SecretStore> store;
    std::optional<std::string> message;
};

// The in-memory substitute for a system keychain that can't be reached, with the message that
// names why (in brackets).
KeychainBackend unreachable_keychain(std::string_view why);

// This build has no system keychain: always the in-memory substitute with its message.
KeychainBackend keychain_store();

}  // namespace tavrik
