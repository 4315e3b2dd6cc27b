#include "plugin/package/package_check.h"

#include <gtest/gtest.h>

#include "plugin/package/tests/package_test_util.h"
#include "plugin/package_signatures.h"
#include "plugin/signature_file.h"
#include "shared/hex.h"

using namespace tavrik;
using namespace tavrik::testing_package;

namespace {

const std::string kMain = "fn main() {}\n";

std::string line_for(const std::string& path, const std::string& bytes) {
    return sha256_hex(bytes) + " " + std::to_string(bytes.size()) + " " + path + "\n";
}

std::string list_of(const std::vector<Entry>& files, const std::string& version = "1.2.0") {
    std::string list = "tavrik-package 1\nid ada.words\nversion " + version + "\n";
    for (const Entry& e : files) list += line_for(e.name, e.bytes);
    return list;
}

std::string signature_for(const SigningKey& key, const std::string& list) {
    auto sig = key.sign(package_statement("author", list));
    Signatures record{"tavrik-signature 2",
                      {SignatureEntry{"author", key.public_hex(), hex_encode(std::span<const std::uint8_t>(sig))}}};
    return signatures_text(record).value();
}

std::vector<Entry> good_files() { return {{"main.rn", kMain}, {"plugin.toml", kManifest}}; }

std::vector<std::string> problems_of(const CheckedPackageOrProblems& r) {
    if (auto* p = std::get_if<std::vector<std::string>>(&r)) return *p;
    return {};
}

std::vector<std::string> check(std::vector<Entry> entries) { return problems_of(check_package(zip_of(entries), {})); }

}  // namespace

TEST(IsNativeCode, NamesAndExtensions) {
    struct Case {
        std::string name;
        std::string problem;  // empty: allowed
    };
    const std::string runs = " is native code or something that runs; plugins never run those";
    const std::string outside = " isn't a path inside the plugin's folder";
    for (const Case& c : std::vector<Case>{
             {"lib/x.DLL", "\u201clib/x.DLL\u201d" + runs},
             {".exe", "\u201c.exe\u201d" + runs},
             {"a.WASM", "\u201ca.WASM\u201d" + runs},
             {"x.dll/notes", ""},
             {"notes.md", ""},
             {"tool", ""},
             {"../x", "\u201c../x\u201d" + outside},
             {"C:/x", "\u201cC:/x\u201d" + outside},
             {"a\\..\\x", "\u201ca\\..\\x\u201d" + outside},
             {"a//b", "\u201ca//b\u201d" + outside},
         }) {
        EXPECT_EQ(is_native_code(c.name).value_or(""), c.problem) << c.name;
    }
}

TEST(CheckPackage, AnUnsignedPackageIsAccepted) {
    auto files = good_files();
    auto entries = files;
    entries.insert(entries.begin(), {"PACKAGE", list_of(files)});
    auto checked = check_package(zip_of(entries), {});
    ASSERT_TRUE(std::holds_alternative<CheckedPackage>(checked)) << problems_of(checked).front();
    const CheckedPackage& c = std::get<CheckedPackage>(checked);
    EXPECT_FALSE(c.author);
    EXPECT_FALSE(c.signature);
    EXPECT_FALSE(c.registry);
    EXPECT_EQ(c.package_list, list_of(files));
    EXPECT_EQ(c.files, (std::vector<PackedFile>{{"main.rn", kMain}, {"plugin.toml", kManifest}}));
}

TEST(CheckPackage, FilesThatDisagreeWithTheList) {
    auto files = good_files();
    std::string list = list_of(files);

    // One byte changed.
    EXPECT_EQ(check({{"PACKAGE", list}, {"main.rn", "fn main() {}\r"}, {"plugin.toml", kManifest}}),
              (std::vector<std::string>{
                  "\u201cmain.rn\u201d isn't what its list says: it was changed after it was packed"}));

    // A file added and one missing: the extra file first.
    EXPECT_EQ(check({{"PACKAGE", list}, {"extra.md", "x"}, {"plugin.toml", kManifest}}),
              (std::vector<std::string>{"\u201cextra.md\u201d is in it but not in its list",
                                        "\u201cmain.rn\u201d is in its list but not in it",
                                        "\u201cmain.rn\u201d isn't in it"}));

    // A digest written in upper-case hex.
    std::string upper = "tavrik-package 1\nid ada.words\nversion 1.2.0\n";
    std::string digest = sha256_hex(kMain);
    for (char& ch : digest) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    upper += digest + " " + std::to_string(kMain.size()) + " main.rn\n" + line_for("plugin.toml", kManifest);
    EXPECT_EQ(check({{"PACKAGE", upper}, {"main.rn", kMain}, {"plugin.toml", kManifest}}),
              (std::vector<std::string>{
                  "\u201cmain.rn\u201d isn't what its list says: it was changed after it was packed"}));
}

TEST(CheckPackage, TheListItself) {
    EXPECT_EQ(check(good_files()), (std::vector<std::string>{"it has no list of its files (PACKAGE)"}));
    auto files = good_files();
    files.push_back({"PACKAGE", "tavrik-package 1\n\xff"});
    EXPECT_EQ(check(files), (std::vector<std::string>{"its list of files isn't text"}));
}

TEST(CheckPackage, EntryProblemsEndTheCheckBeforeTheList) {
    // No PACKAGE at all, but the scan's problems come back alone.
    EXPECT_EQ(check({{"lib/x.DLL", "MZ"}, {"run.sh", "x"}, {"main.rn", kMain}}),
              (std::vector<std::string>{
                  "\u201clib/x.DLL\u201d is native code or something that runs; plugins never run those",
                  "\u201crun.sh\u201d is native code or something that runs; plugins never run those"}));
}

TEST(CheckPackage, ManifestProblems) {
    // No plugin.toml: the last problem, and signers.toml isn't looked at.
    std::vector<Entry> files = {{"main.rn", kMain}, {"signers.toml", "not a log"}};
    auto entries = files;
    entries.push_back({"PACKAGE", list_of(files)});
    EXPECT_EQ(check(entries), (std::vector<std::string>{"it has no plugin.toml"}));

    // A manifest with problems lists each after the heading.
    files = {{"main.rn", kMain}, {"plugin.toml", "id = \"ada.words\"\n"}};
    entries = files;
    entries.push_back({"PACKAGE", list_of(files)});
    auto problems = check(entries);
    ASSERT_GE(problems.size(), 2u);
    EXPECT_EQ(problems[0], "its plugin.toml has problems:");

    // The list says 1.0, the manifest 1.2.0.
    files = good_files();
    entries = files;
    entries.push_back({"PACKAGE", list_of(files, "1.0")});
    EXPECT_EQ(check(entries),
              (std::vector<std::string>{"its list is for ada.words 1.0, but its plugin.toml is ada.words 1.2.0"}));
}

TEST(CheckPackage, SignaturesAndTheSignersLog) {
    SigningKey named = key_of(1), other = key_of(2);

    // Signed by a key the log names: accepted with its author.
    std::vector<Entry> files = {{"main.rn", kMain}, {"plugin.toml", kManifest}, {"signers.toml", signers_naming(named)}};
    std::string list = list_of(files);
    auto entries = files;
    entries.push_back({"PACKAGE", list});
    entries.push_back({"SIGNATURE", signature_for(named, list)});
    auto checked = check_package(zip_of(entries), {});
    ASSERT_TRUE(std::holds_alternative<CheckedPackage>(checked)) << problems_of(checked).front();
    EXPECT_EQ(std::get<CheckedPackage>(checked).author, named.public_hex());

    // Signed by another key.
    entries.back() = {"SIGNATURE", signature_for(other, list)};
    EXPECT_EQ(check(entries), (std::vector<std::string>{"it's signed by a key its signers.toml doesn't name"}));

    // Unsigned with the same log: fine.
    entries.pop_back();
    EXPECT_TRUE(check(entries).empty());

    // A bad signature is gathered and the manifest is still examined.
    files = {{"main.rn", kMain}, {"plugin.toml", kManifest}};
    list = list_of(files, "1.0");
    entries = files;
    entries.push_back({"PACKAGE", list});
    std::string forged = signature_for(named, list_of(files));  // over another list
    entries.push_back({"SIGNATURE", forged});
    auto problems = check(entries);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[1], "its list is for ada.words 1.0, but its plugin.toml is ada.words 1.2.0");
}

TEST(CheckNotOlder, VersionPrecedence) {
    struct Case {
        std::string package, installed;
        bool ok;
    };
    for (const Case& c : std::vector<Case>{{"1.2.0-beta", "1.2.0", false},
                                           {"1.2.0+build2", "1.2.0+build1", true},
                                           {"1.2.0+build1", "1.2.0+build2", true},
                                           {"1.10.0", "1.9.0", true},
                                           {"0.9.9", "1.0.0", false}}) {
        CheckedPackage p;
        p.manifest.version = parse_version(c.package).value();
        auto r = check_not_older(p, parse_version(c.installed).value());
        EXPECT_EQ(r.ok(), c.ok) << c.package << " over " << c.installed;
    }
    CheckedPackage p;
    p.manifest.version = parse_version("1.2.0-beta").value();
    EXPECT_EQ(check_not_older(p, parse_version("1.2.0").value()).error(),
              "it's version 1.2.0-beta, older than the 1.2.0 you have");
    EXPECT_TRUE(check_not_older(p, std::nullopt));
}
