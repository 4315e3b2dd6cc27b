#include "app/process/vault/kept_key.h"

#include "core/vault/note_path.h"

namespace tavrik {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::uint64_t fnv1a_from(std::uint64_t basis, std::string_view bytes) {
    std::uint64_t hash = basis;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

void put_le(std::array<std::uint8_t, 16>& out, std::size_t at, std::uint64_t value) {
    for (std::size_t i = 0; i < 8; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

std::string vault_keep_id(const VaultId& id) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(id.size() * 2);
    for (std::uint8_t b : id) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 15]);
    }
    return out;
}

std::string kept_key_account(const VaultId& id) { return "vault/" + vault_keep_id(id); }

std::optional<VaultKey> kept_key_from_text(std::string_view text) {
    text = vault::trim_blanks(text);
    if (text.size() != 64) return std::nullopt;
    VaultKey key{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        const int hi = hex_value(text[2 * i]);
        const int lo = hex_value(text[2 * i + 1]);
        if (hi < 0 || lo < 0) {
            wipe(key);
            return std::nullopt;
        }
        key[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return key;
}

std::array<std::uint8_t, 16> writer_id_for(std::string_view label) {
    std::array<std::uint8_t, 16> id{};
    put_le(id, 0, fnv1a_from(0xcbf29ce484222325ull, label));
    put_le(id, 8, fnv1a_from(0x84222325cbf29ce4ull, label));
    return id;
}

std::string kept_key_text(const VaultKey& key) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(64, '0');
    for (std::size_t i = 0; i < key.size(); ++i) {
        out[2 * i] = kDigits[key[i] >> 4];
        out[2 * i + 1] = kDigits[key[i] & 15];
    }
    return out;
}

}  // namespace tavrik
