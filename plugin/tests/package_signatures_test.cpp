#include "plugin/package_signatures.h"

#include <gtest/gtest.h>

#include "plugin/keys/signing_key.h"
#include "plugin/package/tests/package_test_util.h"
#include "plugin/signature_file.h"
#include "shared/hex.h"

using namespace tavrik;

namespace {

// RFC 8032, section 7.1, test 2.
const std::string kPublic = "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c";
const std::string kMessage = "\x72";
const std::string kSignature =
    "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00";
// y = 2 has no x on the curve.
const std::string kNotAPoint = "02" + std::string(62, '0');
const std::string kIdentity = "01" + std::string(62, '0');

const std::string kPackage = "tavrik-package 1\nid a.b\nversion 1.0.0\n" + std::string(64, 'a') + " 3 plugin.toml\n";

std::string sig_hex(const SigningKey& key, std::string_view message) {
    auto s = key.sign(message);
    return hex_encode(std::span<const std::uint8_t>(s));
}

using testing_package::key_of;

std::string record(const std::vector<SignatureEntry>& entries) {
    return *signatures_text(Signatures{std::string(kSignatureFormat), entries});
}

// S + L: the same signature with a scalar that isn't canonical.
std::string with_scalar_plus_order(const std::string& signature_hex) {
    static const std::uint8_t order[32] = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7,
                                           0xa2, 0xde, 0xf9, 0xde, 0x14, 0,    0,    0,    0,    0,    0,
                                           0,    0,    0,    0,    0,    0,    0,    0,    0,    0x10};
    auto bytes = *hex_decode(signature_hex);
    unsigned carry = 0;
    for (int i = 0; i < 32; ++i) {
        unsigned sum = bytes[32 + i] + order[i] + carry;
        bytes[32 + i] = static_cast<std::uint8_t>(sum);
        carry = sum >> 8;
    }
    return hex_encode(std::span<const std::uint8_t>(bytes));
}

}  // namespace

TEST(PackageSignatures, VerifiesTheRfcVectorInEitherCase) {
    EXPECT_TRUE(verify_signature(kPublic, kMessage, kSignature));
    std::string upper = kPublic;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(verify_signature(upper, kMessage, kSignature));
    EXPECT_EQ(verify_signature(kPublic, "\x73", kSignature).error(), "its signature doesn't match");
}

TEST(PackageSignatures, VerificationFaultsInTheirOrder) {
    struct Case {
        std::string key;
        std::string signature;
        std::string error;
    } cases[] = {
        {"zz", "zz", "that isn't hex"},
        {kPublic + "0", kSignature, "that isn't hex"},
        {kPublic.substr(2), "zz", "its signer's key isn't a key"},
        {kPublic, kSignature + "0", "that isn't hex"},
        {kPublic, kSignature.substr(2), "its signature isn't a signature"},
        {kNotAPoint, kSignature, "its signer's key isn't a key"},
        // Forgeries: the identity key with R = identity and S = 0, and a scalar plus the
        // group order; lax verifiers accept both.
        {kIdentity, kIdentity + std::string(64, '0'), "its signature doesn't match"},
        {kPublic, with_scalar_plus_order(kSignature), "its signature doesn't match"},
    };
    for (const auto& c : cases) {
        auto r = verify_signature(c.key, kMessage, c.signature);
        ASSERT_FALSE(r.ok()) << c.key;
        EXPECT_EQ(r.error(), c.error) << c.key;
    }
}

TEST(PackageSignatures, TheStatementNamesRoleAndListDigest) {
    std::string author = package_statement("author", kPackage);
    EXPECT_EQ(author.size(), 99u);
    EXPECT_EQ(package_statement("registry", kPackage).size(), 101u);
    EXPECT_TRUE(author.starts_with("tavrik package 2\nrole author\nlist "));
    EXPECT_TRUE(author.ends_with("\n"));
    // SHA-256 of the empty text.
    EXPECT_EQ(package_statement("author", ""),
              "tavrik package 2\nrole author\nlist e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\n");
}

TEST(PackageSignatures, AcceptingASignatureRecord) {
    SigningKey author = key_of(1), other = key_of(2), registry = key_of(3);
    const std::string good = sig_hex(author, package_statement("author", kPackage));
    const std::string registry_good = sig_hex(registry, package_statement("registry", kPackage));
    const std::string changed = "its signature doesn't match what's in it: it was changed after it was signed";
    const std::vector<std::string> trusted{registry.public_hex()};
    struct Case {
        std::string name;
        std::string signature;
        std::vector<std::string> trusted;
        std::variant<SignatureCheck, std::string> result;
    } cases[] = {
        {"author", record({{"author", author.public_hex(), good}}), {}, SignatureCheck{author.public_hex(), false}},
        {"no entries", record({}), {}, SignatureCheck{}},
        {"other roles passed over", record({{"friend", "x", "y"}, {"author", author.public_hex(), good}}), {},
         SignatureCheck{author.public_hex(), false}},
        {"signed over another list", record({{"author", author.public_hex(), sig_hex(author, package_statement("author", "x"))}}),
         {}, changed},
        {"registry's statement as the author's",
         record({{"author", author.public_hex(), sig_hex(author, package_statement("registry", kPackage))}}), {}, changed},
        {"another key's signature", record({{"author", other.public_hex(), good}}), {}, changed},
        {"two authors, first valid",
         record({{"author", author.public_hex(), good}, {"author", other.public_hex(), "00"}}), {},
         std::string("it has two authors' signatures")},
        {"two authors, first invalid",
         record({{"author", other.public_hex(), good}, {"author", author.public_hex(), good}}), {}, changed},
        {"untrusted registry passed over", record({{"registry", other.public_hex(), "bad"}}), {}, SignatureCheck{}},
        {"trusted registry", record({{"registry", registry.public_hex(), registry_good}}), trusted,
         SignatureCheck{std::nullopt, true}},
        {"trusted registry, bad signature", record({{"registry", registry.public_hex(), good}}), trusted,
         std::string("its registry's signature doesn't match what's in it")},
        {"registry key in upper case is not the trusted key",
         record({{"registry", [&] {
                      std::string k = registry.public_hex();
                      for (char& c : k) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                      return k;
                  }(), "bad"}}),
         trusted, SignatureCheck{}},
        {"older form", "ed25519 " + author.public_hex() + "\r\n" + sig_hex(author, kPackage) + "\r\nrest", {},
         SignatureCheck{author.public_hex(), false}},
        {"older form over the statement", "ed25519 " + author.public_hex() + "\n" + good + "\n", {}, changed},
        {"older form, not hex", "ed25519 zz\n" + good + "\n", {}, changed},
        {"older form, one line", "ed25519 " + author.public_hex(), {}, std::string("its signature is missing")},
        {"not text", "\xff", {}, std::string("its signature isn't text")},
        {"another format", "format = \"tavrik-signature 1\"\n", {},
         std::string("its signature isn't a kind tavrik knows (another version of the packer?)")},
    };
    for (const auto& c : cases) {
        auto r = check_signatures(c.signature, kPackage, c.trusted);
        if (const auto* expected = std::get_if<SignatureCheck>(&c.result)) {
            ASSERT_TRUE(r.ok()) << c.name << ": " << r.error();
            EXPECT_EQ(*r, *expected) << c.name;
        } else {
            ASSERT_FALSE(r.ok()) << c.name;
            EXPECT_EQ(r.error(), std::get<std::string>(c.result)) << c.name;
        }
    }
}

TEST(PackageSignatures, SignerKeys) {
    EXPECT_TRUE(parse_signer_key(kPublic));
    EXPECT_TRUE(parse_signer_key("3D4017C3E843895A92B70AA74D1B7EBC9C982CCF2EC4968CC0CD55F12AF4660C"));
    EXPECT_TRUE(parse_signer_key(kIdentity));  // a point; verification refuses its small order
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {kPublic + "\n", "a key is 64 hex digits"},
        {kPublic.substr(2), "a key is 64 hex digits"},
        {"", "a key is 64 hex digits"},
        {"g" + kPublic.substr(1), "a key is 64 hex digits"},
        {kNotAPoint, "that isn't a key"},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_signer_key(c.text).error(), c.error) << c.text;
}
