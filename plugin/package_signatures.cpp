#include "plugin/package_signatures.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <variant>

#include "plugin/keys/sodium_ready.h"
#include "plugin/signature_file.h"
#include "shared/hex.h"

namespace tavrik {

namespace {

constexpr std::string_view kChanged = "its signature doesn't match what's in it: it was changed after it was signed";

// Whether 32 bytes decode to a point of the curve. Adding the identity fails only for an
// encoding that does not decode; small-order points pass here and fail verification.
bool is_curve_point(const std::vector<std::uint8_t>& key) {
    (void)sodium_ready();
    std::array<unsigned char, 32> identity{1};
    std::array<unsigned char, 32> sum{};
    return crypto_core_ed25519_add(sum.data(), key.data(), identity.data()) == 0;
}

}  // namespace

std::string sha256_hex(std::string_view bytes) {
    (void)sodium_ready();
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return hex_encode(std::span<const std::uint8_t>(digest));
}

std::string package_statement(std::string_view role, std::string_view package_bytes) {
    return "tavrik package 2\nrole " + std::string(role) + "\nlist " + sha256_hex(package_bytes) + "\n";
}

Result<void> verify_signature(std::string_view key_hex, std::string_view message, std::string_view signature_hex) {
    auto key = hex_decode(key_hex);
    if (!key) return make_error("that isn't hex");
    if (key->size() != crypto_sign_PUBLICKEYBYTES) return make_error("its signer's key isn't a key");
    auto signature = hex_decode(signature_hex);
    if (!signature) return make_error("that isn't hex");
    if (signature->size() != crypto_sign_BYTES) return make_error("its signature isn't a signature");
    if (!is_curve_point(*key)) return make_error("its signer's key isn't a key");
    if (crypto_sign_verify_detached(signature->data(), reinterpret_cast<const unsigned char*>(message.data()),
                                    message.size(), key->data()) != 0)
        return make_error("its signature doesn't match");
    return {};
}

Result<SignatureCheck> check_signatures(std::string_view signature_bytes, std::string_view package_bytes,
                                        const std::vector<std::string>& trusted_registry_keys) {
    auto file = read_signature_file(signature_bytes);
    if (!file) return std::move(file).take_error();
    SignatureCheck check;
    if (const auto* older = std::get_if<OlderSignature>(&*file)) {
        if (!verify_signature(older->key, package_bytes, older->sig)) return make_error(std::string(kChanged));
        check.author = older->key;
        return check;
    }
    for (const SignatureEntry& entry : std::get<Signatures>(*file).signature) {
        if (entry.role == "author") {
            if (check.author) return make_error("it has two authors' signatures");
            if (!verify_signature(entry.key, package_statement("author", package_bytes), entry.sig))
                return make_error(std::string(kChanged));
            check.author = entry.key;
        } else if (entry.role == "registry") {
            bool trusted = std::find(trusted_registry_keys.begin(), trusted_registry_keys.end(), entry.key) !=
                           trusted_registry_keys.end();
            if (!trusted) continue;
            if (!verify_signature(entry.key, package_statement("registry", package_bytes), entry.sig))
                return make_error("its registry's signature doesn't match what's in it");
            check.registry = true;
        }
    }
    return check;
}

Result<void> parse_signer_key(std::string_view text) {
    auto key = hex_decode(text);
    if (!key || key->size() != crypto_sign_PUBLICKEYBYTES) return make_error("a key is 64 hex digits");
    if (!is_curve_point(*key)) return make_error("that isn't a key");
    return {};
}

}  // namespace tavrik
