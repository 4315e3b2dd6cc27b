#include "plugin/keys/signing_key.h"

#include <gtest/gtest.h>

#include "shared/hex.h"

namespace tavrik {
namespace {

// RFC 8032, section 7.1, tests 1 and 2.
struct Vector {
    const char* secret;
    const char* public_key;
    const char* message_hex;
    const char* signature;
};
constexpr Vector kVectors[] = {
    {"9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
     "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
     "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b"},
    {"4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
     "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
     "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00"},
};

TEST(SigningKey, MatchesTheRfcVectors) {
    for (const Vector& v : kVectors) {
        Result<SigningKey> key = parse_signing_key(v.secret);
        ASSERT_TRUE(key) << key.error();
        EXPECT_EQ(key->public_hex(), v.public_key);
        EXPECT_EQ(key->secret_hex(), v.secret);
        std::vector<std::uint8_t> message = *hex_decode(v.message_hex);
        auto signature = key->sign(std::string_view(reinterpret_cast<const char*>(message.data()), message.size()));
        EXPECT_EQ(hex_encode(std::span<const std::uint8_t>(signature)), v.signature);
    }
}

TEST(SigningKey, ReadsTrimmedTextOnly) {
    std::string secret = kVectors[0].secret;
    EXPECT_TRUE(parse_signing_key(secret + "\n"));
    EXPECT_TRUE(parse_signing_key("  " + secret + " "));
    EXPECT_TRUE(parse_signing_key("9D61B19DEFFD5A60BA844AF492EC2CC44449C5697B326919703BAC031CAE7F60"));
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"", "a key is 64 hex digits"},
        {secret.substr(1), "that isn't hex"},  // an odd number of digits does not decode
        {secret + "0", "that isn't hex"},
        {secret + "00", "a key is 64 hex digits"},
        {secret.substr(2), "a key is 64 hex digits"},
        {"g" + secret.substr(1), "that isn't hex"},
    };
    for (const Case& c : cases) {
        Result<SigningKey> key = parse_signing_key(c.text);
        ASSERT_FALSE(key) << c.text;
        EXPECT_EQ(key.error(), c.error) << c.text;
    }
}

TEST(SigningKey, FingerprintIsTheFirstEightBytesOfTheSha256) {
    // sha256 of the test-1 public key, by Python's hashlib: 21fe31dfa154a261...
    EXPECT_EQ(key_fingerprint(kVectors[0].public_key), "21fe 31df a154 a261");
    // Not hex: the text's own bytes; hex of any length: its bytes (values by Python's hashlib).
    EXPECT_EQ(key_fingerprint("not hex"), "24b7 c296 f882 c9a3");
    EXPECT_EQ(key_fingerprint("abcd"), "123d 4c7e f2d1 600a");
    EXPECT_EQ(key_fingerprint(""), "e3b0 c442 98fc 1c14");
    SigningKey a = SigningKey::generate(), b = SigningKey::generate();
    EXPECT_NE(a.public_hex(), b.public_hex());
}

}  // namespace
}  // namespace tavrik
