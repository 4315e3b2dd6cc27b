#pragma once
// SIGNATURE inside a plugin package: the record of its signatures, or the older one-key form
// that is only read. Reading tells which form the bytes hold and refuses what is neither;
// verifying the signatures is the package check's.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shared/result.h"

namespace tavrik {

inline constexpr std::string_view kSignatureFormat = "tavrik-signature 2";

inline constexpr std::string_view kSignatureNotText = "its signature isn't text";
inline constexpr std::string_view kSignatureMissing = "its signature is missing";
inline constexpr std::string_view kSignatureUnknownKind = "its signature isn't a kind tavrik knows";
inline constexpr std::string_view kSignatureOtherFormat =
    "its signature isn't a kind tavrik knows (another version of the packer?)";

struct SignatureEntry {
    std::string role;  // "author" or "registry"; others are passed over
    std::string key;   // hex of the signer's Ed25519 public key
    std::string sig;   // hex of the signature over the signed statement for the role
    friend bool operator==(const SignatureEntry&, const SignatureEntry&) = default;
};

struct Signatures {
    std::string format;
    std::vector<SignatureEntry> signature;  // in file order
    friend bool operator==(const Signatures&, const Signatures&) = default;
};

// "ed25519 " + key, then the signature on the next line; it signs the PACKAGE bytes.
struct OlderSignature {
    std::string key;
    std::string sig;
    friend bool operator==(const OlderSignature&, const OlderSignature&) = default;
};

using SignatureFile = std::variant<OlderSignature, Signatures>;

// The bytes of SIGNATURE as one of its two forms, or the refusal's text.
Result<SignatureFile> read_signature_file(std::string_view bytes);

// The record as TOML: `format`, then one [[signature]] table per entry.
Result<std::string> signatures_text(const Signatures& signatures);

}  // namespace tavrik
