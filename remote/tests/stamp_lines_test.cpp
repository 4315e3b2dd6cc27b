// Stamps written on two or three computers at once: whatever order their updates meet in,
// every page ends with the same text, one front matter and one well-formed stamp line.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "crdt/page_doc.h"
#include "crdt/tests/yjs_peer.h"
#include "remote/stamp_lines.h"

namespace tavrik::remote {
namespace {

using Bytes = std::vector<std::uint8_t>;

const std::vector<std::string> kKeys = {"updated"};

// One computer's copy of the page.
struct Peer {
    crdt::PageDoc doc = crdt::new_page_doc();
};

// What `to` lacks of `from`, merged in the way a pull or the live socket merges it: the
// duplicate stamps are cut. Whether `to` changed.
bool merge(const Peer& from, Peer& to) {
    const Bytes update = crdt::export_since(from.doc, crdt::page_version(to.doc));
    const std::string before = crdt::page_text(to.doc);
    EXPECT_TRUE(crdt::import_update(to.doc, update).ok());
    drop_merged_stamps(to.doc, kKeys);
    return crdt::page_text(to.doc) != before;
}

// Every pair merges until none changes.
void settle(std::vector<Peer>& peers) {
    for (int round = 0; round < 10; ++round) {
        bool changed = false;
        for (std::size_t i = 0; i < peers.size(); ++i)
            for (std::size_t j = 0; j < peers.size(); ++j)
                if (i != j) changed = merge(peers[i], peers[j]) || changed;
        if (!changed) return;
    }
    ADD_FAILURE() << "the peers never settled";
}

std::vector<Peer> peers_from(const std::string& base, std::size_t n) {
    std::vector<Peer> peers(n);
    crdt::replace_page_text(peers[0].doc, base);
    for (std::size_t i = 1; i < n; ++i) EXPECT_TRUE(crdt::import_update(peers[i].doc, crdt::page_snapshot(peers[0].doc)).ok());
    return peers;
}

// The text as a save stamps it: the value set in the leading front matter, or a block made for
// it at the top.
std::string stamped(const std::string& text, const std::string& value) {
    const std::string line = "updated: " + value + "\n";
    if (!text.starts_with("---\n")) return "---\n" + line + "---\n" + text;
    const std::size_t close = text.find("\n---\n", 3) + 1;
    const std::size_t at = text.find("\nupdated: ");
    if (at == std::string::npos || at > close) return text.substr(0, close) + line + text.substr(close);
    const std::size_t end = text.find('\n', at + 1) + 1;
    return text.substr(0, at + 1) + line + text.substr(end);
}

void expect_one_stamp(const std::string& text) {
    static const std::regex stamp("updated: \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\+00:00");
    ASSERT_TRUE(text.starts_with("---\n")) << text;
    const std::size_t close = text.find("\n---\n", 3);
    ASSERT_NE(close, std::string::npos) << text;
    const std::string block = text.substr(4, close - 3);
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = text.find("updated:", at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, 1u) << text;
    const std::size_t at = block.find("updated: ");
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_TRUE(std::regex_match(block.substr(at, block.find('\n', at) - at), stamp)) << text;
    EXPECT_FALSE(text.substr(close + 5).starts_with("---")) << "a second front matter: " << text;
}

struct Base {
    const char* name;
    std::string text;
};

const std::vector<Base>& bases() {
    static const std::vector<Base> cases = {
        {"stamped before", "---\ncreated: 2026-12-29T14:00:00+00:00\nupdated: 2026-12-29T14:39:14+00:00\ntags: [a]\n---\n# Plan\nBody.\n"},
        {"stamp last in its block", "---\nupdated: 2026-12-29T14:39:14+00:00\n---\nBody."},
        {"front matter without a stamp", "---\ncreated: 2026-12-29T14:00:00+00:00\n---\nBody."},
        {"no front matter", "# Plan\nBody."},
    };
    return cases;
}

struct Values {
    const char* name;
    std::vector<std::string> values;  // one per computer
};

const std::vector<Values>& value_sets() {
    static const std::vector<Values> cases = {
        {"same second", {"2026-12-29T14:39:15+00:00", "2026-12-29T14:39:15+00:00"}},
        {"seconds apart", {"2026-12-29T14:39:15+00:00", "2026-12-29T14:39:16+00:00"}},
        {"one digit each way", {"2026-12-29T14:39:19+00:00", "2026-12-29T15:40:14+00:00"}},
        {"three computers", {"2026-12-29T14:39:15+00:00", "2026-12-29T14:39:15+00:00", "2026-12-29T14:39:17+00:00"}},
    };
    return cases;
}

TEST(StampLines, ConcurrentStampsMergeIntoOneLineInEveryOrder) {
    for (const Base& base : bases()) {
        for (const Values& v : value_sets()) {
            // The order the copies first meet in: each one's stamp reaches the others one by one
            // (cutting as it goes), first to last or last to first, or everyone gets everything
            // before any cut comes back.
            for (const char* order : {"in turn", "in turn from the last", "all at once"}) {
                SCOPED_TRACE(std::string(base.name) + ", " + v.name + ", " + order);
                const bool all_at_once = std::string_view(order) == "all at once";
                std::vector<Peer> peers = peers_from(base.text, v.values.size());
                for (std::size_t i = 0; i < peers.size(); ++i) {
                    // Each also typed in the body since the last save.
                    const std::string typed = crdt::page_text(peers[i].doc) + " Typed " + std::to_string(i) + ".";
                    EXPECT_TRUE(write_page_text(peers[i].doc, stamped(typed, v.values[i]), kKeys));
                }
                if (all_at_once) {
                    std::vector<Bytes> stamps;
                    for (const Peer& p : peers) stamps.push_back(crdt::export_since(p.doc, {}));
                    for (Peer& p : peers) {
                        for (const Bytes& u : stamps) ASSERT_TRUE(crdt::import_update(p.doc, u).ok());
                        drop_merged_stamps(p.doc, kKeys);
                    }
                }
                if (std::string_view(order) == "in turn from the last") std::reverse(peers.begin(), peers.end());
                settle(peers);
                const std::string text = crdt::page_text(peers[0].doc);
                for (const Peer& p : peers) EXPECT_EQ(crdt::page_text(p.doc), text);
                expect_one_stamp(text);
                for (std::size_t i = 0; i < peers.size(); ++i)
                    EXPECT_NE(text.find(" Typed " + std::to_string(i) + "."), std::string::npos) << text;
            }
        }
    }
}

TEST(StampLines, AStampIsWrittenWholeAndOnlyStampKeysAreCut) {
    // Without stamp keys the page is written by a character difference, as for other vaults.
    Peer plain;
    crdt::replace_page_text(plain.doc, "---\nupdated: 1\n---\n");
    EXPECT_TRUE(write_page_text(plain.doc, "---\nupdated: 2\n---\n", {}));
    EXPECT_FALSE(write_page_text(plain.doc, "---\nupdated: 2\n---\n", kKeys));
    EXPECT_FALSE(drop_merged_stamps(plain.doc, {}));

    // A property someone else set twice, a stamp-looking line in the body, and an open block
    // are left alone: only stamps in the leading front matter are the vault's to cut.
    for (const std::string& text : {std::string("---\nstatus: a\nstatus: b\nupdated: 1\n---\nupdated: 2\n"),
                                   std::string("---\nupdated: 1\nupdated: 2\n"),
                                   std::string("Text\n---\nupdated: 1\nupdated: 2\n---\n")}) {
        SCOPED_TRACE(text);
        Peer p;
        crdt::replace_page_text(p.doc, text);
        EXPECT_FALSE(drop_merged_stamps(p.doc, kKeys));
        EXPECT_EQ(crdt::page_text(p.doc), text);
    }
    Peer dup;
    crdt::replace_page_text(dup.doc, "---\nupdated: 1\r\ntags: x\r\nupdated: 2\r\n---\r\n---\nupdated: 3\n---\nBody");
    EXPECT_TRUE(drop_merged_stamps(dup.doc, kKeys));
    EXPECT_EQ(crdt::page_text(dup.doc), "---\nupdated: 1\r\ntags: x\r\n---\r\nBody");
}

// A yjs peer that only relays (as a server does) takes our stamps and our cut and reads the
// same one line.
TEST(StampLines, AYjsPeerReadsTheMergedStamp) {
    crdt::testing::YjsPeer yjs;
    TAVRIK_START_YJS_PEER(yjs);
    yjs.new_doc(1, 4242);
    std::vector<Peer> peers = peers_from(bases()[0].text, 2);
    ASSERT_TRUE(yjs.apply(1, crdt::page_snapshot(peers[0].doc)));
    for (std::size_t i = 0; i < 2; ++i)
        ASSERT_TRUE(write_page_text(peers[i].doc, stamped(crdt::page_text(peers[i].doc), "2026-12-29T14:39:15+00:00"), kKeys));
    for (const Peer& p : peers) ASSERT_TRUE(yjs.apply(1, crdt::export_since(p.doc, {})));
    const std::string relayed = yjs.text(1);
    EXPECT_EQ(relayed.find("14:39:155"), std::string::npos) << relayed;
    // The relay's copy holds both whole lines until one of ours cuts the second.
    EXPECT_TRUE(crdt::import_update(peers[0].doc, yjs.export_since(1)).ok());
    EXPECT_TRUE(drop_merged_stamps(peers[0].doc, kKeys));
    ASSERT_TRUE(yjs.apply(1, crdt::export_since(peers[0].doc, yjs.version(1))));
    EXPECT_EQ(yjs.text(1), crdt::page_text(peers[0].doc));
    expect_one_stamp(yjs.text(1));
}

// The stamp a save in a remote vault writes: in the leading front matter; with none, a block
// made at the top, unless the stamp is lower down (someone typed above the block).
std::string saved_as_the_app_does(const std::string& text, const std::string& value) {
    if (!text.starts_with("---\n") && text.find("\nupdated:") != std::string::npos) return text;
    return stamped(text, value);
}

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++n;
    return n;
}

// Saves here and typing elsewhere that cross, in the orders a person meets them: a yjs editor
// typing above the opening marker while this computer saves its stamp, two computers typing at
// the very top of a note without front matter and saving before either has the other's
// typing, and one copy with a front matter meeting one without. Every round, every copy (the
// yjs one too) ends with the same text: one front matter, one stamp line, everyone's typing.
TEST(StampLines, OneFrontMatterWhateverTheMerge) {
    crdt::testing::YjsPeer yjs;
    TAVRIK_START_YJS_PEER(yjs);
    struct Case {
        const char* name;
        std::string base;
        std::string yjs_types;  // at the very top, each round
        bool both_save;         // the second copy here saves too (else it only relays)
        bool second_types_top;  // the second copy here types at the top before it saves
    };
    const Case cases[] = {
        {"the peer types above the block", "---\nupdated: 2026-12-29T14:00:00+00:00\n---\nBody.\n", "Bob. ", false, false},
        {"the peer types a line above the block", "---\nupdated: 2026-12-29T14:00:00+00:00\ntags: [a]\n---\nBody.\n", "Bob\n",
         false, false},
        {"both type at the top of a note without one", "# Plan\nBody.\n", "", true, true},
        {"both type a line at the top of a note without one", "Body.\n", "", true, true},
        {"one with and one without", "# Plan\nBody.\n", "", true, false},
        {"all three at the top", "Body.\n", "Carl\n", true, true},
    };
    int doc = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++doc;
        yjs.new_doc(doc, 9000 + doc);
        std::vector<Peer> peers = peers_from(c.base, 2);
        ASSERT_TRUE(yjs.apply(doc, crdt::page_snapshot(peers[0].doc)));
        for (int round = 1; round <= 5; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            const std::string value = "2026-12-29T14:39:1" + std::to_string(round) + "+00:00";
            // What each copy does before it has any of the others' changes.
            if (!c.yjs_types.empty()) (void)yjs.insert(doc, 0, c.yjs_types);
            const std::string typed0 = (c.both_save && round % 2 ? "A\n" : "") + crdt::page_text(peers[0].doc) + " a.";
            ASSERT_TRUE(write_page_text(peers[0].doc, saved_as_the_app_does(typed0, value), kKeys));
            if (c.both_save) {
                const std::string typed1 = (c.second_types_top ? "B" : "") + crdt::page_text(peers[1].doc);
                (void)write_page_text(peers[1].doc, saved_as_the_app_does(typed1, value), kKeys);
            }
            // All meet through the relay: ours take the others' changes and cut, the yjs copy
            // takes ours and our cuts.
            for (int pass = 0; pass < 3; ++pass) {
                for (Peer& p : peers) {
                    ASSERT_TRUE(yjs.apply(doc, crdt::export_since(p.doc, yjs.version(doc))));
                    ASSERT_TRUE(crdt::import_update(p.doc, yjs.export_since(doc, crdt::page_version(p.doc))).ok());
                    drop_merged_stamps(p.doc, kKeys);
                    ASSERT_TRUE(yjs.apply(doc, crdt::export_since(p.doc, yjs.version(doc))));
                }
            }
            const std::string text = yjs.text(doc);
            for (const Peer& p : peers) ASSERT_EQ(crdt::page_text(p.doc), text);
            EXPECT_EQ(count_of(text, "updated:"), 1u) << text;
            EXPECT_LE(count_of(text, "---\n"), 2u) << "a second front matter: " << text;
            EXPECT_EQ(count_of(text, " a."), static_cast<std::size_t>(round)) << text;
            if (c.second_types_top) {
                EXPECT_NE(text.find('B'), std::string::npos) << text;
            }
            if (!c.yjs_types.empty()) {
                EXPECT_EQ(count_of(text, c.yjs_types), static_cast<std::size_t>(round)) << text;
            }
        }
    }
}

}  // namespace
}  // namespace tavrik::remote
