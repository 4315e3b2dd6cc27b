#include "plugin/package/package_install.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "plugin/package/package_pack.h"
#include "plugin/package/tests/package_test_util.h"
#include "plugin/signers_log.h"

using namespace tavrik;
using namespace tavrik::testing_package;
namespace fs = std::filesystem;

namespace {

CheckedPackage package_with(std::vector<PackedFile> files, std::string id = "ada.words") {
    CheckedPackage p;
    p.manifest.id = std::move(id);
    p.manifest.version = parse_version("1.2.0").value();
    p.files = std::move(files);
    p.package_list = "tavrik-package 1\n";
    return p;
}

CheckedPackage packed_and_checked(const fs::path& source, const SigningKey* key) {
    auto packed = pack_plugin(source, key);
    auto checked = check_package(std::get<PackedPlugin>(packed).bytes, {});
    return std::get<CheckedPackage>(checked);
}

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_source(const Folder& f) {
    f.write("src/plugin.toml", kManifest);
    f.write("src/main.rn", "fn main() {}\n");
}

}  // namespace

TEST(InstallPackage, UnpacksBesideItsListWithoutExecBitsAndReplacesLeftovers) {
    Folder home;
    home.write("plugins/.ada.words.installing/stale.md", "left by a crash");
    CheckedPackage p = package_with({{"main.rn", "x"}, {"bin/tool", "\x7f" "ELF"}});
    p.signature = "sig";
    auto installed = install_package(p, home.root);
    ASSERT_TRUE(installed) << installed.error();
    fs::path folder = home.root / "plugins" / "ada.words";
    EXPECT_EQ(*installed, folder);
    EXPECT_EQ(read(folder / "main.rn"), "x");
    EXPECT_EQ(read(folder / "PACKAGE"), "tavrik-package 1\n");
    EXPECT_EQ(read(folder / "SIGNATURE"), "sig");
    EXPECT_FALSE(fs::exists(folder / "stale.md"));
    EXPECT_FALSE(fs::exists(home.root / "plugins" / ".ada.words.installing"));
    struct stat st {};
    ASSERT_EQ(::stat((folder / "bin/tool").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    // An update replaces the whole copy and leaves no old folder.
    ASSERT_TRUE(install_package(package_with({{"other.rn", "y"}}), home.root));
    EXPECT_FALSE(fs::exists(folder / "main.rn"));
    EXPECT_EQ(read(folder / "other.rn"), "y");
    EXPECT_FALSE(fs::exists(home.root / "plugins" / ".ada.words.old"));
    EXPECT_FALSE(fs::exists(home.root / "plugins" / ".ada.words.installing"));
}

TEST(InstallPackage, HostilePackagesWriteNothingOutside) {
    Folder home;
    home.write("outside/keep.txt", "keep");
    ASSERT_TRUE(install_package(package_with({{"main.rn", "old"}}), home.root));
    fs::path folder = home.root / "plugins" / "ada.words";

    // A hand-made package with a path out of the folder, or a file and a folder of one name.
    for (const auto& files : std::vector<std::vector<PackedFile>>{{{"../../outside/keep.txt", "gotcha"}},
                                                                  {{"a", "1"}, {"a/b", "2"}}}) {
        auto r = install_package(package_with(files), home.root);
        ASSERT_FALSE(r);
        EXPECT_TRUE(r.error().starts_with("couldn't write it: ")) << r.error();
        EXPECT_EQ(read(home.root / "outside/keep.txt"), "keep");
        EXPECT_EQ(read(folder / "main.rn"), "old");  // the installed copy is untouched
        EXPECT_FALSE(fs::exists(home.root / "plugins" / ".ada.words.installing"));
    }

    // A staging name planted as a link to a folder outside: the link goes, its target stays.
    fs::create_directory_symlink(home.root / "outside", home.root / "plugins" / ".ada.words.installing");
    ASSERT_TRUE(install_package(package_with({{"keep.txt", "new"}}), home.root));
    EXPECT_EQ(read(home.root / "outside/keep.txt"), "keep");
    EXPECT_EQ(read(folder / "keep.txt"), "new");

    // An id that isn't one plain folder name.
    EXPECT_FALSE(install_package(package_with({{"x", "1"}}, "../outside"), home.root));
    EXPECT_FALSE(fs::exists(home.root / "x"));
}

TEST(InstallPackage, ReplacesADevelopmentLinkAndKeepsItsSource) {
    Folder home;
    write_source(home);
    ASSERT_TRUE(link_dev_plugin(home.root / "src", home.root));
    ASSERT_TRUE(install_package(package_with({{"main.rn", "packed"}}), home.root));
    fs::path folder = home.root / "plugins" / "ada.words";
    EXPECT_FALSE(fs::is_symlink(folder));
    EXPECT_EQ(read(folder / "main.rn"), "packed");
    EXPECT_EQ(read(home.root / "src/main.rn"), "fn main() {}\n");
}

TEST(LinkDevPlugin, LinksOnceAndNeverReplaces) {
    Folder home;
    write_source(home);
    auto linked = link_dev_plugin(home.root / "src", home.root);
    ASSERT_TRUE(linked) << linked.error();
    EXPECT_EQ(linked->link_target, fs::canonical(home.root / "src"));
    EXPECT_TRUE(link_dev_plugin(home.root / "src/../src", home.root));  // the same folder again

    ASSERT_TRUE(delete_installed_plugin(home.root, "ada.words", false));
    EXPECT_TRUE(fs::exists(home.root / "src/main.rn"));  // only the link went

    ASSERT_TRUE(install_package(package_with({{"main.rn", "x"}}), home.root));
    EXPECT_EQ(link_dev_plugin(home.root / "src", home.root).error(), "ada.words is installed already: remove it first");

    home.write("broken/plugin.toml", kManifest);
    EXPECT_EQ(link_dev_plugin(home.root / "broken", home.root).error(),
              "it has problems: \u201cmain.rn\u201d isn't in its folder");
}

TEST(DeleteInstalledPlugin, DataIsKeptOnRequest) {
    Folder home;
    ASSERT_TRUE(install_package(package_with({{"main.rn", "x"}}), home.root));
    home.write("plugin-data/ada.words/store.toml", "a = 1");
    ASSERT_TRUE(delete_installed_plugin(home.root, "ada.words", true));
    EXPECT_TRUE(fs::exists(home.root / "plugin-data/ada.words/store.toml"));
    EXPECT_EQ(delete_installed_plugin(home.root, "ada.words", false).error(), "ada.words isn't installed");

    ASSERT_TRUE(install_package(package_with({{"main.rn", "x"}}), home.root));
    ASSERT_TRUE(delete_installed_plugin(home.root, "ada.words", false));
    EXPECT_FALSE(fs::exists(home.root / "plugin-data/ada.words"));
    ASSERT_TRUE(install_package(package_with({{"main.rn", "x"}}), home.root));
    EXPECT_TRUE(delete_installed_plugin(home.root, "ada.words", false));  // no data: no error
}

TEST(CheckUpdateTrust, Table) {
    Folder f;
    write_source(f);
    SigningKey a = key_of(1), b = key_of(2);
    fs::path src = f.root / "src";

    CheckedPackage unsigned_package = packed_and_checked(src, nullptr);
    Trust pinned_a{{a.public_hex()}, std::nullopt};
    EXPECT_EQ(check_update_trust(unsigned_package, pinned_a).error(),
              "the version you have is signed and this one isn't: an update has to be signed by a key it trusts");
    EXPECT_EQ(check_update_trust(unsigned_package, std::nullopt).value(), Trust{});

    // Signed without a log: the author alone on first install; the pin must name it later.
    CheckedPackage by_a = packed_and_checked(src, &a);
    EXPECT_EQ(check_update_trust(by_a, std::nullopt).value(), (Trust{{a.public_hex()}, std::nullopt}));
    Trust pinned_with_mark{{a.public_hex()}, Mark{3, "head"}};
    EXPECT_EQ(check_update_trust(by_a, pinned_with_mark).value(), pinned_with_mark);
    CheckedPackage by_b = packed_and_checked(src, &b);
    auto refused = check_update_trust(by_b, pinned_a);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "it's signed by a key the version you have doesn't trust (" +
                                   key_fingerprint(b.public_hex()) +
                                   "): an update has to be signed by one it trusts (" + key_fingerprint(a.public_hex()) +
                                   "), or one they handed over to");

    // With a log on first install: its current signers and a mark of its length and head.
    f.write("src/signers.toml", signers_naming(a));
    CheckedPackage logged = packed_and_checked(src, &a);
    auto first = check_update_trust(logged, std::nullopt);
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(first->keys, std::vector<std::string>{a.public_hex()});
    ASSERT_TRUE(first->log);
    EXPECT_EQ(first->log->changes, 1u);
    EXPECT_EQ(first->log->head, change_digest(logged.signers->changes.back(), "ada.words"));
    // The same log against the trust it gave: still a.
    EXPECT_TRUE(check_update_trust(logged, *first));
}

TEST(ReadInstalledManifest, VersionOrNone) {
    Folder home;
    CheckedPackage p = package_with({});
    EXPECT_FALSE(read_installed_manifest(home.root, p));
    home.write("plugins/ada.words/plugin.toml", kManifest);
    ASSERT_TRUE(read_installed_manifest(home.root, p));
    EXPECT_EQ(format_version(*read_installed_manifest(home.root, p)), "1.2.0");
    home.write("plugins/ada.words/plugin.toml", "id = 3");
    EXPECT_FALSE(read_installed_manifest(home.root, p));
}
