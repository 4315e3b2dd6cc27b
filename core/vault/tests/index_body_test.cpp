#include "core/vault/index_body.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "core/vault/tests/index_rows_check.h"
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

// A note as written into a hand-made body; raw_path may hold bytes that are not UTF-8.
struct Written {
    std::string raw_path;
    NoteEntry entry;
    bool bad_tag_position = false;
};

// The entries body in the saver's layout, texts interned in its table as the saver does.
DecodedIndex decoded_body(const std::vector<Written>& notes, std::string& storage) {
    StringTable table;
    std::string entries;
    encode_varint(entries, notes.size());
    for (const Written& w : notes) {
        const NoteEntry& e = w.entry;
        encode_prefixed(entries, w.raw_path);
        encode_varint(entries, e.stamp->modified_ns);
        encode_varint(entries, e.stamp->size);
        encode_varint(entries, (e.color ? 1u : 0u) | (e.icon ? 2u : 0u) | (e.title ? 4u : 0u) |
                                   (e.has_waypoint ? 8u : 0u) | (e.front_matter ? 16u : 0u));
        encode_varint(entries, e.tags.size());
        for (const std::string& tag : e.tags) encode_varint(entries, intern_string(table, tag));
        if (w.bad_tag_position) {
            // Replaces the last tag's number with one past every text the table will hold.
            entries.back() = static_cast<char>(100);
        }
        encode_varint(entries, e.links.size());
        for (const std::string& link : e.links) encode_prefixed(entries, link);
        if (e.color) encode_varint(entries, intern_string(table, *e.color));
        if (e.icon) encode_varint(entries, intern_string(table, *e.icon));
        if (e.title) encode_prefixed(entries, *e.title);
        if (e.front_matter) encode_prefixed(entries, *e.front_matter);
    }
    storage.clear();
    encode_varint(storage, table.texts.size());
    for (const std::string& text : table.texts) encode_prefixed(storage, text);
    storage += entries;
    DecodedIndex decoded;
    decoded.records.push_back(IndexRecord{false, 0, kIndexEntriesRecord, kIndexEntriesVersion, 0, storage.size()});
    decoded.blob = storage;
    return decoded;
}

// Enough notes for the body to be read in several pieces on several threads, with every kind
// of field, tags written in two cases and nested, and paths that come again.
std::vector<Written> many_notes(bool with_repeats) {
    const std::vector<std::string> pool{"idea", "Idea", "project/alpha", "project", "todo", "émoji-✓"};
    std::vector<Written> notes;
    for (int i = 0; i < 7000; ++i) {
        NoteEntry e;
        e.stamp = FileStamp{static_cast<std::uint64_t>(1000 + i), static_cast<std::uint64_t>(i % 97)};
        for (int t = 0; t < i % 4; ++t) e.tags.push_back(pool[(i + t * 2) % pool.size()]);
        if (i % 3 == 0) e.links = {"a" + std::to_string(i % 50), "b/c"};
        if (i % 5 == 0) e.title = "Title " + std::to_string(i);
        if (i % 7 == 0) e.front_matter = "---\ncolor: red\n---\n";
        if (i % 7 == 0) e.color = i % 2 ? "red" : "blue";
        if (i % 11 == 0) e.icon = "star";
        e.has_waypoint = i % 13 == 0;
        notes.push_back({"/v/f" + std::to_string(i % 9) + "/n" + std::to_string(i) + ".md", std::move(e)});
    }
    if (with_repeats) {
        // The same paths again later, one written with a doubled separator, with other tags.
        for (int i : {3, 2500, 6999}) {
            Written again = notes[i];
            again.entry.tags = {"later", "Idea"};
            again.entry.links = {"Later " + std::to_string(i), "b/C.md"};
            again.entry.stamp->size += 1;
            notes.push_back(again);
        }
        Written doubled = notes[10];
        doubled.raw_path = "/v/f1//n10.md";
        doubled.entry.title = "Doubled";
        notes.insert(notes.begin() + 4200, doubled);
    }
    return notes;
}

// The index as the one-at-a-time path builds it from the first count notes.
VaultIndex inserted_in_order(const std::vector<Written>& notes, std::size_t count) {
    std::vector<std::pair<std::string, NoteEntry>> pairs;
    for (std::size_t i = 0; i < count; ++i) pairs.emplace_back(notes[i].raw_path, notes[i].entry);
    VaultIndex index;
    index_insert_all(index, std::move(pairs));
    index.dirty = false;
    return index;
}

// Everything a reader can see of the index, ids included.
std::string dump(const VaultIndex& index) {
    std::map<std::string, std::string> lines;
    for (const auto& [key, id] : index.paths) {
        const NoteEntry* e = find_entry(index, std::string_view(*key));
        std::string line = std::to_string(id) + " ";
        if (!e) {
            line += "no entry";
        } else {
            line += std::to_string(e->stamp->modified_ns) + "/" + std::to_string(e->stamp->size);
            for (const auto& t : e->tags) line += " #" + t;
            for (const auto& l : e->links) line += " [" + l + "]";
            line += " " + e->title.value_or("-") + " " + e->color.value_or("-") + " " + e->icon.value_or("-") + " " +
                    e->front_matter.value_or("-") + (e->has_waypoint ? " W" : "") +
                    (e->path == key ? "" : " path differs from key");
        }
        lines[*key] = line;
    }
    std::string out = "next " + std::to_string(index.next_id) + " entries " + std::to_string(index.entries.size()) + "\n";
    for (const auto& [path, line] : lines) out += path + " " + line + "\n";
    std::map<std::string, std::string> tags;
    for (const auto& [key, tag] : index.tags) {
        std::string line = tag.name + ":";
        for (NoteId id : tag.notes) line += " " + std::to_string(id);
        tags[key] = line;
    }
    for (const auto& [key, line] : tags) out += "tag " + key + " " + line + "\n";
    return out;
}

TEST(IndexBody, ManyEntriesLoadAsInsertedInOrder) {
    struct Case {
        const char* name;
        bool repeats;
        // Damage at this entry (0: none): a path that is not UTF-8, a tag past the table, or the
        // body cut inside the entry.
        std::size_t damaged_at;
        enum { kNone, kNotUtf8, kBadTag, kCut } damage;
    };
    const Case cases[] = {
        {"whole", false, 0, Case::kNone},
        {"whole with repeats", true, 0, Case::kNone},
        {"not UTF-8 in a later piece", false, 5000, Case::kNotUtf8},
        {"tag past the table in the first piece", true, 700, Case::kBadTag},
        {"cut in the last entry", false, 6999, Case::kCut},
        {"cut in a middle piece", true, 3001, Case::kCut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Written> notes = many_notes(c.repeats);
        std::size_t kept = notes.size();
        if (c.damage == Case::kNotUtf8) notes[c.damaged_at].raw_path = "/v/\xff.md";
        if (c.damage == Case::kBadTag) {
            notes[c.damaged_at].entry.tags = {"idea"};
            notes[c.damaged_at].bad_tag_position = true;
        }
        if (c.damage != Case::kNone) kept = c.damaged_at;
        std::string storage;
        DecodedIndex decoded = decoded_body(notes, storage);
        if (c.damage == Case::kCut) {
            std::string_view body = storage;
            std::size_t at = body.find(notes[c.damaged_at].raw_path);
            ASSERT_NE(at, std::string_view::npos);
            decoded.blob = body.substr(0, at + 5);
            decoded.records[0].length = decoded.blob.size();
        }
        VaultIndex loaded = load(decoded);
        VaultIndex expected = inserted_in_order(notes, kept);
        EXPECT_EQ(dump(loaded), dump(expected));
        EXPECT_EQ(inbound_disagreement(loaded), "");
        EXPECT_EQ(loaded.entries.size(), c.repeats && c.damage == Case::kNone ? 7000u : expected.entries.size());
    }
}

// The bulk insert into an index that holds notes already keeps their ids and replaces entries.
TEST(IndexBody, BulkInsertIntoAFilledIndexMatchesOneAtATime) {
    std::vector<Written> notes = many_notes(true);
    VaultIndex bulk;
    VaultIndex single;
    for (VaultIndex* index : {&bulk, &single}) {
        index_insert(*index, notes[5].raw_path, stamped("#old"));
        index_insert(*index, "/v/kept.md", stamped("#idea"));
    }
    std::vector<NoteEntry> entries;
    for (const Written& w : notes) {
        NoteEntry e = w.entry;
        e.path = std::make_shared<const std::string>(w.raw_path);
        entries.push_back(std::move(e));
    }
    index_insert_all(bulk, std::move(entries));
    for (const Written& w : notes) index_insert(single, w.raw_path, w.entry);
    EXPECT_EQ(dump(bulk), dump(single));
    EXPECT_EQ(rows_disagreement(bulk), "");
    EXPECT_EQ(rows_disagreement(single), "");
    EXPECT_EQ(inbound_disagreement(bulk), "");
    EXPECT_EQ(inbound_disagreement(single), "");
}

// Entries whose links were handed to a fill of the empty index's counts as they were made (a
// scan's workers do so) fill it as entries counted here do: counted once, also when a path
// comes twice and they go in one by one after all, and when they are too few for two threads.
TEST(IndexBody, EntriesCountedAsTheyWereMadeFillTheIndexAsInsertedInOrder) {
    for (const bool repeats : {false, true}) {
        for (const std::size_t count : {std::size_t{300}, std::size_t{7000}}) {
            SCOPED_TRACE(std::string(repeats ? "repeats, " : "") + std::to_string(count) + " entries");
            std::vector<Written> notes = many_notes(repeats);
            if (!repeats) notes.resize(count);
            std::vector<NoteEntry> entries;
            for (const Written& w : notes) {
                NoteEntry e = w.entry;
                e.path = std::make_shared<const std::string>(w.raw_path);
                entries.push_back(std::move(e));
            }
            VaultIndex filled;
            InboundLinksFill links(filled.inbound.changing());
            links.add(std::span<const NoteEntry>(entries).first(entries.size() / 2));
            links.add(std::span<const NoteEntry>(entries).subspan(entries.size() / 2));
            index_insert_all(filled, std::move(entries), nullptr, &links);
            filled.dirty = false;
            const VaultIndex expected = inserted_in_order(notes, notes.size());
            EXPECT_EQ(dump(filled), dump(expected));
            EXPECT_EQ(rows_disagreement(filled), "");
            EXPECT_EQ(inbound_disagreement(filled), "");
            EXPECT_EQ(filled.inbound.links().count("a3"), expected.inbound.links().count("a3"));
            EXPECT_GT(filled.inbound.links().count("c"), 0u);
        }
    }
}

// Runs stored from several threads in any order come out as the entries inserted in order:
// in place when the index was empty, else (a path twice, runs past the kept ones, notes there
// already) through the in-order insert.
TEST(IndexBody, RunsStoredInAnyOrderMatchTheInOrderInsert) {
    struct Case {
        const char* name;
        bool repeats;
        bool filled_before;
        std::size_t kept;  // 0: every note
    };
    const Case cases[] = {
        {"empty index", false, false, 0},
        {"a path twice", true, false, 0},
        {"runs past the kept ones", false, false, 4000},
        {"notes there already", true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Written> notes = many_notes(c.repeats);
        const std::size_t kept = c.kept ? c.kept : notes.size();
        VaultIndex filled;
        VaultIndex expected;
        if (c.filled_before) {
            for (VaultIndex* index : {&filled, &expected}) {
                index_insert(*index, notes[5].raw_path, stamped("#old"));
                index_insert(*index, "/v/kept.md", stamped("#idea"));
            }
            for (std::size_t i = 0; i < kept; ++i) index_insert(expected, notes[i].raw_path, notes[i].entry);
        } else {
            expected = inserted_in_order(notes, kept);
        }
        constexpr std::size_t kRun = 1500;
        std::vector<std::vector<NoteEntry>> runs;
        for (std::size_t first = 0; first < notes.size(); first += kRun) {
            std::vector<NoteEntry>& run = runs.emplace_back();
            for (std::size_t i = first; i < std::min(first + kRun, notes.size()); ++i) {
                run.push_back(notes[i].entry);
                run.back().path = std::make_shared<const std::string>(notes[i].raw_path);
            }
        }
        {
            RunFill fill(filled, notes.size());
            std::vector<std::thread> threads;
            for (std::size_t r = runs.size(); r-- > 0;)
                threads.emplace_back([&fill, &runs, r] { fill.store(r * kRun, std::move(runs[r])); });
            for (std::thread& thread : threads) thread.join();
            fill.finish(kept, nullptr);
        }
        filled.dirty = expected.dirty = false;
        EXPECT_EQ(dump(filled), dump(expected));
        EXPECT_EQ(rows_disagreement(filled), "");
        EXPECT_EQ(inbound_disagreement(filled), "");
    }
}

}  // namespace
}  // namespace tavrik
