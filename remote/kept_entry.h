#pragma once
// One vault server's keychain entry, shared by its Client: the kept way back in. Reading
// failures count as nothing kept; writing failures are logged and otherwise ignored.

#include <memory>
#include <optional>
#include <string>

#include "core/secrets/secret_store.h"

namespace tavrik::remote {

class KeptEntry {
public:
    KeptEntry(std::shared_ptr<SecretStore> store, std::string key);
    std::optional<std::string> read() const;
    // None deletes the entry.
    void store(const std::optional<std::string>& text) const;
    const std::string& key() const { return key_; }

private:
    std::shared_ptr<SecretStore> store_;
    std::string key_;
};

// A server's session entry: account "server/" and the normalised address; a named instance keeps
// its own under "multi/NAME/".
KeptEntry keychain_entry(std::shared_ptr<SecretStore> store, std::string_view server, std::string_view instance = {});

}  // namespace tavrik::remote
