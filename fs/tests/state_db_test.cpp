#include "fs/state_db.h"

#include <gtest/gtest.h>

#include "fs/tests/fs_test_util.h"
#include <unistd.h>

#include <fstream>

#include "fs/disk_fs.h"
#include "fs/mem_fs.h"
#include "fs/prefix_varint.h"
#include "fs/state_writes.h"
#include "shared/hex.h"

namespace tavrik {
namespace {

std::string bytes(std::string_view hex) { auto b = hex_decode(hex).value(); return {b.begin(), b.end()}; }

TEST(PrefixVarint, WorkedValues) {
    struct Case {
        std::uint64_t value;
        const char* hex;
    };
    const Case cases[] = {
        {0, "00"},
        {127, "7f"},
        {128, "8080"},
        {300, "812c"},
        {16383, "bfff"},
        {16384, "c00040"},
        {65536, "c10000"},
        {(1ull << 21) - 1, "dfffff"},
        {1ull << 21, "e0000020"},
        {(1ull << 28) - 1, "efffffff"},
        {1ull << 28, "f000000010"},
        {(1ull << 35) - 1, "f7ffffffff"},
        {1ull << 35, "f80000000008"},
        {(1ull << 42) - 1, "fbffffffffff"},
        {1ull << 42, "fc000000000004"},
        {(1ull << 49) - 1, "fdffffffffffff"},
        {1ull << 49, "fe00000000000002"},
        {(1ull << 56) - 1, "feffffffffffffff"},
        {1ull << 56, "ff0000000000000001"},
        {~0ull, "ffffffffffffffffff"},
    };
    for (const auto& c : cases) {
        std::string out = "x";  // appends
        encode_varint(out, c.value);
        EXPECT_EQ(hex_encode(out.substr(1)), c.hex) << c.value;
        auto back = decode_varint(out, 1);
        ASSERT_TRUE(back) << c.value;
        EXPECT_EQ(back->value, c.value);
        EXPECT_EQ(back->end, out.size());
    }
}

TEST(PrefixVarint, LongFormsAndTruncation) {
    auto five = decode_varint(bytes("8005"), 0);
    ASSERT_TRUE(five);
    EXPECT_EQ(five->value, 5u);
    EXPECT_EQ(five->end, 2u);
    EXPECT_FALSE(decode_varint(bytes("c000"), 0));
    EXPECT_FALSE(decode_varint("", 0));
    EXPECT_FALSE(decode_varint(bytes("05"), 1));
    EXPECT_FALSE(decode_varint(bytes("ff00000000000000"), 0));
    EXPECT_FALSE(decode_prefixed(bytes("0361"), 0));
    EXPECT_EQ(decode_prefixed(bytes("026162"), 0)->bytes, "ab");
}

TEST(StateDb, Encoding) {
    EXPECT_EQ(hex_encode(encode_state_db({})), "7464620100");
    StateDb db;
    put_db_value(db, "b", "2");
    put_db_value(db, "ab", "1");
    put_db_value(db, "a", "0");
    // Name order: a prefix sorts first.
    EXPECT_EQ(encode_state_db(db), bytes("74646201") + bytes("03") + bytes("0161") + bytes("0130") +
                                       bytes("026162") + bytes("0131") + bytes("0162") + bytes("0132"));
    EXPECT_EQ(decode_state_db(encode_state_db(db)), db);

    put_db_value(db, "ab", "");
    put_db_value(db, "absent", "");
    EXPECT_EQ(db, (StateDb{{"a", "0"}, {"b", "2"}}));
}

TEST(StateDb, DamagedFilesKeepWhatDecoded) {
    const std::string magic = bytes("74646201");
    struct Case {
        const char* name;
        std::string file;
        StateDb expected;
    };
    const Case cases[] = {
        {"empty", "", {}},
        {"magic only", magic, {}},
        {"wrong format byte", bytes("7464620200"), {}},
        {"count cut short", magic + bytes("c0"), {}},
        {"three announced, one there", magic + bytes("03") + bytes("0161") + bytes("0131") + bytes("0162"),
         {{"a", "1"}}},
        {"same name twice", magic + bytes("02") + bytes("0161013101610132"), {{"a", "2"}}},
        {"empty name skipped", magic + bytes("03") + bytes("01610131") + bytes("000178") + bytes("01620132"),
         {{"a", "1"}, {"b", "2"}}},
        {"name not UTF-8", magic + bytes("02") + bytes("01610131") + bytes("01ff0132"), {{"a", "1"}}},
        {"trailing bytes", magic + bytes("01") + bytes("01610131") + "junk", {{"a", "1"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(decode_state_db(c.file), c.expected) << c.name;
}

TEST(StateDb, ReadAndWriteThroughFs) {
    std::shared_ptr<Fs> fs = MemFs::empty();
    EXPECT_TRUE(read_state_db(*fs).empty());
    StateDb db;
    put_db_value(db, "favourites", "tdv...");
    write_state_db(db, fs);  // no writer thread: runs at once
    EXPECT_EQ(fs->read(".tavrik/tavrik.tdb").value(), encode_state_db(db));
    EXPECT_EQ(read_state_db(*fs), db);
    ASSERT_TRUE(fs->write(".tavrik/tavrik.tdb", "garbage"));
    EXPECT_TRUE(read_state_db(*fs).empty());
}

TEST(StateDb, QueuedWritesReplaceWaitingOnes) {
    std::vector<std::pair<StateWriteJob, std::filesystem::path>> queue;
    int waits = 0;
    install_state_writer_hooks({
        [&](StateWriteJob job, std::filesystem::path key) {
            for (auto& [j, k] : queue)
                if (k == key) {
                    j = std::move(job);
                    return;
                }
            queue.emplace_back(std::move(job), std::move(key));
        },
        [&] {
            ++waits;
            for (auto& [job, key] : queue) EXPECT_TRUE(run_state_write_job(job));
            queue.clear();
        },
    });
    std::shared_ptr<Fs> fs = MemFs::empty();
    StateDb first{{"favourites", "1"}};
    StateDb second{{"favourites", "2"}};
    write_state_db(first, fs);
    write_state_db(second, fs);
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].second, std::filesystem::path("/in-memory/.tavrik/tavrik.tdb"));
    EXPECT_FALSE(fs->exists(".tavrik/tavrik.tdb"));
    EXPECT_EQ(read_state_db(*fs), second);  // waits for the queue first
    EXPECT_EQ(waits, 1);
    install_state_writer_hooks({});
}

// A vault from elsewhere may plant a link where a state file goes; the write job refuses it.
TEST(StateDb, WritesStayInsideTheVault) {
    std::filesystem::path base = testing_fs::make_temp_dir("tavrik-state-db");
    ASSERT_FALSE(base.empty());
    std::filesystem::create_directories(base / "vault/.tavrik");
    { std::ofstream(base / "victim") << "precious"; }
    std::filesystem::create_symlink(base / "victim", base / "vault/.tavrik/tavrik.tdb");
    std::shared_ptr<Fs> fs = std::make_shared<DiskFs>(base / "vault");
    write_state_db({{"favourites", "x"}}, fs);
    EXPECT_TRUE(run_state_write_job({".tavrik/undo.json", "x", fs}));
    std::ifstream in(base / "victim");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "precious");
    EXPECT_TRUE(std::filesystem::is_symlink(base / "vault/.tavrik/tavrik.tdb"));
    EXPECT_TRUE(std::filesystem::exists(base / "vault/.tavrik/undo.json"));
    std::filesystem::remove_all(base);
}

}  // namespace
}  // namespace tavrik
