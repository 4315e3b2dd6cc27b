#pragma once
// The new-vault dialog's request: where the vault goes (chosen with the location picker) and its
// kind. Held in the record while the dialog is open.

#include <cstdint>
#include <filesystem>
#include <optional>

namespace tavrik {

struct NewVaultDialog {
    std::optional<std::filesystem::path> location;  // the folder, or the encrypted vault's file
    std::uint8_t kind = 0;                          // 0 a folder of notes, 1 one encrypted file
    friend bool operator==(const NewVaultDialog&, const NewVaultDialog&) = default;
};

}  // namespace tavrik
