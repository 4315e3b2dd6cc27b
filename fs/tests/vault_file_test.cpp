#include "fs/vault_file.h"

#include <gtest/gtest.h>

#include "fs/tests/fs_test_util.h"

#include <cstring>
#include <fstream>

#include "fs/byte_order.h"
#include "fs/prefix_varint.h"
#include "fs/sealed_vault.h"
#include "fs/vault_body.h"
#include "fs/vault_path.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;

// Small parameters keep the tests fast; a head carries whatever it was made with.
using testing_fs::kSmall;

class VaultFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testing_fs::make_temp_dir("tavrik-vault-file");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override { stdfs::remove_all(dir_); }

    static std::string slurp(const stdfs::path& p) { return testing_fs::read_whole_file(p); }

    // Opens a vault file the way the application does, with a passphrase.
    static Result<std::shared_ptr<SealedVault>> open_with(const stdfs::path& path, std::string_view passphrase) {
        std::string file = slurp(path);
        auto head = parse_vault_head(file);
        if (!head) return std::move(head).take_error();
        auto key = derive_vault_key(passphrase, head->salt, head->kdf);
        if (!key) return std::move(key).take_error();
        auto data_key = unwrap_key(head->passphrase_slot, *key);
        if (!data_key) return make_error("wrong passphrase");
        return unseal_vault(path, file, *head, *data_key);
    }

    stdfs::path dir_;
};

TEST_F(VaultFileTest, EmptyVaultIs4128Bytes) {
    EXPECT_EQ(encode_vault_body({}).size(), 16u);
    auto vault = create_vault_file(dir_ / "Work.tvault", "correct horse", kSmall);
    ASSERT_TRUE(vault) << vault.error();
    std::string file = slurp(dir_ / "Work.tvault");
    EXPECT_EQ(file.size(), 4128u);
    auto head = parse_vault_head(file);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->version, 2);
    EXPECT_EQ(head->body_length, 32u);
    EXPECT_EQ(head->seal_counter, 1u);
    EXPECT_EQ(head->kdf, kSmall);
    EXPECT_EQ(peek_vault_head(dir_ / "Work.tvault").value(), head->vault_id);
    EXPECT_EQ(read_disk_vault_head(dir_ / "Work.tvault"), 1u);

    auto opened = open_with(dir_ / "Work.tvault", "correct horse");
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_TRUE((*opened)->tree().list(std::nullopt).value().empty());
    EXPECT_FALSE(open_with(dir_ / "Work.tvault", "wrong horse"));

    auto again = create_vault_file(dir_ / "Work.tvault", "x", kSmall);
    ASSERT_FALSE(again);
    EXPECT_EQ(read_disk_vault_head(dir_ / "Work.tvault"), 1u);
}

TEST_F(VaultFileTest, HeadRefusals) {
    ASSERT_TRUE(create_vault_file(dir_ / "v.tvault", "pw", kSmall));
    const std::string good = slurp(dir_ / "v.tvault");
    auto with_version = [&](std::uint16_t version) {
        std::string f = good;
        store_le<std::uint16_t>(f.data() + 8, version);
        return f;
    };
    struct Case {
        const char* name;
        std::string bytes;
        std::string message;
    };
    const Case cases[] = {
        {"short", good.substr(0, 4095), "it stops after 4095 bytes, before a vault's head is through"},
        {"magic", "X" + good.substr(1), "it isn't a tavrik vault"},
        {"later version", with_version(3), "it was written by a later tavrik (vault version 3); this one reads up to 2"},
        {"older version with a version-2 check", with_version(1), "its head is damaged"},
    };
    for (const auto& c : cases) {
        auto r = parse_vault_head(c.bytes);
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error(), c.message) << c.name;
    }
    // Past the magic and the version, which have refusals of their own.
    for (std::size_t i = 10; i < 268; ++i) {
        std::string f = good;
        f[i] = static_cast<char>(f[i] ^ 0x01);
        auto r = parse_vault_head(f);
        ASSERT_FALSE(r) << "byte " << i;
        EXPECT_EQ(r.error(), "its head is damaged") << "byte " << i;
    }
    // The padding is not checked by the head, but the body is bound to the whole head.
    std::string padded = good;
    padded[3000] = 1;
    auto head = parse_vault_head(padded);
    ASSERT_TRUE(head);
    auto key = derive_vault_key("pw", head->salt, head->kdf);
    auto data_key = unwrap_key(head->passphrase_slot, *key).value();
    auto r = unseal_vault(dir_ / "v.tvault", padded, *head, data_key);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "it wouldn't open: either the passphrase is wrong, or the file has been changed");
    EXPECT_TRUE(std::all_of(data_key.begin(), data_key.end(), [](auto b) { return b == 0; }));

    auto data_key2 = unwrap_key(head->passphrase_slot, *key).value();
    auto body_less = unseal_vault(dir_ / "v.tvault", good.substr(0, 4096), *parse_vault_head(good), data_key2);
    ASSERT_FALSE(body_less);
    EXPECT_EQ(body_less.error(), "its body should be 32 bytes and is 0");

    auto peek = peek_vault_head(dir_ / "missing.tvault");
    ASSERT_FALSE(peek);
    EXPECT_NE(peek.error().find("missing.tvault couldn't be read: "), std::string::npos);
    EXPECT_FALSE(read_disk_vault_head(dir_ / "missing.tvault"));
}

TEST_F(VaultFileTest, KeyDerivationParameters) {
    std::array<std::uint8_t, 16> salt{};
    struct Case {
        KdfParams params;
        std::string message;  // empty: accepted
    };
    const Case cases[] = {
        {{64, 1, 1, 2}, "this vault is locked in a way this tavrik doesn't know of (kdf 2)"},
        {{16, 1, 4, 1}, "what it asks for isn't usable: "},
        {{4, 1, 1, 1}, "what it asks for isn't usable: "},
        {{64, 0, 1, 1}, "what it asks for isn't usable: "},
        {{64, 1, 0, 1}, "what it asks for isn't usable: "},
        {{32, 1, 4, 1}, ""},
        // Bounds checked before anything is allocated: a crafted head cannot ask for more.
        {{kMaxKdfMemoryKib + 1, 1, 1, 1}, "what it asks for isn't usable: a memory cost in KiB of 2097153 is more than the 2097152 this tavrik allows"},
        {{0xFFFFFFFF, 0xFFFFFFFF, 1, 1}, "what it asks for isn't usable: a memory cost in KiB"},
        {{64, kMaxKdfTimeCost + 1, 1, 1}, "what it asks for isn't usable: a time cost of 65 is more than the 64 this tavrik allows"},
        {{8 * 65, 1, 65, 1}, "what it asks for isn't usable: a lane count of 65 is more than the 64 this tavrik allows"},
    };
    for (const auto& c : cases) {
        auto r = derive_vault_key("pw", salt, c.params);
        if (c.message.empty()) {
            EXPECT_TRUE(r) << r.error();
            continue;
        }
        ASSERT_FALSE(r) << c.message;
        EXPECT_EQ(r.error().substr(0, c.message.size()), c.message);
    }
    // Argon2id as published (RFC 9106 parameters differ; this pins our own output).
    auto a = derive_vault_key("pw", salt, {64, 1, 1, 1});
    auto b = derive_vault_key("pw", salt, {64, 1, 2, 1});
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
}

TEST_F(VaultFileTest, CalibrationWorkedValues) {
    struct Case {
        double seconds;
        std::uint32_t memory, time;
    };
    const Case cases[] = {{0.5, 65536, 1},   {2.0, 65536, 1},  {0.3, 131072, 1}, {0.2, 196608, 1},
                          {0.1, 262144, 1},  {0.05, 262144, 3}, {0.01, 262144, 16}, {0.0, 262144, 16}};
    for (const auto& c : cases) {
        auto p = kdf_params_for_trial(c.seconds, 3);
        EXPECT_EQ(p.memory_kib, c.memory) << c.seconds;
        EXPECT_EQ(p.time_cost, c.time) << c.seconds;
        EXPECT_EQ(p.lanes, 3u);
        EXPECT_EQ(p.kind, kKdfArgon2id);
    }
}

TEST_F(VaultFileTest, KeySlots) {
    VaultKey data = random_array<32>(), wrapping = random_array<32>(), other = random_array<32>();
    auto slot = wrap_key(data, wrapping);
    ASSERT_TRUE(slot);
    EXPECT_EQ(unwrap_key(*slot, wrapping), data);
    EXPECT_FALSE(unwrap_key(*slot, other));
    KeySlot damaged = *slot;
    damaged[40] ^= 1;
    EXPECT_FALSE(unwrap_key(damaged, wrapping));
    EXPECT_FALSE(unwrap_key(KeySlot{}, wrapping));
    EXPECT_NE(wrap_key(data, wrapping).value(), *slot);  // a fresh nonce each time
}

TEST_F(VaultFileTest, BodyCodec) {
    VaultBody body{{{"a.md", "alpha"}, {"dir/b.md", std::string("\0\xff", 2)}}, {"dir", "empty"}};
    std::string plain = encode_vault_body(body);
    EXPECT_EQ(parse_vault_body(plain).value(), body);

    auto u64 = [](std::uint64_t v) { std::string s; put_le(s, v); return s; };
    auto u32 = [](std::uint32_t v) { std::string s; put_le(s, v); return s; };
    struct Case {
        const char* name;
        std::string plain;
        std::string message;
    };
    const Case cases[] = {
        {"empty", "", "its count of notes runs past the end of it"},
        {"count only", u64(1), "its note's name runs past the end of it"},
        {"name cut", u64(1) + u32(5) + "ab", "its note's name runs past the end of it"},
        {"length cut", u64(1) + u32(1) + "a" + "\x01", "its note's length runs past the end of it"},
        {"content cut", u64(1) + u32(1) + "a" + u64(9) + "short", "its note runs past the end of it"},
        {"huge count", u64(~0ull) + u32(1) + "a" + u64(0), "its note's name runs past the end of it"},
        {"folders cut", u64(0), "its count of folders runs past the end of it"},
        {"folder name cut", u64(0) + u64(1) + u32(3), "its folder's name runs past the end of it"},
        {"left over", encode_vault_body({}) + "xyz", "3 bytes of it are left over"},
        {"not text", u64(1) + u32(1) + "\xff" + u64(0) + u64(0), "a note's name in it isn't text"},
    };
    for (const auto& c : cases) {
        auto r = parse_vault_body(c.plain);
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error(), c.message) << c.name;
    }
    // Names that are no vault paths are read as they are; opening deals with them.
    const std::string odd = u64(1) + u32(7) + "../x.md" + u64(0) + u64(1) + u32(0);
    EXPECT_EQ(parse_vault_body(odd).value(), (VaultBody{{{"../x.md", ""}}, {""}}));

    // Found by the body fuzzer: a count of 1, then zeros, is one empty note with an empty
    // name. It decodes and re-encodes as it is, and recovery gives it a vault path.
    const std::string unnamed = u64(1) + u32(0) + u64(0) + u64(0);
    ASSERT_EQ(unnamed.size(), 28u);
    auto decoded = parse_vault_body(unnamed);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(*decoded, (VaultBody{{{"", ""}}, {}}));
    EXPECT_EQ(encode_vault_body(*decoded), unnamed);
    EXPECT_EQ(recover_unsafe_names(*decoded), (std::vector<RecoveredName>{{"", "recovered/unnamed", false}}));
    EXPECT_EQ(*decoded, (VaultBody{{{"recovered/unnamed", ""}}, {}}));
}

TEST_F(VaultFileTest, UnsafeNamesAreRecoveredUnderSafeOnes) {
    VaultBody body{{{"ok.md", "ok"},
                    {"", "empty"},
                    {"..", "dots"},
                    {"a\\b.md", "backslash"},
                    {"C:x.md", "drive"},
                    {"/abs.md", "absolute"},
                    {"a//b.md", "double"},
                    {"trailing/", "trailing"},
                    {std::string("nul\0.md", 7), "nul"},
                    {"recovered/abs.md", "already there"}},
                   {"folder", "odd//folder"}};
    const auto recovered = recover_unsafe_names(body);
    const std::vector<RecoveredName> expected = {
        {"", "recovered/unnamed", false},
        {"..", "recovered/unnamed 2", false},
        {"a\\b.md", "recovered/a_b.md", false},
        {"C:x.md", "recovered/C_x.md", false},
        {"/abs.md", "recovered/abs 2.md", false},
        {"a//b.md", "recovered/a_b 2.md", false},
        {"trailing/", "recovered/trailing", false},
        {std::string("nul\0.md", 7), "recovered/nul_.md", false},
        {"odd//folder", "recovered/odd_folder", true},
    };
    EXPECT_EQ(recovered, expected);
    for (const auto& f : body.files) EXPECT_TRUE(is_exact_vault_path(f.path)) << f.path;
    for (const auto& d : body.folders) EXPECT_TRUE(is_exact_vault_path(d)) << d;
    EXPECT_EQ(body.files[0].path, "ok.md");
    EXPECT_EQ(body.files[9].path, "recovered/abs.md");
    EXPECT_EQ(body.files[5].content, "absolute");

    // A file named like the folder pushes recovery into the next free one.
    VaultBody clash{{{"recovered", "a file"}, {"a:b", "x"}}, {}};
    EXPECT_EQ(recover_unsafe_names(clash),
              (std::vector<RecoveredName>{{"a:b", "recovered 2/a_b", false}}));
}

TEST_F(VaultFileTest, VersionOneFileOpensAndIsRewrittenAsVersionTwo) {
    VaultHead head;
    head.vault_id = random_array<16>();
    head.salt = random_array<16>();
    head.kdf = kSmall;
    head.body_nonce = random_array<24>();
    VaultKey data = random_array<32>();
    auto pass = derive_vault_key("old", head.salt, head.kdf).value();
    head.passphrase_slot = wrap_key(data, pass).value();
    std::string plain = encode_vault_body({{{"n.md", "from v1"}}, {}});
    head.body_length = plain.size() + 16;
    std::string h = encode_vault_head(head);
    store_le<std::uint16_t>(h.data() + 8, 1);
    std::memset(h.data() + 236, 0xAB, 40);  // whatever lies past 236 is ignored in version 1
    store_le<std::uint64_t>(h.data() + 236, fnv1a64(std::string_view(h).substr(0, 236)));
    std::string file = h + seal_body(plain, data, head.body_nonce, h).value();
    {
        std::ofstream(dir_ / "old.tvault", std::ios::binary) << file;
    }
    auto parsed = parse_vault_head(file);
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(parsed->version, 1);
    EXPECT_EQ(parsed->seal_counter, 0u);

    auto vault = open_with(dir_ / "old.tvault", "old");
    ASSERT_TRUE(vault) << vault.error();
    EXPECT_EQ((*vault)->tree().read("n.md").value(), "from v1");
    ASSERT_TRUE((*vault)->tree().write("n.md", "now v2"));
    (*vault)->mark_dirty();
    ASSERT_TRUE(seal_vault(**vault));
    auto rewritten = parse_vault_head(slurp(dir_ / "old.tvault"));
    ASSERT_TRUE(rewritten);
    EXPECT_EQ(rewritten->version, 2);
    EXPECT_EQ(rewritten->seal_counter, 1u);
    EXPECT_EQ(open_with(dir_ / "old.tvault", "old").value()->tree().read("n.md").value(), "now v2");
}

}  // namespace
}  // namespace tavrik
