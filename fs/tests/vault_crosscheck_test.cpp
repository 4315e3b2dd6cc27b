// The encrypted vault file checked against an independent implementation in Node, with
// other libraries for Argon2id and XChaCha20-Poly1305: each side opens what the other sealed.

#include <gtest/gtest.h>

#include "shared/tests/outside_tools.h"

#include "fs/tests/fs_test_util.h"

#include <cstdio>
#include <fstream>

#include "fs/sealed_fs.h"
#include "shared/hex.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;

std::string shell_quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs a command; its standard output, or none when it fails.
std::optional<std::string> run(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    if (::pclose(pipe) != 0) return std::nullopt;
    return out;
}

class VaultCrosscheck : public ::testing::TestWithParam<std::uint32_t> {
protected:
    void SetUp() override {
        if (!run("command -v node >/dev/null 2>&1")) TAVRIK_MISSING_TOOL("node is not installed: no cross-check");
        modules_ = stdfs::path(TAVRIK_SOURCE_DIR) / "third_party/npm/node_modules";
        if (!stdfs::exists(modules_ / "@noble/hashes") || !stdfs::exists(modules_ / "@noble/ciphers"))
            TAVRIK_MISSING_TOOL("@noble/hashes and @noble/ciphers are not installed (run scripts/setup)");
        dir_ = testing_fs::make_temp_dir("tavrik-crosscheck");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        if (!dir_.empty()) stdfs::remove_all(dir_);
    }

    std::string node(const std::string& args) {
        return "NODE_PATH=" + shell_quote(modules_.string()) + " node " +
               shell_quote((stdfs::path(TAVRIK_SOURCE_DIR) / "fs/tests/vault_crosscheck.js").string()) + " " + args;
    }

    stdfs::path modules_, dir_;
};

const char* kPassphrase = "pässphrase with ünïcode";

TEST_P(VaultCrosscheck, NodeOpensWhatWeSeal) {
    std::uint32_t lanes = GetParam();
    auto path = dir_ / "ours.tvault";
    auto vault = create_vault_file(path, kPassphrase, {64, 1, lanes, kKdfArgon2id});
    ASSERT_TRUE(vault) << vault.error();
    SealedFs fs(*vault);
    ASSERT_TRUE(fs.write("notes/b.md", "# B\n"));
    ASSERT_TRUE(fs.write("a.md", std::string("bin\0\xff", 5)));
    ASSERT_TRUE(fs.create_dir_all("empty/inner"));
    ASSERT_TRUE(fs.flush());

    auto out = run(node("open " + shell_quote(path.string()) + " " + shell_quote(kPassphrase)));
    ASSERT_TRUE(out) << "node could not open the vault we sealed";
    EXPECT_EQ(*out, "file a.md " + hex_encode(std::string_view("bin\0\xff", 5)) + "\n" +
                        "file notes/b.md " + hex_encode(std::string_view("# B\n")) + "\n" +
                        "folder empty/inner\nfolder notes\n");
    EXPECT_FALSE(run(node("open " + shell_quote(path.string()) + " wrong 2>/dev/null")));
}

TEST_P(VaultCrosscheck, WeOpenWhatNodeSeals) {
    std::uint32_t lanes = GetParam();
    auto path = dir_ / "theirs.tvault";
    ASSERT_TRUE(run(node("seal " + shell_quote(path.string()) + " " + shell_quote(kPassphrase) + " " +
                         std::to_string(lanes) + " x/y.md=" + hex_encode(std::string_view("from node")) +
                         " top.md=00ff +folder")));
    std::ifstream in(path, std::ios::binary);
    std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto head = parse_vault_head(file);
    ASSERT_TRUE(head) << head.error();
    EXPECT_EQ(head->kdf.lanes, lanes);
    auto key = derive_vault_key(kPassphrase, head->salt, head->kdf);
    ASSERT_TRUE(key) << key.error();
    auto data = unwrap_key(head->passphrase_slot, *key);
    ASSERT_TRUE(data) << "the passphrase slot node wrote does not unwrap";
    auto vault = unseal_vault(path, file, *head, *data);
    ASSERT_TRUE(vault) << vault.error();
    EXPECT_EQ((*vault)->tree().read("x/y.md").value(), "from node");
    EXPECT_EQ((*vault)->tree().read("top.md").value(), std::string("\0\xff", 2));
    EXPECT_TRUE((*vault)->tree().metadata("folder")->is_dir);

    // And our next seal of it is one node still opens.
    SealedFs fs(*vault);
    ASSERT_TRUE(fs.write("x/y.md", "edited"));
    ASSERT_TRUE(fs.flush());
    auto out = run(node("open " + shell_quote(path.string()) + " " + shell_quote(kPassphrase)));
    ASSERT_TRUE(out);
    EXPECT_NE(out->find("file x/y.md " + hex_encode(std::string_view("edited"))), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Lanes, VaultCrosscheck, ::testing::Values(1u, 4u));

}  // namespace
}  // namespace tavrik
