#include "crdt/page_doc.h"

#include <gtest/gtest.h>

#include "crdt/update_codec.h"
#include "shared/utf8.h"

namespace tavrik::crdt {
namespace {

using Bytes = std::vector<std::uint8_t>;

// True for zero bytes and for an update with no structs and no deletions (yjs's empty update
// is the two bytes 00 00).
bool is_empty_update(std::span<const std::uint8_t> update) {
    if (update.empty()) return true;
    auto decoded = decode_update(update);
    if (!decoded) return false;
    for (const ClientRefs& c : decoded->clients) {
        if (!c.refs.empty()) return false;
    }
    return decoded->deletes.empty();
}

PageDoc page_with(std::string_view text, ClientId client) {
    PageDoc page;
    page.doc.client_id = client;
    replace_page_text(page, text);
    return page;
}

TEST(PageDoc, ReplaceTextEditsByDifference) {
    struct Case {
        const char* name;
        std::string before, after;
        bool changed;
    };
    const std::vector<Case> cases = {
        {"equal", "same", "same", false},
        {"empty to text", "", "abc", true},
        {"text to empty", "abc", "", true},
        {"middle", "hello world", "hello brave world", true},
        {"emoji replaced inside a run of emoji", "😀😀😀", "😀🎉😀", true},
        {"shared lead bytes of different characters", "é", "è", true},
        {"combining mark added", "e", "e\u0301", true},
        {"crlf split", "a\r\nb", "a\rX\nb", true},
        {"invalid UTF-8 is read lossily", "a", "a\xff", true},
        {"invalid UTF-8 between common ends", "abc", "a\xff\xfe" "bc", true},
        {"text appended", "ab", "abc", true},
        {"an ending cut off", "abc😀", "abc", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageDoc page = page_with(c.before, 7);
        const Bytes before = page_version(page);
        EXPECT_EQ(replace_page_text(page, c.after), c.changed);
        const std::string expected = lossy_utf8(c.after);
        EXPECT_EQ(page_text(page), expected);
        // The edit reloads.
        auto reloaded = load_page_snapshot(page_snapshot(page));
        ASSERT_TRUE(reloaded.ok());
        EXPECT_EQ(page_text(*reloaded), expected);
        EXPECT_EQ(page_snapshot(*reloaded), page_snapshot(page));
        if (!c.changed) {
            EXPECT_EQ(page_version(page), before);
        }
    }
}

TEST(PageDoc, KeepsTheCommonEndsOfAnEdit) {
    PageDoc page = page_with("The cat sat", 5);
    const Bytes version = page_version(page);
    ASSERT_TRUE(replace_page_text(page, "The cat mat"));
    auto update = decode_update(export_since(page, version));
    ASSERT_TRUE(update.ok());
    ASSERT_EQ(update->clients.size(), 1u);
    // One insert ("m"), and the deletion of "s" in the delete set.
    ASSERT_EQ(update->clients[0].refs.size(), 1u);
    EXPECT_EQ(update->clients[0].refs[0]->content.text, u"m");
    EXPECT_EQ(update->deletes.at(5), (std::vector<DeleteRange>{{8, 1}}));
}

TEST(PageDoc, ExportSince) {
    PageDoc page = page_with("abc", 3);
    const Bytes v1 = page_version(page);
    replace_page_text(page, "abcdef");
    const Bytes v2 = page_version(page);
    struct Case {
        const char* name;
        Bytes version;
        std::string text_after_import;  // into a document holding v1's text
    };
    const std::vector<Case> cases = {
        {"empty version: everything", {}, "abcdef"},
        {"the empty state vector", {0}, "abcdef"},
        {"an older version", v1, "abcdef"},
        {"the current version: nothing new", v2, "abc"},
        {"a damaged version counts as empty", {5, 1}, "abcdef"},
        {"trailing bytes: damaged", {1, 3, 3, 9}, "abcdef"},
        {"a version from the future", {1, 3, 100}, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes update = export_since(page, c.version);
        EXPECT_FALSE(update.empty());
        PageDoc base = page_with("abc", 3);
        ASSERT_TRUE(import_update(base, update).ok());
        EXPECT_EQ(page_text(base), c.text_after_import);
    }
    // An empty document still exports yjs's empty update.
    EXPECT_EQ(export_since(new_page_doc(), {}), (Bytes{0, 0}));
    EXPECT_EQ(page_version(new_page_doc()), (Bytes{0}));
}

TEST(PageDoc, Covers) {
    PageDoc page = page_with("abc", 3);
    const Bytes v = page_version(page);
    struct Case {
        const char* name;
        Bytes version;
        bool covered;
    };
    const std::vector<Case> cases = {
        {"its own version", v, true},
        {"a later version", {1, 3, 10}, true},
        {"with another client too", {2, 9, 1, 3, 3}, true},
        {"an older version", {1, 3, 2}, false},
        {"the client missing", {1, 4, 3}, false},
        {"empty", {}, false},
        {"damaged", {1, 3}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(covers(c.version, page), c.covered) << c.name;
    EXPECT_TRUE(covers({}, new_page_doc()));
    // A deletion doesn't move the version, so a version never vouches for one.
    replace_page_text(page, "ab");
    EXPECT_EQ(page_version(page), v);
    EXPECT_FALSE(covers(v, page));
}

TEST(PageDoc, EmptyUpdates) {
    EXPECT_TRUE(is_empty_update({}));
    EXPECT_TRUE(is_empty_update(Bytes{0, 0}));
    EXPECT_TRUE(is_empty_update(export_since(page_with("abc", 3), page_version(page_with("abc", 3)))));
    EXPECT_FALSE(is_empty_update(page_snapshot(page_with("abc", 3))));
    EXPECT_FALSE(is_empty_update(Bytes{0}));
    PageDoc page = page_with("abc", 3);
    EXPECT_TRUE(import_update(page, Bytes{}).ok());
    EXPECT_TRUE(import_update(page, Bytes{0, 0}).ok());
    EXPECT_EQ(page_text(page), "abc");
    EXPECT_TRUE(load_page_snapshot(Bytes{}).ok());
}

TEST(PageDoc, AnImportCarryingOurClientIdDrawsANewOne) {
    PageDoc a = page_with("abc", 42);
    PageDoc b;
    b.doc.client_id = 42;
    ASSERT_TRUE(import_update(b, page_snapshot(a)).ok());
    EXPECT_NE(b.doc.client_id, 42u);
    replace_page_text(b, "abcd");
    ASSERT_TRUE(import_update(a, export_since(b, page_version(a))).ok());
    EXPECT_EQ(page_text(a), "abcd");
}

}  // namespace
}  // namespace tavrik::crdt
