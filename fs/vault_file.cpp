#include "fs/vault_file.h"

#include <argon2.h>
#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

#include "fs/byte_order.h"
#include "fs/prefix_varint.h"
#include "shared/processors.h"

namespace tavrik {
namespace {

constexpr char kVaultMagic[8] = {'t', 'a', 'v', 'r', 'i', 'k', 0, 'v'};
constexpr std::size_t kTagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr const char* kWouldntOpen = "it wouldn't open: either the passphrase is wrong, or the file has been changed";

void ensure_sodium() {
    static const bool ready = sodium_init() >= 0;
    (void)ready;
}

const unsigned char* u8(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

template <std::size_t N>
void copy_out(std::array<std::uint8_t, N>& to, const char* from) {
    std::memcpy(to.data(), from, N);
}

template <std::size_t N>
void copy_in(std::string& to, std::size_t at, const std::array<std::uint8_t, N>& from) {
    std::memcpy(to.data() + at, from.data(), N);
}

Error too_much(const char* what, std::uint32_t asked, std::uint32_t allowed) {
    return make_error(std::string("what it asks for isn't usable: ") + what + " of " + std::to_string(asked) +
           " is more than the " + std::to_string(allowed) + " this tavrik allows");
}

Result<std::uint64_t> read_head_file(const std::filesystem::path& path, std::string& head) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return make_error(path.string() + " couldn't be read: " + std::strerror(errno));
    head.assign(kVaultHeadSize, '\0');
    std::size_t got = 0;
    while (got < kVaultHeadSize) {
        ssize_t n = ::read(fd, head.data() + got, kVaultHeadSize - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int e = errno;
            ::close(fd);
            return make_error(path.string() + " couldn't be read: " + std::strerror(e));
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got < kVaultHeadSize)
        return make_error(path.string() + " couldn't be read: it ends after " + std::to_string(got) +
                          " bytes, before its head does");
    return got;
}

}  // namespace

void fill_random(std::uint8_t* out, std::size_t size) {
    ensure_sodium();
    randombytes_buf(out, size);
}

void wipe(void* data, std::size_t size) { sodium_memzero(data, size); }

Result<VaultHead> parse_vault_head(std::string_view bytes) {
    if (bytes.size() < kVaultHeadSize)
        return make_error("it stops after " + std::to_string(bytes.size()) + " bytes, before a vault's head is through");
    if (std::memcmp(bytes.data(), kVaultMagic, 8) != 0) return make_error("it isn't a tavrik vault");
    const char* p = bytes.data();
    VaultHead head;
    head.version = load_le<std::uint16_t>(p + 8);
    if (head.version > kVaultVersion)
        return make_error("it was written by a later tavrik (vault version " + std::to_string(head.version) +
                          "); this one reads up to " + std::to_string(kVaultVersion));
    std::size_t checked = head.version == 2 ? 260 : 236;
    if (fnv1a64(bytes.substr(0, checked)) != load_le<std::uint64_t>(p + checked))
        return make_error("its head is damaged");
    head.flags = load_le<std::uint16_t>(p + 10);
    copy_out(head.vault_id, p + 12);
    head.kdf.kind = static_cast<std::uint8_t>(p[28]);
    head.kdf.memory_kib = load_le<std::uint32_t>(p + 32);
    head.kdf.time_cost = load_le<std::uint32_t>(p + 36);
    head.kdf.lanes = load_le<std::uint32_t>(p + 40);
    copy_out(head.salt, p + 44);
    copy_out(head.passphrase_slot, p + 60);
    copy_out(head.kept_key_slot, p + 132);
    copy_out(head.body_nonce, p + 204);
    head.body_length = load_le<std::uint64_t>(p + 228);
    if (head.version == 2) {
        head.seal_counter = load_le<std::uint64_t>(p + 236);
        copy_out(head.writer_id, p + 244);
    }
    return head;
}

std::string encode_vault_head(const VaultHead& head) {
    std::string out(kVaultHeadSize, '\0');
    char* p = out.data();
    std::memcpy(p, kVaultMagic, 8);
    store_le<std::uint16_t>(p + 8, kVaultVersion);
    store_le<std::uint16_t>(p + 10, head.flags);
    copy_in(out, 12, head.vault_id);
    p[28] = static_cast<char>(head.kdf.kind);
    store_le<std::uint32_t>(p + 32, head.kdf.memory_kib);
    store_le<std::uint32_t>(p + 36, head.kdf.time_cost);
    store_le<std::uint32_t>(p + 40, head.kdf.lanes);
    copy_in(out, 44, head.salt);
    copy_in(out, 60, head.passphrase_slot);
    copy_in(out, 132, head.kept_key_slot);
    copy_in(out, 204, head.body_nonce);
    store_le<std::uint64_t>(p + 228, head.body_length);
    store_le<std::uint64_t>(p + 236, head.seal_counter);
    copy_in(out, 244, head.writer_id);
    store_le<std::uint64_t>(p + 260, fnv1a64(std::string_view(out).substr(0, 260)));
    return out;
}

Result<VaultKey> derive_vault_key(std::string_view passphrase, const std::array<std::uint8_t, 16>& salt,
                                  const KdfParams& params) {
    if (params.kind != kKdfArgon2id)
        return make_error("this vault is locked in a way this tavrik doesn't know of (kdf " +
                          std::to_string(params.kind) + ")");
    auto unusable = [](int code) {
        return make_error(std::string("what it asks for isn't usable: ") + argon2_error_message(code));
    };
    if (params.memory_kib < 8) return unusable(ARGON2_MEMORY_TOO_LITTLE);
    if (params.memory_kib / 8 < params.lanes) return unusable(ARGON2_MEMORY_TOO_LITTLE);
    if (params.time_cost < 1) return unusable(ARGON2_TIME_TOO_SMALL);
    if (params.lanes < 1) return unusable(ARGON2_LANES_TOO_FEW);
    if (params.lanes >= (1u << 24)) return unusable(ARGON2_LANES_TOO_MANY);
    if (params.memory_kib > kMaxKdfMemoryKib) return too_much("a memory cost in KiB", params.memory_kib, kMaxKdfMemoryKib);
    if (params.time_cost > kMaxKdfTimeCost) return too_much("a time cost", params.time_cost, kMaxKdfTimeCost);
    if (params.lanes > kMaxKdfLanes) return too_much("a lane count", params.lanes, kMaxKdfLanes);

    VaultKey key{};
    int rc = argon2id_hash_raw(params.time_cost, params.memory_kib, params.lanes, passphrase.data(),
                               passphrase.size(), salt.data(), salt.size(), key.data(), key.size());
    if (rc != ARGON2_OK) {
        wipe(key);
        return make_error(std::string("the passphrase couldn't be made into a key: ") + argon2_error_message(rc));
    }
    return key;
}

KdfParams kdf_params_for_trial(double elapsed_seconds, std::uint32_t lanes) {
    double elapsed = std::max(elapsed_seconds, std::ldexp(1.0, -52));
    double factor = std::clamp(std::floor(0.75 / elapsed), 1.0, 64.0);
    auto whole = static_cast<std::uint32_t>(factor);
    std::uint32_t multiple = std::min<std::uint32_t>(whole, 4);
    return KdfParams{multiple * 65536u, whole / multiple, lanes, kKdfArgon2id};
}

KdfParams calibrate_kdf() {
    std::uint32_t lanes = std::clamp<std::uint32_t>(logical_processors(), 1, 4);
    static constexpr std::array<std::uint8_t, 16> kTrialSalt = {'t', 'a', 'v', 'r', 'i', 'k', ' ', 'c',
                                                                 'a', 'l', 'i', 'b', 'r', 'a', 't', 'e'};
    auto start = std::chrono::steady_clock::now();
    auto trial = derive_vault_key("a passphrase for timing", kTrialSalt, {65536, 1, lanes, kKdfArgon2id});
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!trial) return KdfParams{262144, 4, lanes, kKdfArgon2id};
    wipe(trial.value());
    return kdf_params_for_trial(elapsed, lanes);
}

Result<KeySlot> wrap_key(const VaultKey& data_key, const VaultKey& wrapping_key) {
    ensure_sodium();
    KeySlot slot{};
    fill_random(slot.data(), 24);
    unsigned long long len = 0;
    if (crypto_aead_xchacha20poly1305_ietf_encrypt(slot.data() + 24, &len, data_key.data(), data_key.size(),
                                                   nullptr, 0, nullptr, slot.data(), wrapping_key.data()) != 0 ||
        len != 48)
        return make_error("the key couldn't be wrapped");
    return slot;
}

std::optional<VaultKey> unwrap_key(const KeySlot& slot, const VaultKey& wrapping_key) {
    ensure_sodium();
    if (std::all_of(slot.begin(), slot.end(), [](std::uint8_t b) { return b == 0; })) return std::nullopt;
    VaultKey key{};
    unsigned long long len = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(key.data(), &len, nullptr, slot.data() + 24, 48, nullptr, 0,
                                                   slot.data(), wrapping_key.data()) != 0 ||
        len != key.size()) {
        wipe(key);
        return std::nullopt;
    }
    return key;
}

Result<std::string> seal_body(std::string_view plain, const VaultKey& data_key, const BodyNonce& nonce,
                              std::string_view head) {
    ensure_sodium();
    std::string out(plain.size() + kTagSize, '\0');
    unsigned long long len = 0;
    if (crypto_aead_xchacha20poly1305_ietf_encrypt(reinterpret_cast<unsigned char*>(out.data()), &len, u8(plain),
                                                   plain.size(), u8(head), head.size(), nullptr, nonce.data(),
                                                   data_key.data()) != 0)
        return make_error("the vault couldn't be sealed");
    out.resize(len);
    return out;
}

Result<std::string> open_body(std::string_view sealed, const VaultKey& data_key, const BodyNonce& nonce,
                              std::string_view head) {
    ensure_sodium();
    if (sealed.size() < kTagSize) return make_error(kWouldntOpen);
    std::string out(sealed.size() - kTagSize, '\0');
    unsigned long long len = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(out.data()), &len, nullptr,
                                                   u8(sealed), sealed.size(), u8(head), head.size(), nonce.data(),
                                                   data_key.data()) != 0)
        return make_error(kWouldntOpen);
    out.resize(len);
    return out;
}

Result<VaultId> peek_vault_head(const std::filesystem::path& path) {
    std::string bytes;
    auto read = read_head_file(path, bytes);
    if (!read) return std::move(read).take_error();
    auto head = parse_vault_head(bytes);
    if (!head) return std::move(head).take_error();
    return head->vault_id;
}

std::optional<VaultHead> read_disk_head(const std::filesystem::path& path) {
    std::string bytes;
    if (!read_head_file(path, bytes)) return std::nullopt;
    auto head = parse_vault_head(bytes);
    if (!head) return std::nullopt;
    return *head;
}

std::optional<std::uint64_t> read_disk_vault_head(const std::filesystem::path& path) {
    auto head = read_disk_head(path);
    if (!head) return std::nullopt;
    return head->seal_counter;
}

}  // namespace tavrik
