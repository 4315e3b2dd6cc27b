// What a vault location names, kept keys and writer ids.
#include "app/vaults/opening/vault_target.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/tests/app_test_util.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;
using testing_app::make_temp_dir;
using testing_app::write_file;

TEST(VaultTarget, TheLastComponentDecidesTheKind) {
    const stdfs::path root = make_temp_dir("tavrik-target");
    stdfs::create_directories(root / "Work.tremote");
    stdfs::create_directories(root / "Folder");
    write_file(root / ".tremote", "not a marker");
    write_file(root / "plain.txt", "text");
    write_file(root / "Vault.tvault", "x");
    ASSERT_EQ(::symlink((root / "plain.txt").c_str(), (root / "link.tvault").c_str()), 0);
    struct Case {
        const char* name;
        VaultKind kind;
    };
    const Case cases[] = {
        {"Work.tremote", VaultKind::Remote},   // a folder, still a marker by its name
        {"Gone.tremote", VaultKind::Remote},   // missing
        {".tremote", VaultKind::Encrypted},    // a dot name has no extension: a regular file
        {"plain.txt", VaultKind::Encrypted},   // any regular file
        {"Vault.tvault", VaultKind::Encrypted},
        {"link.tvault", VaultKind::Folder},    // a symbolic link
        {"Folder", VaultKind::Folder},
        {"Missing", VaultKind::Folder},
        {"a.tremotex", VaultKind::Folder},
    };
    for (const Case& c : cases) EXPECT_EQ(vault_kind_of(root / c.name), c.kind) << c.name;
    EXPECT_FALSE(has_remote_extension(root / ".."));
    EXPECT_FALSE(has_remote_extension("a.TREMOTE"));
    stdfs::remove_all(root);
}

TEST(VaultTarget, KeptKeyTextIsExactly64HexDigits) {
    const std::string lower(64, 'a');
    struct Case {
        std::string text;
        bool reads;
    };
    const Case cases[] = {
        {lower, true},
        {"  " + std::string(64, 'F') + "\n", true},
        {std::string(32, '0') + std::string(32, 'C'), true},
        {std::string(63, 'a'), false},
        {std::string(65, 'a'), false},
        {std::string(63, 'a') + "g", false},
        {std::string(31, 'a') + " " + std::string(32, 'a'), false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(kept_key_from_text(c.text).has_value(), c.reads) << c.text;
    std::optional<VaultKey> key = kept_key_from_text("0f" + std::string(60, '0') + "A1");
    ASSERT_TRUE(key);
    EXPECT_EQ((*key)[0], 0x0f);
    EXPECT_EQ((*key)[31], 0xa1);
}

TEST(VaultTarget, KeepIdAndWriterId) {
    VaultId id{};
    id[0] = 0xab;
    id[15] = 0x01;
    EXPECT_EQ(vault_keep_id(id), "ab000000000000000000000000000001");
    EXPECT_EQ(kept_key_account(id), "vault/ab000000000000000000000000000001");

    // The empty label hashes to each basis itself, little-endian.
    const std::array<std::uint8_t, 16> empty = writer_id_for("");
    const std::array<std::uint8_t, 16> bases = {0x25, 0x23, 0x22, 0x84, 0xe4, 0x9c, 0xf2, 0xcb,
                                                0xe4, 0x9c, 0xf2, 0xcb, 0x25, 0x23, 0x22, 0x84};
    EXPECT_EQ(empty, bases);
    // FNV-1a 64 of "a" is af63dc4c8601ec8c.
    const std::array<std::uint8_t, 16> a = writer_id_for("a");
    const std::array<std::uint8_t, 8> low = {0x8c, 0xec, 0x01, 0x86, 0x4c, 0xdc, 0x63, 0xaf};
    EXPECT_TRUE(std::equal(low.begin(), low.end(), a.begin()));
    EXPECT_FALSE(std::equal(a.begin(), a.begin() + 8, a.begin() + 8));
}

}  // namespace
}  // namespace tavrik
