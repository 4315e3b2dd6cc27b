#include "core/vault/index_body.h"

#include <gtest/gtest.h>

#include <map>

#include "fs/prefix_varint.h"

namespace tavrik {
namespace {

using Texts = std::vector<std::string>;

NoteEntry stamped(std::string_view text, std::uint64_t modified = 1, std::uint64_t size = 2) {
    NoteEntry e = build_note_entry(text);
    e.stamp = FileStamp{modified, size};
    return e;
}

// The index file as the saver writes it, decoded again.
struct Saved {
    std::string file;
    DecodedIndex decoded;
};

Saved save(const VaultIndex& index, std::uint64_t version = kIndexEntriesVersion) {
    IndexEntriesBody body = encode_index_entries(index);
    IndexInput input;
    input.root = "/v";
    input.sections.push_back(IndexSection{body.bytes, body.strings, kIndexEntriesRecord, version, false});
    Saved saved;
    saved.file = encode_index(input).bytes;
    saved.decoded = *decode_index(saved.file, "/v");
    return saved;
}

VaultIndex load(const DecodedIndex& decoded) {
    VaultIndex index;
    index_insert(index, "/v/stale.md", stamped("stale"));
    index.dirty = true;
    load_index_entries(index, decoded);
    EXPECT_FALSE(index.dirty);
    return index;
}

std::map<std::string, std::string> contents(const VaultIndex& index) {
    std::map<std::string, std::string> out;
    for (const auto& [id, e] : index.entries) {
        std::string text = std::to_string(e.stamp->modified_ns) + "/" + std::to_string(e.stamp->size);
        for (const auto& t : e.tags) text += " #" + t;
        for (const auto& l : e.links) text += " [" + l + "]";
        text += " " + e.title.value_or("-") + " " + e.color.value_or("-") + " " + e.icon.value_or("-") + " " +
                e.front_matter.value_or("-") + (e.has_waypoint ? " W" : "");
        out[*e.path] = text;
    }
    return out;
}

TEST(IndexBody, RoundTrip) {
    VaultIndex index;
    index_insert(index, "/v/a.md", stamped("---\ntitle: A\ncolor: red\nicon: star\n---\n#red #idea [[b]] [[c]]", 5, 60));
    index_insert(index, "/v/b.md", stamped("#idea\n%% Waypoint %%"));
    index_insert(index, "/v/plain.md", stamped(""));
    VaultIndex loaded = load(save(index).decoded);
    EXPECT_EQ(contents(loaded), contents(index));
    EXPECT_EQ(loaded.tags.size(), 2u);
    EXPECT_EQ(loaded.tags.at("idea").notes.size(), 2u);
    EXPECT_FALSE(loaded.entries.begin()->second.edited);
}

TEST(IndexBody, OnlyStampedUneditedEntriesAreWritten) {
    VaultIndex index;
    index_insert(index, "/v/nostamp.md", build_note_entry("x"));
    EXPECT_EQ(encode_index_entries(index).bytes, std::string(1, '\0'));  // a count of 0

    index_insert(index, "/v/ok.md", stamped("x"));
    index_insert(index, "/v/edited.md", stamped("x"));
    set_note_looks(index, "/v/edited.md", "blue", std::nullopt, std::nullopt);
    VaultIndex loaded = load(save(index).decoded);
    EXPECT_EQ(loaded.entries.size(), 1u);
    EXPECT_NE(find_entry(loaded, std::filesystem::path("/v/ok.md")), nullptr);
}

TEST(IndexBody, EntryLayout) {
    VaultIndex index;
    index_insert(index, "/v/e.md", stamped("", 7, 9));
    std::string expected;
    encode_varint(expected, 1);
    encode_prefixed(expected, "/v/e.md");
    for (std::uint64_t n : {7, 9, 0, 0, 0}) encode_varint(expected, n);  // stamp, flags, no tags, no links
    EXPECT_EQ(encode_index_entries(index).bytes, expected);
}

TEST(IndexBody, TableHoldsRepeatedTextsOnce) {
    VaultIndex index;
    index_insert(index, "/v/a.md", stamped("---\ncolor: red\n---\n#red #idea"));
    index_insert(index, "/v/b.md", stamped("#idea"));
    IndexEntriesBody body = encode_index_entries(index);
    Texts texts = body.strings.texts;
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (Texts{"idea", "red"}));
}

TEST(IndexBody, DamagedBodiesLoadWhatCameBefore) {
    VaultIndex index;
    for (int i = 0; i < 3; ++i) {
        index_insert(index, "/v/n" + std::to_string(i) + ".md", stamped("#t" + std::to_string(i) + " #all"));
    }
    Saved saved = save(index);

    // Another version loads nothing.
    EXPECT_TRUE(load(save(index, 2).decoded).entries.empty());
    // No record 1 loads nothing.
    DecodedIndex none = saved.decoded;
    none.records.clear();
    EXPECT_TRUE(load(none).entries.empty());
    // A record pointing past the blob area loads nothing.
    DecodedIndex past = saved.decoded;
    past.records[0].length += 1;
    EXPECT_TRUE(load(past).entries.empty());

    // Cut in the middle of the third entry: the first two stay, and the tags are exactly theirs.
    std::string_view body = saved.decoded.blob.substr(saved.decoded.records[0].offset, saved.decoded.records[0].length);
    std::size_t cut = body.rfind("/v/");
    DecodedIndex shortened = saved.decoded;
    shortened.records[0].length = cut + 4;
    VaultIndex two = load(shortened);
    EXPECT_EQ(two.entries.size(), 2u);
    EXPECT_EQ(two.tags.at("all").notes.size(), 2u);
    EXPECT_EQ(two.tags.size(), 3u);
    for (const auto& [key, tag] : two.tags) {
        for (NoteId id : tag.notes) EXPECT_TRUE(two.entries.count(id)) << key;
    }
}

TEST(IndexBody, TablePositionPastTheTableStops) {
    std::string body;
    encode_varint(body, 1);  // table: one text
    encode_prefixed(body, "tag");
    encode_varint(body, 2);  // two entries
    auto entry = [&](std::uint64_t position) {
        encode_prefixed(body, "/v/n" + std::to_string(position) + ".md");
        for (std::uint64_t n : {1, 1, 0, 1}) encode_varint(body, n);
        encode_varint(body, position);
        encode_varint(body, 0);
    };
    entry(0);
    entry(1);  // equal to the table's size
    DecodedIndex decoded;
    decoded.records.push_back(IndexRecord{false, 0, kIndexEntriesRecord, kIndexEntriesVersion, 0, body.size()});
    decoded.blob = body;
    VaultIndex index = load(decoded);
    EXPECT_EQ(index.entries.size(), 1u);
    EXPECT_EQ(note_tags(index, "/v/n0.md"), Texts{"tag"});

    // The same body kept outside the file loads the same way.
    decoded.records[0].kept_outside = true;
    decoded.blob = {};
    decoded.outside.push_back(OutsideBody{kIndexEntriesRecord, body});
    EXPECT_EQ(load(decoded).entries.size(), 1u);
}

}  // namespace
}  // namespace tavrik
