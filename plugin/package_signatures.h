#pragma once
// Signatures of a plugin package. A signature covers a short statement naming the signer's
// role and the SHA-256 of PACKAGE, which pins every other file. Verification is Ed25519 in
// its strict form: canonical scalars, no small-order key or R point.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/result.h"

namespace tavrik {

// What accepting a SIGNATURE gives.
struct SignatureCheck {
    std::optional<std::string> author;  // the author's key exactly as written
    bool registry = false;              // a trusted registry's signature verified
    friend bool operator==(const SignatureCheck&, const SignatureCheck&) = default;
};

// The SHA-256 of the bytes in lower-case hex.
std::string sha256_hex(std::string_view bytes);

// "tavrik package 2", "role {role}", "list {sha256 of PACKAGE}", each line ended by LF.
std::string package_statement(std::string_view role, std::string_view package_bytes);

// Hex key and signature of the message; the first fault's text.
Result<void> verify_signature(std::string_view key_hex, std::string_view message, std::string_view signature_hex);

// Accepts the SIGNATURE bytes for the PACKAGE bytes. A registry signature counts only
// under one of the trusted registry keys, compared byte for byte.
Result<SignatureCheck> check_signatures(std::string_view signature_bytes, std::string_view package_bytes,
                                        const std::vector<std::string>& trusted_registry_keys);

// Whether the text, untrimmed, is an Ed25519 public key in hex.
Result<void> parse_signer_key(std::string_view text);

}  // namespace tavrik
