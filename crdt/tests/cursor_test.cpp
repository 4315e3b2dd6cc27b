#include "crdt/cursor.h"

#include <gtest/gtest.h>

#include "crdt/lib0_codec.h"
#include "crdt/tests/yjs_peer.h"
#include "shared/utf8.h"

namespace tavrik::crdt {
namespace {

using testing::Bytes;
using testing::YjsPeer;

std::size_t utf16_length(std::string_view utf8) { return utf16_of(utf8).size(); }

// A document holding text, typed by one client.
PageDoc page_with(std::string_view text) {
    PageDoc page = new_page_doc();
    replace_page_text(page, text);
    return page;
}

TEST(Cursor, PlacesAndFollowsEdits) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t position;
        std::string edited;  // made from text by a second document
        std::optional<std::size_t> expected;
    };
    const std::vector<Case> cases = {
        {"start", "abc", 0, "abc", 0},
        {"middle", "abc", 1, "abc", 1},
        {"middle after an insert before it", "abc", 1, "XYabc", 3},
        {"middle after an insert after it", "abc", 1, "abYc", 1},
        {"end", "abc", 3, "abc", 3},
        {"past the end", "abc", 9, "abc", 3},
        {"end after an insert before it", "abc", 3, "XXabc", 5},
        {"end stays before text appended by someone else", "abc", 3, "abcdef", 3},
        {"emoji counted as one character", "😀a😀b", 3, "😀a😀b", 3},
        {"end after emoji", "😀😀", 2, "x😀😀", 3},
        {"combining marks are characters", "e\u0301x", 2, "e\u0301x", 2},
        {"its character deleted: where it was", "abcd", 2, "ad", 1},
        {"everything deleted", "abc", 1, "", 0},
        {"empty text: no cursor", "", 0, "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageDoc page = page_with(c.text);
        const Bytes cursor = make_cursor(page, CharIdx(c.position));
        EXPECT_EQ(cursor.empty(), c.text.empty());
        auto other = load_page_snapshot(page_snapshot(page));
        ASSERT_TRUE(other.ok());
        replace_page_text(*other, c.edited);
        ASSERT_TRUE(import_update(page, export_since(*other, page_version(page))).ok());
        ASSERT_EQ(page_text(page), c.edited);
        const auto at = resolve_cursor(page, cursor);
        EXPECT_EQ(at.has_value(), c.expected.has_value());
        if (at && c.expected) {
            EXPECT_EQ(at->value, *c.expected);
        }
    }
}

TEST(Cursor, BytesThatCantBePlacedResolveToNothing) {
    PageDoc page = page_with("hello");
    // tag 0 with an id, or tag 1 with a root's name; then assoc.
    auto cursor_bytes = [](std::uint64_t tag, std::uint64_t client, const char* name) {
        Lib0Writer w;
        w.var_uint(tag);
        if (tag == 0) {
            w.var_uint(client);
            w.var_uint(0);
        } else {
            w.var_string(name);
        }
        w.var_int(0);
        return w.take();
    };
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"empty", {}},
        {"unknown tag", {7, 1, 2}},
        {"cut off", {0, 0x85}},
        {"a client not seen here", cursor_bytes(0, 424242, "")},
        {"another root", cursor_bytes(1, 0, "notes")},
        {"a nested type", {2, 1, 0, 0}},
    };
    for (const auto& [name, bytes] : cases) EXPECT_FALSE(resolve_cursor(page, bytes).has_value()) << name;
    EXPECT_EQ(resolve_cursor(page, cursor_bytes(1, 0, "text")), CharIdx(5));
}

// A cursor made on either side resolves to the same place on the other, and ours are the
// bytes yjs makes for the same rule.
TEST(Cursor, AgreesWithYjs) {
    YjsPeer peer;
    TAVRIK_START_YJS_PEER(peer);
    const std::vector<std::string> texts = {"abc", "😀a😀", "日本語", "x"};
    int doc = 0;
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        ++doc;
        peer.new_doc(doc, 77 + doc);
        PageDoc page = page_with(text);
        ASSERT_TRUE(peer.apply(doc, page_snapshot(page)));
        const std::size_t n = utf8_char_count(text);
        for (std::size_t p = 0; p <= n + 1; ++p) {
            const std::size_t units = utf16_length(text.substr(0, utf8_byte_of_char(text, std::min(p, n))));
            const Bytes ours = make_cursor(page, CharIdx(p));
            const Bytes theirs = p < n ? peer.cursor(doc, units, 0) : peer.cursor(doc, units, -1);
            EXPECT_EQ(ours, theirs) << "position " << p;
            EXPECT_EQ(peer.resolve(doc, ours), units) << "position " << p;
            EXPECT_EQ(resolve_cursor(page, theirs), CharIdx(std::min(p, n))) << "position " << p;
        }
        // After an edit on the yjs side, both still agree.
        ASSERT_TRUE(import_update(page, peer.insert(doc, 1, "ZZ")).ok());
        for (std::size_t p = 0; p < n; ++p) {
            const Bytes ours = make_cursor(page, CharIdx(p));
            const auto there = peer.resolve(doc, ours);
            const auto here = resolve_cursor(page, ours);
            ASSERT_TRUE(there && here);
            const std::string now = page_text(page);
            EXPECT_EQ(*there, utf16_length(now.substr(0, utf8_byte_of_char(now, here->value))));
        }
    }
}

}  // namespace
}  // namespace tavrik::crdt
