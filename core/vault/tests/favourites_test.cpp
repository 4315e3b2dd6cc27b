#include "core/vault/favourites.h"

#include <gtest/gtest.h>

#include "fs/mem_fs.h"
#include "fs/state_db.h"

namespace tavrik {
namespace {

const std::filesystem::path kRoot = "/vault";

std::string tdv(std::initializer_list<std::string_view> parts) {
    std::string bytes{"tdv\x01", 4};
    for (auto p : parts) bytes += p;
    return bytes;
}

TEST(Favourites, SetAndAsk) {
    Favourites fav;
    EXPECT_TRUE(set_favourite(fav, kRoot, kRoot / "a.md", true));
    EXPECT_FALSE(set_favourite(fav, kRoot, kRoot / "a.md", true));
    EXPECT_TRUE(set_favourite(fav, kRoot, kRoot / "dir/b.md", true));
    EXPECT_FALSE(set_favourite(fav, kRoot, kRoot / "c.md", false));
    EXPECT_FALSE(set_favourite(fav, kRoot, "/elsewhere/x.md", true));
    EXPECT_FALSE(set_favourite(fav, kRoot, "/elsewhere/x.md", false));
    EXPECT_FALSE(set_favourite(fav, kRoot, kRoot, true));
    EXPECT_EQ(fav, (Favourites{"a.md", "dir/b.md"}));
    EXPECT_TRUE(is_favourite(fav, kRoot, kRoot / "dir/b.md"));
    EXPECT_FALSE(is_favourite(fav, kRoot, kRoot / "dir"));
    EXPECT_TRUE(set_favourite(fav, kRoot, kRoot / "a.md", false));
    EXPECT_EQ(fav, (Favourites{"dir/b.md"}));
}

TEST(Favourites, FollowRenamesAndDeletions) {
    Favourites fav{"a", "ab.md", "a/x.md", "z.md", "a/sub/y.md"};
    EXPECT_TRUE(rename_in_favourites(fav, kRoot, kRoot / "a", kRoot / "b"));
    EXPECT_EQ(fav, (Favourites{"b", "ab.md", "b/x.md", "z.md", "b/sub/y.md"}));
    EXPECT_FALSE(rename_in_favourites(fav, kRoot, kRoot / "z.md", "/outside/z.md"));
    EXPECT_FALSE(rename_in_favourites(fav, kRoot, kRoot / "none", kRoot / "other"));
    EXPECT_EQ(fav[3], "z.md");

    Favourites onto{"b.md", "x.md", "a.md"};
    EXPECT_TRUE(rename_in_favourites(onto, kRoot, kRoot / "a.md", kRoot / "b.md"));
    EXPECT_EQ(onto, (Favourites{"b.md", "x.md"}));
    EXPECT_TRUE(set_favourite(onto, kRoot, kRoot / "b.md", false));
    EXPECT_FALSE(is_favourite(onto, kRoot, kRoot / "b.md"));

    EXPECT_TRUE(forget_favourites_under(fav, "b"));
    EXPECT_EQ(fav, (Favourites{"ab.md", "z.md"}));
    EXPECT_FALSE(forget_favourites_under(fav, "a"));
}

TEST(Favourites, Move) {
    struct Case {
        std::size_t from, to;
        bool changed;
        Favourites result;
    };
    const Case cases[] = {
        {0, 2, true, {"q", "r", "p"}},
        {2, 0, true, {"r", "p", "q"}},
        {1, 3, false, {"p", "q", "r"}},
        {1, 1, false, {"p", "q", "r"}},
        {5, 0, false, {"p", "q", "r"}},
    };
    for (const auto& c : cases) {
        Favourites fav{"p", "q", "r"};
        EXPECT_EQ(move_favourite(fav, c.from, c.to), c.changed) << c.from << "->" << c.to;
        EXPECT_EQ(fav, c.result) << c.from << "->" << c.to;
    }
}

TEST(Favourites, Codec) {
    EXPECT_EQ(encode_favourites({}), std::string("tdv\x01\x00", 5));
    EXPECT_EQ(encode_favourites({"p", "dir/q.md"}), tdv({"\x02", "\x01p", "\x08" "dir/q.md"}));

    struct Case {
        const char* name;
        std::string bytes;
        Favourites list;
    };
    const Case cases[] = {
        {"round trip", encode_favourites({"a", "\xC3\xA9/b.md"}), {"a", "\xC3\xA9/b.md"}},
        {"empty and repeated dropped", tdv({"\x04", "\x01p", std::string_view("\x00", 1), "\x01p", "\x01q"}), {"p", "q"}},
        {"count beyond the entries", tdv({"\x03", "\x01p", "\x01q"}), {"p", "q"}},
        {"entry cut short", tdv({"\x02", "\x01p", "\x05q"}), {"p"}},
        {"not UTF-8 stops", tdv({"\x03", "\x01p", "\x01\xFF", "\x01q"}), {"p"}},
        {"trailing bytes ignored", tdv({"\x01", "\x01p", "junk"}), {"p"}},
        {"count cut short", tdv({"\xC0"}), {}},
        {"magic only", tdv({}), {}},
        {"wrong version", std::string("tdv\x02\x01\x01p", 7), {}},
        {"foreign", "hello world", {}},
        {"nothing", "", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_favourites(c.bytes), c.list) << c.name;
}

TEST(Favourites, StoredInTheStateDatabase) {
    std::shared_ptr<Fs> fs = MemFs::empty();
    StateDb db;
    put_db_value(db, "favourites", encode_favourites({"x.md", "y/z.md"}));
    write_state_db(db, fs);
    StateDb back = read_state_db(*fs);
    auto stored = back.find("favourites");
    ASSERT_NE(stored, back.end());
    EXPECT_EQ(parse_favourites(stored->second), (Favourites{"x.md", "y/z.md"}));
}

}  // namespace
}  // namespace tavrik
