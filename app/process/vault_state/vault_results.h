#pragma once
// The single results the encrypted-vault workers send.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace tavrik {

class SealedVault;

struct VaultOpenResult {
    std::filesystem::path path;
    std::shared_ptr<SealedVault> vault;  // none on failure
    bool wrong_passphrase = false;
    std::string error;
    // From making a new vault rather than unlocking one.
    bool made = false;
};

struct PassphraseChangeResult {
    std::optional<std::string> error;
};

}  // namespace tavrik
