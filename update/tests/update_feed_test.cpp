// The feed's checks without a network: trusted keys, strict signatures, the records and the
// order of versions.
#include "update/update_feed.h"

#include <gtest/gtest.h>

#include <sodium.h>

#include "shared/hex.h"

namespace tavrik {
namespace {

constexpr const char* kKey1 = "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a";
constexpr const char* kSig1 =
    "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b";
constexpr const char* kKey2 = "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c";
constexpr const char* kSig2 =
    "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00";
constexpr const char* kIdentity = "0100000000000000000000000000000000000000000000000000000000000000";

UpdateKey key_of(const char* hex) {
    UpdateKey key{};
    std::optional<std::vector<std::uint8_t>> bytes = hex_decode(hex);
    std::copy(bytes->begin(), bytes->end(), key.begin());
    return key;
}

TEST(UpdateSource, TrustedKeysAndTheBaseAddress) {
    const std::string two = std::string(kKey1) + ", " + kKey2;
    EXPECT_EQ(parse_trusted_keys(two).size(), 2u);
    const std::string noisy = std::string("\t") + kKey1 + "\n" + std::string(kKey2).substr(0, 62) + " zz " + kIdentity;
    const std::vector<UpdateKey> kept = parse_trusted_keys(noisy);
    ASSERT_EQ(kept.size(), 1u) << "62 digits, no hex and a point of small order are dropped";
    EXPECT_EQ(kept[0], key_of(kKey1));
    EXPECT_FALSE(update_source_config(UpdateSettings{"https://x", "nothing usable", "beta", "t", "1.0.0", {}, {}}));
    std::optional<UpdateSource> source =
        update_source_config(UpdateSettings{"  https://feed.example/tavrik//  ", kKey1, "beta", "t", "1.0.0", {}, {}});
    ASSERT_TRUE(source);
    EXPECT_EQ(source->base, "https://feed.example/tavrik");
}

// The build's own settings name this machine's build, or a list's asset for it is never found.
TEST(UpdateSource, TheBuildNamesThisMachinesTarget) {
    const UpdateSettings built = build_update_settings("1.2.3");
#if defined(__aarch64__)
    EXPECT_EQ(built.build_target, "linux-aarch64");
#else
    EXPECT_EQ(built.build_target, "linux-x86_64");
#endif
    EXPECT_EQ(built.program_version, "1.2.3");
    EXPECT_EQ(source_agent(*update_source_config(UpdateSettings{"https://x", kKey1, "beta", "t", "1.2.3", {}, {}}))
                  .user_agent,
              "tavrik/1.2.3");
}

TEST(UpdateFeed, SignaturesAreCheckedStrictly) {
    const std::vector<UpdateKey> keys{key_of(kKey2), key_of(kKey1)};
    const std::string doc2 = "\x72";
    EXPECT_TRUE(verify_list_signature("", kSig1, keys)) << "RFC 8032 test 1";
    EXPECT_TRUE(verify_list_signature(doc2, kSig2, keys)) << "RFC 8032 test 2";
    std::string upper = kSig1;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(verify_list_signature("", upper + "\n", keys)) << "upper case and a line feed";
    EXPECT_TRUE(verify_list_signature("", "\u00a0" + std::string(kSig1) + "\u2003", keys)) << "Unicode white space";

    struct Case {
        std::string document, signature;
        std::vector<UpdateKey> keys;
        const char* error;
    };
    std::string s_plus_l;
    {
        // s + L: the same point, a scalar that isn't reduced.
        std::vector<std::uint8_t> sig = *hex_decode(kSig1);
        const std::uint8_t order[32] = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7,
                                        0xa2, 0xde, 0xf9, 0xde, 0x14, 0, 0, 0, 0, 0, 0,
                                        0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10};
        unsigned carry = 0;
        for (int i = 0; i < 32; ++i) {
            const unsigned sum = sig[32 + i] + order[i] + carry;
            sig[32 + i] = static_cast<std::uint8_t>(sum);
            carry = sum >> 8;
        }
        s_plus_l = hex_encode(sig);
    }
    const std::string small_order_forgery = std::string(kIdentity) + std::string(64, '0');
    const Case cases[] = {
        {"", std::string(kSig1) + "0", keys, "that isn't hex"},
        {"", std::string(kSig1).substr(0, 126), keys, "its signature isn't 64 bytes"},
        {"x", kSig1, keys, "its signature isn't by a key this build trusts"},
        {"", kSig2, keys, "its signature isn't by a key this build trusts"},
        {"", s_plus_l, keys, "its signature isn't by a key this build trusts"},
        {"anything", small_order_forgery, {key_of(kIdentity)}, "its signature isn't by a key this build trusts"},
        {"", kSig1, {key_of(kKey2)}, "its signature isn't by a key this build trusts"},
    };
    for (const Case& c : cases) {
        Result<void> checked = verify_list_signature(c.document, c.signature, c.keys);
        ASSERT_FALSE(checked) << c.signature;
        EXPECT_EQ(checked.error(), c.error) << c.signature;
    }
}

TEST(UpdateFeed, BuildListsReadStrictly) {
    struct Case {
        const char* json;
        const char* error;  // empty: reads
    };
    const Case cases[] = {
        {R"({"version":"1.4.0","channel":"beta","assets":{}})", ""},
        {R"({"version":"1.4.0","channel":"beta","assets":{},"extra":[1,2]})", ""},
        {R"(["1.4.0","beta","","",{}])", ""},
        {R"({"version":"1.4.0","channel":"beta"})", "missing field `assets`"},
        {R"({"version":"1.4.0","version":"1.4.1","channel":"beta","assets":{}})", "duplicate field `version`"},
        {R"(["1.4.0","beta"])", "struct Manifest with 5 elements"},
        {R"({"version":"1.4","channel":"beta","assets":{}})", "its version \u201c1.4\u201d isn't one: "},
        {R"({"version":"1.4.0","channel":"beta","assets":{"t":{"url":"u","sha256":"h","size":-1}}})",
         "it doesn't read as a list of builds: "},
        {R"({"version":"1.4.0","channel":"beta","assets":{"t":{"url":"u","sha256":"h","size":1.5}}})",
         "it doesn't read as a list of builds: "},
        {R"({"version":"1.4.0","channel":"beta","assets":{}} x)", "it doesn't read as a list of builds: "},
    };
    unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(pk, sk);
    UpdateKey key;
    std::copy(pk, pk + 32, key.begin());
    for (const Case& c : cases) {
        const std::string doc = c.json;
        unsigned char sig[crypto_sign_BYTES];
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(doc.data()), doc.size(), sk);
        Result<Manifest> read = parse_build_list(doc, hex_encode(std::string_view(reinterpret_cast<char*>(sig), 64)), {key});
        if (!*c.error) {
            ASSERT_TRUE(read) << c.json << ": " << read.error();
            EXPECT_EQ(read->version, "1.4.0");
            EXPECT_TRUE(read->notes.empty());
        } else {
            ASSERT_FALSE(read) << c.json;
            EXPECT_NE(read.error().find(c.error), std::string::npos) << c.json << ": " << read.error();
        }
    }
    const std::string asset = R"({"version":"1.0.0","channel":"c","assets":{"linux-x86_64":{"url":"https://d/x.zip",
        "sha256":"ab","size":5,"program":null,"tar":{"url":"t","sha256":"cd","size":7}}}})";
    Result<Manifest> m = read_manifest(asset);
    ASSERT_TRUE(m) << m.error();
    const FeedAsset* a = asset_for_this_build(*m, "linux-x86_64");
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->program);
    ASSERT_TRUE(a->tar);
    EXPECT_EQ(a->tar->size, 7u);
    EXPECT_FALSE(asset_for_this_build(*m, "linux-aarch64"));
}

TEST(UpdateFeed, VersionsOrderAsSemverCompareBuildDoes) {
    // In rising order, as npm semver's compareBuild sorts them.
    const char* rising[] = {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2",
                            "1.0.0-beta.11", "1.0.0-rc.1", "1.0.0", "1.0.0+1", "1.0.0+2", "1.0.0+10", "1.0.0+a",
                            "1.0.0+a.1", "1.0.1", "1.10.0", "2.0.0"};
    for (std::size_t i = 0; i + 1 < std::size(rising); ++i) {
        const SemVersion a = *parse_version(rising[i]), b = *parse_version(rising[i + 1]);
        EXPECT_TRUE(compare_with_build(a, b) < 0) << rising[i] << " < " << rising[i + 1];
        EXPECT_TRUE(compare_with_build(b, a) > 0) << rising[i + 1] << " > " << rising[i];
    }
    for (std::string name : {std::string("beta"), std::string("nightly-2"), std::string("0"), std::string(32, 'a')})
        EXPECT_TRUE(is_channel_name(name)) << name;
    for (std::string name : {std::string("Beta"), std::string(), std::string(33, 'a'), std::string("a/b")})
        EXPECT_FALSE(is_channel_name(name)) << name;
}

}  // namespace
}  // namespace tavrik
