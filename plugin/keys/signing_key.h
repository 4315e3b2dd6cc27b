#pragma once
// A plugin author's Ed25519 signing key: kept and exchanged as its 32-byte secret in 64
// lower-case hex digits; its public key shown in hex, and in short as a fingerprint (the
// first 8 bytes of the key's SHA-256, four groups of four hex digits).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "shared/result.h"

namespace tavrik {

class SigningKey {
public:
    // The pair made from a 32-byte secret.
    static SigningKey from_secret(const std::array<std::uint8_t, 32>& secret);
    // 32 bytes from the system's secure random source.
    static SigningKey generate();
    SigningKey(const SigningKey&) = default;
    SigningKey& operator=(const SigningKey&) = default;
    ~SigningKey();

    std::string secret_hex() const;
    std::string public_hex() const;
    // The 64-byte Ed25519 signature of a message.
    std::array<std::uint8_t, 64> sign(std::string_view message) const;

private:
    SigningKey() = default;
    std::array<std::uint8_t, 64> secret_{};  // libsodium's form: the seed, then the public key
    std::array<std::uint8_t, 32> public_{};
};

// The trimmed text must be 64 hex digits: "a key is 64 hex digits", "that isn't hex".
Result<SigningKey> parse_signing_key(std::string_view text);

// The fingerprint of a key text: the first 8 bytes of the SHA-256 of its hex-decoded bytes (of the
// text itself when it is not hex), as four groups of four hex digits.
std::string key_fingerprint(std::string_view public_hex);

}  // namespace tavrik
