#include "plugin/keys/signing_key.h"

#include <sodium.h>

#include <optional>
#include <vector>

#include "core/markdown/unicode_text.h"
#include "plugin/keys/sodium_ready.h"
#include "shared/hex.h"

namespace tavrik {

SigningKey SigningKey::from_secret(const std::array<std::uint8_t, 32>& secret) {
    (void)sodium_ready();
    SigningKey key;
    crypto_sign_seed_keypair(key.public_.data(), key.secret_.data(), secret.data());
    return key;
}

SigningKey SigningKey::generate() {
    (void)sodium_ready();
    std::array<std::uint8_t, 32> seed{};
    randombytes_buf(seed.data(), seed.size());
    SigningKey key = from_secret(seed);
    sodium_memzero(seed.data(), seed.size());
    return key;
}

SigningKey::~SigningKey() { sodium_memzero(secret_.data(), secret_.size()); }

std::string SigningKey::secret_hex() const { return hex_encode(std::span<const std::uint8_t>(secret_.data(), 32)); }

std::string SigningKey::public_hex() const { return hex_encode(std::span<const std::uint8_t>(public_)); }

std::array<std::uint8_t, 64> SigningKey::sign(std::string_view message) const {
    std::array<std::uint8_t, 64> signature{};
    crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                         secret_.data());
    return signature;
}

Result<SigningKey> parse_signing_key(std::string_view text) {
    std::string_view digits = mdtext::trim_white(text);
    std::optional<std::vector<std::uint8_t>> bytes = hex_decode(digits);
    if (!bytes) return make_error("that isn't hex");
    if (bytes->size() != 32) return make_error("a key is 64 hex digits");
    std::array<std::uint8_t, 32> secret{};
    std::copy(bytes->begin(), bytes->end(), secret.begin());
    sodium_memzero(bytes->data(), bytes->size());
    SigningKey key = SigningKey::from_secret(secret);
    sodium_memzero(secret.data(), secret.size());
    return key;
}

std::string key_fingerprint(std::string_view public_hex) {
    // A text that is not hex is fingerprinted as its own bytes, so any text shows something.
    std::optional<std::vector<std::uint8_t>> decoded = hex_decode(public_hex);
    const std::vector<std::uint8_t> bytes =
        decoded ? std::move(*decoded) : std::vector<std::uint8_t>(public_hex.begin(), public_hex.end());
    (void)sodium_ready();
    std::array<std::uint8_t, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), bytes.data(), bytes.size());
    std::string hex = hex_encode(std::span<const std::uint8_t>(digest.data(), 8));
    return hex.substr(0, 4) + " " + hex.substr(4, 4) + " " + hex.substr(8, 4) + " " + hex.substr(12, 4);
}

}  // namespace tavrik
