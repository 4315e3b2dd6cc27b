// Both ways against the live yjs peer: updates made by one side apply on the other with the
// same text, and versions and snapshots are byte-equal when both saw the same updates.

#include <gtest/gtest.h>

#include "crdt/cursor.h"
#include "crdt/page_doc.h"
#include "crdt/tests/yjs_peer.h"

namespace tavrik::crdt {
namespace {

using testing::Bytes;
using testing::YjsPeer;

struct TextCase {
    const char* name;
    std::string first;
    std::string second;  // the first, edited
};

const std::vector<TextCase>& interop_texts() {
    static const std::vector<TextCase> cases = {
        {"ascii", "The quick brown fox", "The slow brown fox jumps"},
        {"cjk", "日本語のテキスト", "日本の長いテキスト"},
        {"emoji", "a😀b😀c", "a😀😀c🎉"},
        {"combining marks", "e\u0301te\u0301", "e\u0301tait e\u0301"},
        {"crlf", "one\r\ntwo\r\n", "one\r\nthree\r\ntwo"},
        {"empty", "", "x"},
    };
    return cases;
}

TEST(YjsInterop, OurUpdatesApplyInYjs) {
    YjsPeer peer;
    TAVRIK_START_YJS_PEER(peer);
    int doc = 0;
    for (const TextCase& c : interop_texts()) {
        SCOPED_TRACE(c.name);
        ++doc;
        peer.new_doc(doc, 1000 + doc);
        PageDoc ours = new_page_doc();
        replace_page_text(ours, c.first);
        ASSERT_TRUE(peer.apply(doc, export_since(ours, {})));
        EXPECT_EQ(peer.text(doc), c.first);
        const Bytes seen = peer.version(doc);
        EXPECT_EQ(seen, page_version(ours));
        ASSERT_TRUE(replace_page_text(ours, c.second));
        ASSERT_TRUE(peer.apply(doc, export_since(ours, seen)));
        EXPECT_EQ(peer.text(doc), c.second);
        EXPECT_EQ(peer.version(doc), page_version(ours));
        EXPECT_EQ(peer.export_since(doc), page_snapshot(ours));
    }
}

TEST(YjsInterop, TheirUpdatesApplyHere) {
    YjsPeer peer;
    TAVRIK_START_YJS_PEER(peer);
    int doc = 100;
    for (const TextCase& c : interop_texts()) {
        SCOPED_TRACE(c.name);
        ++doc;
        peer.new_doc(doc, 2000 + doc);
        PageDoc ours = new_page_doc();
        if (!c.first.empty()) {
            ASSERT_TRUE(import_update(ours, peer.insert(doc, 0, c.first)).ok());
        }
        EXPECT_EQ(page_text(ours), c.first);
        // An edit in the middle: delete two units, insert the second text's tail.
        const std::size_t units = peer.length(doc);
        if (units > 2) {
            ASSERT_TRUE(import_update(ours, peer.erase(doc, 1, 2)).ok());
        }
        ASSERT_TRUE(import_update(ours, peer.insert(doc, units > 2 ? 1 : 0, c.second)).ok());
        EXPECT_EQ(page_text(ours), peer.text(doc));
        EXPECT_EQ(page_version(ours), peer.version(doc));
        EXPECT_EQ(page_snapshot(ours), peer.export_since(doc));
        EXPECT_EQ(export_since(ours, peer.version(doc)), peer.export_since(doc, peer.version(doc)));
    }
}

// Both sides edit the same start concurrently, then exchange: one text, equal snapshots.
TEST(YjsInterop, ConcurrentEditsMeet) {
    YjsPeer peer;
    TAVRIK_START_YJS_PEER(peer);
    int doc = 200;
    for (const TextCase& c : interop_texts()) {
        SCOPED_TRACE(c.name);
        ++doc;
        peer.new_doc(doc, 3000 + doc);
        PageDoc ours = new_page_doc();
        replace_page_text(ours, c.first);
        ASSERT_TRUE(peer.apply(doc, page_snapshot(ours)));
        const Bytes base = page_version(ours);
        replace_page_text(ours, c.second);
        const Bytes theirs = peer.insert(doc, 0, "<yjs>");
        ASSERT_TRUE(peer.apply(doc, export_since(ours, base)));
        ASSERT_TRUE(import_update(ours, theirs).ok());
        EXPECT_EQ(page_text(ours), peer.text(doc));
        EXPECT_EQ(page_snapshot(ours), peer.export_since(doc));
    }
}

// yjs cuts a surrogate pair when an edit lands inside it: both halves become U+FFFD, here
// as there.
TEST(YjsInterop, SplitSurrogatePairsTurnIntoReplacementCharacters) {
    YjsPeer peer;
    TAVRIK_START_YJS_PEER(peer);
    struct Case {
        const char* name;
        bool insert;  // else delete one unit
        std::size_t unit;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"insert inside", true, 2, "a\uFFFDx\uFFFDb"},
        {"delete the low half", false, 2, "a\uFFFDb"},
        {"delete the high half", false, 1, "a\uFFFDb"},
    };
    int doc = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++doc;
        peer.new_doc(doc, 4000 + doc);
        PageDoc ours = new_page_doc();
        replace_page_text(ours, "a😀b");
        ASSERT_TRUE(peer.apply(doc, page_snapshot(ours)));
        const Bytes edit = c.insert ? peer.insert(doc, c.unit, "x") : peer.erase(doc, c.unit, 1);
        ASSERT_TRUE(import_update(ours, edit).ok());
        EXPECT_EQ(page_text(ours), c.text);
        EXPECT_EQ(peer.text(doc), c.text);
        EXPECT_EQ(page_snapshot(ours), peer.export_since(doc));
    }
}

}  // namespace
}  // namespace tavrik::crdt
