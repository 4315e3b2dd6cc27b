#pragma once
// The encrypted single-file vault: a plain 4096-byte head (format, check, key-derivation
// parameters and salt, two key slots holding the data key, body nonce and length, seal
// counter, writer id) followed by the body encrypted with XChaCha20-Poly1305 under the data
// key, with the whole head as associated data. Integers are little-endian.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shared/result.h"

namespace tavrik {

inline constexpr std::size_t kVaultHeadSize = 4096;
inline constexpr std::uint16_t kVaultVersion = 2;
inline constexpr std::uint8_t kKdfArgon2id = 1;

// Bounds on what a head may ask of the key derivation, checked before any memory is taken:
// the head is read before anything in it is authenticated. Well above what calibration
// chooses (256 MiB, 16 passes, 4 lanes).
inline constexpr std::uint32_t kMaxKdfMemoryKib = 2u * 1024 * 1024;
inline constexpr std::uint32_t kMaxKdfTimeCost = 64;
inline constexpr std::uint32_t kMaxKdfLanes = 64;

using VaultKey = std::array<std::uint8_t, 32>;
using VaultId = std::array<std::uint8_t, 16>;
using KeySlot = std::array<std::uint8_t, 72>;
using BodyNonce = std::array<std::uint8_t, 24>;

struct KdfParams {
    std::uint32_t memory_kib = 0;
    std::uint32_t time_cost = 0;
    std::uint32_t lanes = 0;
    std::uint8_t kind = kKdfArgon2id;

    friend bool operator==(const KdfParams&, const KdfParams&) = default;
};

struct VaultHead {
    VaultId vault_id{};
    KdfParams kdf;
    std::array<std::uint8_t, 16> salt{};
    KeySlot passphrase_slot{};
    KeySlot kept_key_slot{};
    std::array<std::uint8_t, 16> writer_id{};
    BodyNonce body_nonce{};
    std::uint64_t body_length = 0;
    std::uint64_t seal_counter = 0;
    std::uint16_t version = kVaultVersion;
    std::uint16_t flags = 0;
};

// Checks size, magic, version and the head check; copies the fields.
Result<VaultHead> parse_vault_head(std::string_view bytes);

// The 4096-byte version-2 head of these fields, check included.
std::string encode_vault_head(const VaultHead& head);

Result<VaultKey> derive_vault_key(std::string_view passphrase, const std::array<std::uint8_t, 16>& salt,
                                  const KdfParams& params);

// Parameters that make derivation take about 0.75 s here, using at most 256 MiB.
KdfParams calibrate_kdf();
// The calibration's choice for a 64 MiB, one-pass trial that took elapsed_seconds.
KdfParams kdf_params_for_trial(double elapsed_seconds, std::uint32_t lanes);

Result<KeySlot> wrap_key(const VaultKey& data_key, const VaultKey& wrapping_key);
// None for an empty slot, a wrong key or a damaged slot.
std::optional<VaultKey> unwrap_key(const KeySlot& slot, const VaultKey& wrapping_key);

Result<std::string> seal_body(std::string_view plain, const VaultKey& data_key, const BodyNonce& nonce,
                              std::string_view head);
Result<std::string> open_body(std::string_view sealed, const VaultKey& data_key, const BodyNonce& nonce,
                              std::string_view head);

// The vault id of the file's head, read without unlocking it.
Result<VaultId> peek_vault_head(const std::filesystem::path& path);
// The seal counter of the head now in the file; none on any failure.
std::optional<std::uint64_t> read_disk_vault_head(const std::filesystem::path& path);
// The whole head now in the file; none on any failure.
std::optional<VaultHead> read_disk_head(const std::filesystem::path& path);

// Random bytes from the system's secure source.
void fill_random(std::uint8_t* out, std::size_t size);
template <std::size_t N>
std::array<std::uint8_t, N> random_array() {
    std::array<std::uint8_t, N> out;
    fill_random(out.data(), N);
    return out;
}

// Overwrites key material with zeros in a way the compiler keeps.
void wipe(void* data, std::size_t size);
template <std::size_t N>
void wipe(std::array<std::uint8_t, N>& a) {
    wipe(a.data(), N);
}

}  // namespace tavrik
