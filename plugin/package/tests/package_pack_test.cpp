#include "plugin/package/package_pack.h"

#include <gtest/gtest.h>

#include "core/zip/zip_reader.h"
#include "plugin/package/package_check.h"
#include "plugin/package/tests/package_test_util.h"

using namespace tavrik;
using namespace tavrik::testing_package;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> problems_of(const PackedPluginOrProblems& r) {
    if (auto* p = std::get_if<std::vector<std::string>>(&r)) return *p;
    return {};
}

std::vector<std::string> entry_names(const std::string& zip) {
    auto read = read_zip(zip);
    std::vector<std::string> names;
    for (const ZipFileEntry& e : std::get<std::vector<ZipFileEntry>>(read)) names.push_back(e.name);
    return names;
}

// A manifest, a main file and a signers log naming `key`.
void write_signed_plugin(Folder& f, const SigningKey& key) {
    f.write("plugin.toml", kManifest);
    f.write("main.rn", "fn main() {}\n");
    f.write("signers.toml", signers_naming(key));
}

}  // namespace

TEST(PackPlugin, LeavesOutHiddenFilesPackagesAndTopLevelListsAndSortsByPath) {
    Folder f;
    f.write("plugin.toml", kManifest);
    f.write("main.rn", "fn main() {}\n");
    f.write(".git/config", "x");
    f.write(".DS_Store", "x");
    f.write("ada.words-1.1.0.tavrik-plugin", "old");
    f.write("PACKAGE", "stale");
    f.write("SIGNATURE", "stale");
    f.write("sub/PACKAGE", "kept");
    f.write("a-b", "1");
    f.write("a/b", "2");
    fs::create_directories(f.root / "empty");

    auto packed = pack_plugin(f.root, nullptr);
    ASSERT_TRUE(problems_of(packed).empty()) << problems_of(packed).front();
    const PackedPlugin& p = std::get<PackedPlugin>(packed);
    EXPECT_EQ(p.file_name, "ada.words-1.2.0.tavrik-plugin");
    EXPECT_EQ(entry_names(p.bytes),
              (std::vector<std::string>{"PACKAGE", "a-b", "a/b", "main.rn", "plugin.toml", "sub/PACKAGE"}));
}

TEST(PackPlugin, SignedPackagesAreTheSameBytesEachTimeAndPassTheCheck) {
    Folder f;
    SigningKey key = key_of(7);
    write_signed_plugin(f, key);

    auto first = pack_plugin(f.root, &key);
    auto second = pack_plugin(f.root, &key);
    ASSERT_TRUE(problems_of(first).empty()) << problems_of(first).front();
    EXPECT_EQ(std::get<PackedPlugin>(first).bytes, std::get<PackedPlugin>(second).bytes);
    EXPECT_EQ(entry_names(std::get<PackedPlugin>(first).bytes),
              (std::vector<std::string>{"PACKAGE", "SIGNATURE", "main.rn", "plugin.toml", "signers.toml"}));

    auto checked = check_package(std::get<PackedPlugin>(first).bytes, {});
    ASSERT_TRUE(std::holds_alternative<CheckedPackage>(checked)) << std::get<std::vector<std::string>>(checked).front();
    const CheckedPackage& c = std::get<CheckedPackage>(checked);
    EXPECT_EQ(c.author, key.public_hex());
    EXPECT_EQ(c.manifest.id, "ada.words");
    ASSERT_TRUE(c.signers);
    ASSERT_EQ(c.files.size(), 3u);
    EXPECT_EQ(c.files[0].path, "main.rn");
}

// Many files are read and hashed on several threads: each listed digest is still its own file's.
TEST(PackPlugin, ManyFilesAreListedWithTheirOwnDigests) {
    Folder f;
    SigningKey key = key_of(3);
    write_signed_plugin(f, key);
    for (int i = 0; i < 300; ++i) f.write("notes/" + std::to_string(i) + ".md", std::string(static_cast<std::size_t>(i * 7), static_cast<char>('a' + i % 26)));

    auto first = pack_plugin(f.root, &key);
    ASSERT_TRUE(problems_of(first).empty()) << problems_of(first).front();
    EXPECT_EQ(std::get<PackedPlugin>(first).bytes, std::get<PackedPlugin>(pack_plugin(f.root, &key)).bytes);
    auto checked = check_package(std::get<PackedPlugin>(first).bytes, {});
    ASSERT_TRUE(std::holds_alternative<CheckedPackage>(checked)) << std::get<std::vector<std::string>>(checked).front();
    EXPECT_EQ(std::get<CheckedPackage>(checked).files.size(), 303u);
}

TEST(PackPlugin, RefusesAKeyItsSignersLogDoesNotName) {
    Folder f;
    SigningKey named = key_of(1), other = key_of(2);
    f.write("plugin.toml", kManifest);
    f.write("main.rn", "fn main() {}\n");
    f.write("signers.toml", signers_naming(named));
    EXPECT_EQ(problems_of(pack_plugin(f.root, &other)),
              (std::vector<std::string>{"your key isn't one of its signers (signers.toml): one of them has to add it "
                                        "with tavrik plugin signers add"}));
    // Without a key the log is still read and checked, and the package is unsigned.
    EXPECT_TRUE(problems_of(pack_plugin(f.root, nullptr)).empty());
}

TEST(PackPlugin, ReportsEveryLinkAndRunnableFileTogether) {
    Folder f;
    f.write("plugin.toml", kManifest);
    f.write("main.rn", "fn main() {}\n");
    f.write("lib/tool.DLL", "MZ");
    f.write("run.sh", "#!/bin/sh");
    fs::create_symlink("/etc/passwd", f.root / "passwd");
    auto problems = problems_of(pack_plugin(f.root, nullptr));
    std::sort(problems.begin(), problems.end());
    EXPECT_EQ(problems, (std::vector<std::string>{
                            "\u201clib/tool.DLL\u201d is native code or something that runs; plugins never run those",
                            "\u201cpasswd\u201d is a link; a package holds only files",
                            "\u201crun.sh\u201d is native code or something that runs; plugins never run those"}));
}

TEST(PackPlugin, FileCountLimit) {
    Folder f;
    f.write("plugin.toml", kManifest);
    f.write("main.rn", "fn main() {}\n");
    for (int i = 0; i < 1998; ++i) f.write("n/" + std::to_string(i), "");
    EXPECT_TRUE(std::holds_alternative<std::vector<FileToPack>>(plugin_files(f.root)));  // exactly 2000
    f.write("n/extra", "");
    auto listed = plugin_files(f.root);
    ASSERT_TRUE(std::holds_alternative<std::vector<std::string>>(listed));
    EXPECT_EQ(std::get<std::vector<std::string>>(listed),
              (std::vector<std::string>{"it has 2001 files; a package holds at most 2000"}));
}

TEST(PackPlugin, TheListAndSignatureCountAgainstTheSizeLimit) {
    // Files of exactly 20 MiB would make a package the check refuses once PACKAGE is added:
    // packing refuses it too.
    Folder f;
    f.write("plugin.toml", kManifest);
    f.write("main.rn", "");
    std::uint64_t used = kManifest.size();
    f.write("big", std::string((20u << 20) - used, 'x'));
    EXPECT_EQ(problems_of(pack_plugin(f.root, nullptr)),
              (std::vector<std::string>{"it's 20 MiB; a package holds at most 20 MiB"}));

    // Room left for PACKAGE: it packs, and the check takes it.
    f.write("big", std::string((20u << 20) - used - 400, 'x'));
    auto packed = pack_plugin(f.root, nullptr);
    ASSERT_TRUE(problems_of(packed).empty()) << problems_of(packed).front();
    EXPECT_TRUE(std::holds_alternative<CheckedPackage>(check_package(std::get<PackedPlugin>(packed).bytes, {})));

    f.write("big", std::string((20u << 20) - used + 1, 'x'));
    EXPECT_EQ(problems_of(pack_plugin(f.root, nullptr)),
              (std::vector<std::string>{"it's 20 MiB; a package holds at most 20 MiB"}));
}

TEST(PackPlugin, AManifestThatDoesNotLoadStopsPacking) {
    Folder f;
    f.write("plugin.toml", kManifest);  // main.rn missing
    EXPECT_EQ(problems_of(pack_plugin(f.root, nullptr)),
              (std::vector<std::string>{"\u201cmain.rn\u201d isn't in its folder"}));
}
