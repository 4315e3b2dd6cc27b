// Every operation of every vault file system refuses a path that could name the root or climb
// out of it, before touching anything: the vault and the folder beside it stay as they were.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>

#include "fs/disk_fs.h"
#include "fs/mem_fs.h"
#include "fs/sealed_fs.h"
#include "fs/tests/fs_test_util.h"
#include "fs/vault_path.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;

// Every file (with its bytes) and folder below base, links as their targets' texts.
std::map<std::string, std::string> tree_of(const stdfs::path& base) {
    std::map<std::string, std::string> out;
    for (const auto& entry : stdfs::recursive_directory_iterator(base)) {
        const std::string key = entry.path().lexically_relative(base).string();
        if (entry.is_symlink()) out[key] = "link " + stdfs::read_symlink(entry.path()).string();
        else if (entry.is_directory()) out[key] = "folder";
        else out[key] = testing_fs::read_whole_file(entry.path());
    }
    return out;
}

std::map<std::string, std::string> tree_of(const MemFs& fs) {
    std::map<std::string, std::string> out;
    auto body = fs.snapshot();
    if (!body) return out;
    for (const auto& file : body->files) out[file.path] = file.content;
    for (const auto& folder : body->folders) out[folder] = "folder";
    return out;
}

// What an operation gave: refused with the message, or something else.
struct Outcome {
    bool refused = false;
    std::string message;
};

template <typename T>
Outcome outcome_of(const FsResult<T>& result) {
    if (result) return {};
    return {result.kind() == FsErrorKind::invalid_input, result.error()};
}

using Operation = std::function<Outcome(Fs&, std::string_view bad, std::string_view good)>;

// Each operation with the bad path in every place a path goes; "good" is a plain path in the vault.
const std::vector<std::pair<std::string, Operation>>& operations() {
    static const std::vector<std::pair<std::string, Operation>> ops = {
        {"read", [](Fs& fs, auto bad, auto) { return outcome_of(fs.read(bad)); }},
        {"open_read", [](Fs& fs, auto bad, auto) { return outcome_of(fs.open_read(bad)); }},
        {"write", [](Fs& fs, auto bad, auto) { return outcome_of(fs.write(bad, "x")); }},
        {"create_new", [](Fs& fs, auto bad, auto) { return outcome_of(fs.create_new(bad, "x")); }},
        {"append", [](Fs& fs, auto bad, auto) { return outcome_of(fs.append(bad, "x")); }},
        {"list", [](Fs& fs, auto bad, auto) { return outcome_of(fs.list(bad)); }},
        {"metadata", [](Fs& fs, auto bad, auto) { return outcome_of(fs.metadata(bad)); }},
        {"create_dir", [](Fs& fs, auto bad, auto) { return outcome_of(fs.create_dir(bad)); }},
        {"create_dir_all", [](Fs& fs, auto bad, auto) { return outcome_of(fs.create_dir_all(bad)); }},
        {"rename from", [](Fs& fs, auto bad, auto good) { return outcome_of(fs.rename(bad, good)); }},
        {"rename to", [](Fs& fs, auto bad, auto good) { return outcome_of(fs.rename(good, bad)); }},
        {"rename_new from", [](Fs& fs, auto bad, auto good) { return outcome_of(fs.rename_new(bad, good)); }},
        {"rename_new to", [](Fs& fs, auto bad, auto good) { return outcome_of(fs.rename_new(good, bad)); }},
        {"remove", [](Fs& fs, auto bad, auto) { return outcome_of(fs.remove(bad)); }},
        // Neither can fail, so a refusal shows as nothing there.
        {"exists", [](Fs& fs, auto bad, auto) { return Outcome{!fs.exists(bad), "“" + std::string(bad) + "” isn't a plain path"}; }},
        {"disk_path", [](Fs& fs, auto bad, auto) {
             return Outcome{!fs.disk_path(bad).has_value(), "“" + std::string(bad) + "” isn't a plain path"};
         }},
    };
    return ops;
}

// Relative to the vault at <base>/vault, beside <base>/sibling.
std::vector<std::string> bad_paths(const stdfs::path& base) {
    return {"",
            ".",
            "..",
            "./",
            "/",
            "sub/..",
            "sub/.",
            "./sub",
            "sub/../note.md",
            "../sibling",
            "../sibling/secret.md",
            "../made",
            "../made/deeper",
            "sub/../../sibling",
            "sub/",
            "sub//inner.md",
            "/sub/inner.md",
            (base / "sibling").string(),
            (base / "sibling" / "secret.md").string(),
            (base / "vault").string()};
}

class NonPlainPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = testing_fs::make_temp_dir("tavrik-non-plain");
        ASSERT_FALSE(base_.empty());
        stdfs::create_directories(base_ / "vault" / "sub");
        stdfs::create_directories(base_ / "sibling");
        std::ofstream(base_ / "vault" / "note.md") << "the note";
        std::ofstream(base_ / "vault" / "sub" / "inner.md") << "inside";
        std::ofstream(base_ / "sibling" / "secret.md") << "not the vault's";
    }
    void TearDown() override { stdfs::remove_all(base_); }

    stdfs::path base_;
};

TEST_F(NonPlainPathTest, DiskFsRefusesEveryOperationAndTouchesNothing) {
    const auto before = tree_of(base_);
    for (auto outside : {OutsideLinks::refused, OutsideLinks::followed}) {
        DiskFs fs(base_ / "vault", outside);
        for (const auto& bad : bad_paths(base_)) {
            for (const auto& [name, op] : operations()) {
                const Outcome got = op(fs, bad, "note.md");
                EXPECT_TRUE(got.refused) << name << " of \"" << bad << "\": " << got.message;
                EXPECT_EQ(got.message, "“" + bad + "” isn't a plain path") << name;
                ASSERT_EQ(tree_of(base_), before) << name << " of \"" << bad << "\" changed the disk";
            }
        }
    }
}

TEST_F(NonPlainPathTest, MemFsAndSealedFsRefuseEveryOperationAndChangeNothing) {
    auto mem = std::make_unique<MemFs>(base_ / "vault");
    ASSERT_TRUE(mem->write("note.md", "the note"));
    ASSERT_TRUE(mem->write("sub/inner.md", "inside"));
    auto vault = create_vault_file(base_ / "Work.tvault", "pw", testing_fs::kSmall);
    ASSERT_TRUE(vault) << vault.error();
    SealedFs sealed(*vault);
    ASSERT_TRUE(sealed.write("note.md", "the note"));
    ASSERT_TRUE(sealed.write("sub/inner.md", "inside"));

    const auto mem_before = tree_of(*mem);
    const auto sealed_before = tree_of((*vault)->tree());
    for (const auto& bad : bad_paths(base_)) {
        for (const auto& [name, op] : operations()) {
            for (Fs* fs : {static_cast<Fs*>(mem.get()), static_cast<Fs*>(&sealed)}) {
                const Outcome got = op(*fs, bad, "note.md");
                EXPECT_TRUE(got.refused) << name << " of \"" << bad << "\": " << got.message;
                EXPECT_EQ(got.message, "“" + bad + "” isn't a plain path") << name;
            }
            ASSERT_EQ(tree_of(*mem), mem_before) << name << " of \"" << bad << "\"";
            ASSERT_EQ(tree_of((*vault)->tree()), sealed_before) << name << " of \"" << bad << "\"";
        }
    }
}

// The root is reached the one way the interface gives: a listing without a folder.
TEST_F(NonPlainPathTest, TheRootIsListedWithoutAFolder) {
    DiskFs fs(base_ / "vault");
    auto listed = fs.list(std::nullopt);
    ASSERT_TRUE(listed) << listed.error();
    std::vector<std::string> names;
    for (const auto& entry : *listed) names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"note.md", "sub"}));
    EXPECT_TRUE(fs.remove("sub"));
    EXPECT_TRUE(stdfs::exists(base_ / "vault" / "note.md"));
    EXPECT_TRUE(stdfs::exists(base_ / "sibling" / "secret.md"));
}

}  // namespace
}  // namespace tavrik
