// Where a vault's index file lives, and what reading it back trusts.
#include "app/process/vault/index_copy.h"

#include <gtest/gtest.h>

#include <future>

#include "app/tests/app_test_util.h"
#include "core/vault/state_writer.h"
#include "fs/prefix_varint.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;

TEST(IndexLocation, NamedByTheFnv1a64OfTheVaultsPathText) {
    const struct {
        const char* text;
        std::uint64_t hash;
    } vectors[] = {
        {"", 0xcbf29ce484222325ull},
        {"a", 0xaf63dc4c8601ec8cull},
        {"foobar", 0x85944171f73967e8ull},
    };
    for (const auto& v : vectors) EXPECT_EQ(fnv1a64(v.text), v.hash) << v.text;

    testing_app::TempHomes homes;
    const stdfs::path file = index_file_path("foobar").value();
    EXPECT_EQ(file, homes.config_home() / "indexes" / "85944171f73967e8.tdx");
    // Letter case counts: two folders, two files.
    EXPECT_NE(index_file_path("/home/me/Notes"), index_file_path("/home/me/notes"));
    // Leading zeros are kept: always 16 digits.
    for (const char* vault : {"/a", "/b", "/c", "/Notes", "/x/y"})
        EXPECT_EQ(index_file_path(vault)->stem().string().size(), 16u) << vault;
}

TEST(IndexLocation, ReadingBackRemovesAStaleTwinAndTrustsOnlyItsOwnRoot) {
    testing_app::TempHomes homes;
    const stdfs::path vault = homes.root / "Notes";
    const stdfs::path file = index_file_path(vault).value();
    stdfs::create_directories(file.parent_path());
    VaultIndex index;
    NoteEntry entry;
    entry.stamp = FileStamp{1'700'000'000'000'000'000ull, 10};
    entry.title = "A";
    index_insert(index, vault / "a.md", std::move(entry));
    const std::string root_text = vault.string();
    testing_app::write_file(file, encode_index_snapshot({root_text, encode_index_entries(index), {}, std::nullopt}, {}).bytes);
    const stdfs::path twin = stdfs::path(file).replace_extension();
    testing_app::write_file(twin, "left over");

    const std::string bytes = read_index_bytes(file);
    EXPECT_FALSE(stdfs::exists(twin));
    EXPECT_EQ(index_from_bytes(bytes, root_text, vault).entries.size(), 1u);
    // Copied from another vault, or the vault moved: never trusted.
    EXPECT_TRUE(index_from_bytes(bytes, (homes.root / "Moved").string(), homes.root / "Moved").entries.empty());
    EXPECT_TRUE(index_from_bytes(bytes.substr(0, bytes.size() / 2), root_text, vault).entries.empty());
    EXPECT_TRUE(read_index_bytes(file.parent_path() / "0000000000000000.tdx").empty());
}

TEST(IndexLocation, AWriterThatNeverSettlesGivesNoBytesRatherThanAHang) {
    testing_app::TempHomes homes;
    const stdfs::path file = index_file_path(homes.root / "Notes").value();
    stdfs::create_directories(file.parent_path());
    testing_app::write_file(file, "bytes");
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    queue_state_write(homes.root / "stuck", false, [released]() -> Result<void> {
        released.wait();
        return {};
    });
    EXPECT_TRUE(read_index_bytes(file).empty());
    release.set_value();
    EXPECT_TRUE(wait_for_state_writes());
    EXPECT_EQ(read_index_bytes(file), "bytes");
}

}  // namespace
}  // namespace tavrik
