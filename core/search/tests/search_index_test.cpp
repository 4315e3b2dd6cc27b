#include "core/search/search_index.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <set>

#include <bit>
#include <fstream>
#include <functional>
#include <thread>

#include "core/search/picture_sizes.h"
#include "core/search/search_run.h"
#include "core/search/search_section.h"
#include "core/vault/vault_tree.h"
#include "fs/disk_fs.h"
#include "fs/mem_fs.h"
#include "fs/prefix_varint.h"

namespace tavrik {
namespace {

std::size_t set_bits(const TrigramFilter& f) {
    std::size_t n = 0;
    for (std::uint64_t w : f.words) n += static_cast<std::size_t>(std::popcount(w));
    return n;
}

bool might_contain(const std::vector<std::string>& terms, const SearchEntry& entry) {
    std::vector<std::uint32_t> order = make_trigram_probe(terms).hashes;
    return might_contain_terms(order, entry);
}

TEST(TrigramFilter, SizesAndBits) {
    const struct {
        std::size_t bytes;
        std::size_t words;
    } sizes[] = {{0, 4}, {100, 4}, {129, 8}, {200, 8}, {40000, 1024}, {1000000, 1024}};
    for (const auto& s : sizes) {
        EXPECT_EQ(compute_trigram_filter(std::string(s.bytes, 'q'), "").words.size(), s.words)
            << s.bytes;
    }
    const SearchEntry empty = build_search_entry("/v/Plan.md", "", std::nullopt, nullptr);
    EXPECT_EQ(empty.stem, "plan");
    EXPECT_EQ(empty.filter.words.size(), 4u);
    EXPECT_EQ(set_bits(empty.filter), set_bits(compute_trigram_filter("", "plan")));
    EXPECT_GT(set_bits(empty.filter), 0u);
    EXPECT_TRUE(might_contain({"pla", "lan"}, empty));
    EXPECT_FALSE(might_contain({"xyz"}, empty));
    // Runs never cross from the text into the stem; terms of two bytes never restrict.
    const SearchEntry e = build_search_entry("/v/ab.md", "Cat", std::nullopt, nullptr);
    EXPECT_TRUE(might_contain({"cat"}, e));
    EXPECT_FALSE(might_contain({"tab"}, e));
    EXPECT_TRUE(might_contain({"zz"}, e));
}

// The bits are those the kept filters of earlier sessions hold: each run of three bytes, ASCII
// letters folded, sets the bit its hash names, whatever the text's length, case or bytes.
TEST(TrigramFilter, BitsAreTheKeptFiltersBits) {
    const auto by_hand = [](std::string_view text, std::string_view stem) {
        std::vector<std::uint64_t> words(trigram_word_count(text.size()), 0);
        for (std::string_view run : {text, stem}) {
            for (std::size_t i = 0; i + 2 < run.size(); ++i) {
                const auto fold = [](char c) -> std::uint32_t {
                    const auto b = static_cast<std::uint8_t>(c);
                    return b >= 'A' && b <= 'Z' ? b + 32u : b;
                };
                const std::uint32_t h = (fold(run[i]) << 16 | fold(run[i + 1]) << 8 | fold(run[i + 2])) * 0x9e3779b1u;
                words[(h >> 14) & (words.size() - 1)] |= std::uint64_t{1} << ((h >> 8) & 63);
            }
        }
        return words;
    };
    std::string long_text;
    for (int i = 0; i < 3000; ++i) long_text += "Budget Ça VA \xF0\x9F\x99\x82 [[Note " + std::to_string(i) + "]]\n";
    // Every length around the eight bytes folded at once, and the bytes next to 'A' and 'Z'.
    std::string edges = "@AZ[`az{\xc1\xdaMixed CASE \x80\xff~";
    std::vector<std::string_view> texts = {"", "a", "ab", "abc", "ABCabc", "Zé\xff\x80Q", long_text};
    for (std::size_t n = 3; n <= edges.size(); ++n) texts.push_back(std::string_view(edges).substr(0, n));
    for (std::string_view text : texts) {
        EXPECT_EQ(compute_trigram_filter(text, "my plan").words, by_hand(text, "my plan")) << text.substr(0, 20);
        EXPECT_EQ(compute_trigram_filter(text, "").words, by_hand(text, "")) << text.substr(0, 20);
    }
}

TEST(SearchStem, Names) {
    EXPECT_EQ(search_stem("/v/My Plan.MD"), "my plan");
    EXPECT_EQ(search_stem("/v/.hidden"), ".hidden");
    EXPECT_EQ(search_stem("/v/a.b.md"), "a.b");
    EXPECT_EQ(search_stem("/v/Ärger.md"), "Ärger");
    EXPECT_EQ(search_stem("/v/.."), "");
}

TEST(PathKeys, ComponentRules) {
    EXPECT_EQ(path_key("/v//a/./b/"), "/v/a/b");
    EXPECT_TRUE(path_less("/v/a/z", "/v/ab"));
    EXPECT_TRUE(path_less("/v/a", "/v/a/b"));
    EXPECT_EQ(path_below("/v/a/b.md", "/v/"), "a/b.md");
    EXPECT_EQ(path_below("/v/a", "/v/a"), "");
    EXPECT_EQ(path_below("/vv/a", "/v"), std::nullopt);
    EXPECT_EQ(path_under("/v", "a/b.md"), "/v/a/b.md");
    EXPECT_EQ(path_under("/v/", "a.md"), "/v/a.md");
    EXPECT_EQ(path_under("", "a.md"), "a.md");
}

TEST(SearchIndex, RenamesMoveWholeComponentsOnly) {
    SearchIndex index;
    index.update_note("/v/a/x.md", "one", false);
    index.update_note("/v/a/c/y.md", "two", false);
    index.update_note("/v/ab/z.md", "three", false);
    // Names that continue "a" sort between "/v/a" and "/v/a/", or after them.
    for (const char* beside : {"/v/a-b/q.md", "/v/a.md", "/v/a0.md"}) index.update_note(beside, "near", false);
    index.store_cached_result(CachedResult{{"x"}, {}});
    EXPECT_EQ(index.rename_notes("/v/a/", "/v/b"), 2u);
    EXPECT_FALSE(index.cached_result());
    ASSERT_TRUE(index.find("/v/b/x.md"));
    EXPECT_EQ(index.find("/v/b/c/y.md")->text, "two");
    EXPECT_TRUE(index.find("/v/ab/z.md"));
    EXPECT_FALSE(index.find("/v/a/x.md"));
    for (const char* beside : {"/v/a-b/q.md", "/v/a.md", "/v/a0.md"}) EXPECT_TRUE(index.find(beside)) << beside;
    // A note alone, and a folder named loosely.
    EXPECT_EQ(index.rename_notes("/v/a.md", "/v/e.md"), 1u);
    EXPECT_TRUE(index.find("/v/e.md"));
    EXPECT_TRUE(index.find("/v/a-b/q.md"));
    EXPECT_EQ(index.rename_notes("/v//b/./c", "/v/d"), 1u);
    EXPECT_EQ(index.find("/v/d/y.md")->text, "two");
    // A renamed note gets the stem of its new name.
    EXPECT_EQ(index.rename_notes("/v/b/x.md", "/v/b/Renamed.md"), 1u);
    EXPECT_EQ(index.find("/v/b/Renamed.md")->stem, "renamed");
    EXPECT_TRUE(might_contain({"renamed"}, *index.find("/v/b/Renamed.md")));
    index.store_cached_result(CachedResult{{"x"}, {}});
    EXPECT_EQ(index.rename_notes("/v/none", "/v/other"), 0u);
    EXPECT_TRUE(index.cached_result());
}

class ScanFixture : public testing::Test {
protected:
    void SetUp() override {
        root = std::filesystem::path(testing::TempDir()) /
               ("search_scan_" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "Notes");
        fs = std::make_unique<DiskFs>(root);
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    void write(const std::string& rel, const std::string& text) {
        std::ofstream(root / rel) << text;
    }
    std::vector<std::filesystem::path> notes() {
        std::vector<const VaultTreeNode*> nodes;
        const VaultTree tree = read_vault_tree(*fs);
        collect_note_nodes(tree.nodes, nodes);
        std::vector<std::filesystem::path> out;
        for (const auto* n : nodes) out.push_back(n->path);
        return out;
    }
    std::filesystem::path root;
    std::unique_ptr<DiskFs> fs;
};

TEST_F(ScanFixture, ScansSkipUnchangedNotesAndKeepNewerLiveEntries) {
    write("Notes/a.md", "alpha");
    write("Notes/b.md", "beta");
    write("pic.png", "not a note");
    SearchIndex index;
    EXPECT_EQ(index.build(*fs, read_vault_tree(*fs)), 2u);
    EXPECT_EQ(index.entries().size(), 2u);
    const std::string a = (root / "Notes/a.md").native();
    ASSERT_TRUE(index.find(a)->time);

    // Nothing changed: nothing rebuilt.
    auto unchanged = scan_search_entries(*fs, notes(), index.take_scan_basis());
    EXPECT_TRUE(unchanged.entries.empty());
    EXPECT_EQ(index.apply_scan(std::move(unchanged)), 0u);
    EXPECT_EQ(index.entries().size(), 2u);

    // A save on the UI thread while a scan runs wins over the scan's older reading.
    write("Notes/a.md", "alpha changed on disk");
    auto basis = index.take_scan_basis();
    basis.times.set(path_key(a), std::nullopt);  // as if a's time had changed since
    auto result = scan_search_entries(*fs, notes(), std::move(basis));
    index.update_note(a, "typed in the editor", true);
    index.apply_scan(std::move(result));
    EXPECT_EQ(index.find(a)->text, "typed in the editor");

    // Taken in a few entries at a time, with the index changing between the parts: the
    // result is the whole scan's, but for the note saved meanwhile, which keeps its text, and
    // the note the scan no longer lists, which goes.
    write("Notes/c.md", "gamma");
    write("Notes/d.md", "delta");
    write("Notes/e.md", "epsilon");
    const std::string b = (root / "Notes/b.md").native();
    const std::string e = (root / "Notes/e.md").native();
    index.update_note((root / "gone.md").native(), "not on disk", false);
    ScanIntake intake{.result = scan_search_entries(*fs, notes(), index.take_scan_basis())};
    ASSERT_EQ(intake.result.entries.size(), 3u);  // c, d, e: a is as the editor last saved it
    ASSERT_FALSE(index.take_in_scan(intake, 1));
    index.update_note(e, "typed while it was taken in", true);
    int parts = 1;
    while (!index.take_in_scan(intake, 1)) ++parts;
    EXPECT_GE(parts, 5);
    EXPECT_EQ(intake.changed, 2u);
    EXPECT_EQ(index.find(a)->text, "typed in the editor");
    EXPECT_EQ(index.find(e)->text, "typed while it was taken in");
    EXPECT_EQ(index.find((root / "Notes/d.md").native())->text, "delta");
    EXPECT_FALSE(index.find((root / "gone.md").native()));
    EXPECT_TRUE(index.find(b));
    EXPECT_EQ(index.entries().size(), 5u);
    EXPECT_EQ(index.entry_times().size(), 5u);

    // A deleted note leaves with the next applied scan and is in no result.
    std::filesystem::remove(root / "Notes/b.md");
    index.apply_scan(scan_search_entries(*fs, notes(), index.take_scan_basis()));
    EXPECT_FALSE(index.find((root / "Notes/b.md").native()));
    EXPECT_TRUE(search_vault(index, root.native(), "beta", 10).empty());
}

// Read on several threads, a scan gives what one thread gives: the same entries in the notes'
// order, unchanged notes skipped, unreadable ones left out, every listed path once.
TEST_F(ScanFixture, ThreadedScansMatchTheOneThreadScan) {
    std::vector<std::filesystem::path> listed;
    for (int i = 0; i < 1100; ++i) {
        const std::string name = "Notes/n" + std::to_string((i * 7919) % 1100) + ".md";
        write(name, "note " + std::to_string(i) + (i % 3 == 0 ? " budget" : ""));
        listed.push_back(root / name);
    }
    listed.push_back(root / "Notes/missing.md");
    listed.push_back(listed[5]);
    SearchIndex known;
    known.update_note(listed[10].native(), "kept", true);  // unchanged since: not read again
    for (std::size_t processors : {1u, 3u, 8u}) {
        SearchScanResult one = scan_search_entries(*fs, listed, known.take_scan_basis(), 1);
        // Each part read is shown as it is, on its own thread, with its number: every entry read,
        // once, the parts in their numbers' order making the result's order.
        std::mutex seen_lock;
        std::map<std::size_t, std::vector<std::string>> seen;
        SearchScanResult many = scan_search_entries(*fs, listed, known.take_scan_basis(), processors,
                                                    [&](std::size_t p, std::span<const std::pair<std::string, SearchEntry>> part) {
                                                        std::lock_guard hold(seen_lock);
                                                        EXPECT_FALSE(seen.contains(p));
                                                        for (const auto& entry : part) seen[p].push_back(entry.first);
                                                    });
        ASSERT_EQ(many.entries.size(), 1100u) << processors;  // 1101 listed, less the unchanged one
        std::vector<std::string> in_parts, read;
        for (const auto& [p, names] : seen) in_parts.insert(in_parts.end(), names.begin(), names.end());
        for (const auto& entry : many.entries) read.push_back(entry.first);
        EXPECT_EQ(in_parts, read) << processors;
        EXPECT_EQ(seen.rbegin()->first, (listed.size() - 1) / kScanPart) << processors;
        ASSERT_EQ(many.entries.size(), one.entries.size());
        for (std::size_t i = 0; i < one.entries.size(); ++i) {
            ASSERT_EQ(many.entries[i].first, one.entries[i].first) << processors << " " << i;
            ASSERT_EQ(many.entries[i].second.text.view(), one.entries[i].second.text.view());
            ASSERT_EQ(many.entries[i].second.filter.words, one.entries[i].second.filter.words);
        }
        EXPECT_EQ(many.paths, one.paths);
        EXPECT_EQ(many.paths.size(), 1101u);
    }
}

// A scan's list comes in tree order, which is not the keys' order, and may name a note twice.
TEST_F(ScanFixture, NotesListedInAnyOrderOrTwiceAreAllKept) {
    write("Notes/a.md", "alpha");
    write("B.md", "beta");
    write("c.md", "gamma");
    SearchIndex index;
    index.apply_scan(scan_search_entries(*fs, {root / "c.md", root / "Notes/a.md", root / "B.md", root / "c.md"},
                                         index.take_scan_basis()));
    EXPECT_EQ(index.entries().size(), 3u);
    // Read again unchanged, in another order: only the note no longer listed goes.
    index.apply_scan(scan_search_entries(*fs, {root / "c.md", root / "B.md", root / "c.md"}, index.take_scan_basis()));
    EXPECT_EQ(index.entries().size(), 2u);
    EXPECT_FALSE(index.find((root / "Notes/a.md").native()));
    EXPECT_TRUE(index.find((root / "B.md").native()));
    EXPECT_TRUE(index.find((root / "c.md").native()));
    EXPECT_EQ(index.entry_times().size(), 2u);
}

// A first scan's entries made into the index's table where it ran, then taken in at once: the
// index the entries taken in one at a time make, notes saved meanwhile keeping their newer
// texts, notes the scan didn't list going, a note listed twice kept once.
TEST_F(ScanFixture, AWholeIndexPreparedWhereItWasReadIsTheOneTakenInEntryByEntry) {
    write("Notes/a.md", "alpha");
    write("B.md", "beta");
    write("c.md", "gamma");
    write("Notes/d.md", "delta");
    // d.md spelled two ways, the first a key of its own.
    const std::vector<std::filesystem::path> listed = {root / "c.md",       root / "Notes/a.md",
                                                       root / "B.md",       root / "c.md",
                                                       root / "Notes/missing.md", root / "Notes/./d.md",
                                                       root / "Notes/d.md"};
    const std::string a = (root / "Notes/a.md").native();
    for (const bool saved_since : {false, true}) {
        SCOPED_TRACE(saved_since);
        SearchIndex one, prepared;
        SearchScanResult by_entry = scan_search_entries(*fs, listed, one.take_scan_basis(), 2);
        SearchScanResult whole = scan_search_entries(*fs, listed, prepared.take_scan_basis(), 2);
        prepare_whole_index(whole);
        EXPECT_TRUE(whole.entries.empty());
        ASSERT_TRUE(whole.prepared);
        EXPECT_EQ(whole.prepared->entries.size(), 4u);
        if (saved_since) {
            for (SearchIndex* index : {&one, &prepared}) {
                index->update_note(a, "typed in the editor", true);
                index->update_note((root / "Notes/missing.md").native(), "written since", false);
                index->update_note((root / "elsewhere.md").native(), "not listed", false);
            }
        }
        ScanIntake one_in{.result = std::move(by_entry)}, whole_in{.result = std::move(whole)};
        while (!one.take_in_scan(one_in, 2)) {
        }
        const std::uint64_t stamp = prepared.stamp();
        while (!prepared.take_in_scan(whole_in, 2)) {
        }
        EXPECT_NE(prepared.stamp(), stamp);
        EXPECT_EQ(whole_in.changed, one_in.changed);
        ASSERT_EQ(prepared.entries().size(), one.entries().size());
        EXPECT_EQ(prepared.entries().size(), saved_since ? 5u : 4u);
        for (auto p = prepared.entries().begin(), o = one.entries().begin(); o != one.entries().end(); ++p, ++o) {
            SCOPED_TRACE(*o->first);
            EXPECT_EQ(*p->first, *o->first);
            EXPECT_EQ(*p->second.key, *o->second.key);
            EXPECT_EQ(p->second.entry.text.view(), o->second.entry.text.view());
            EXPECT_EQ(p->second.entry.stem, o->second.entry.stem);
            EXPECT_EQ(p->second.entry.time, o->second.entry.time);
            EXPECT_EQ(p->second.entry.filter, o->second.entry.filter);
            const std::optional<EntryTime>* time = prepared.entry_times().find(*o->first);
            ASSERT_TRUE(time);
            EXPECT_EQ(*time, o->second.entry.time);
        }
        EXPECT_EQ(prepared.entry_times().size(), one.entry_times().size());
        EXPECT_EQ(prepared.find(a)->text, saved_since ? "typed in the editor" : "alpha");
        EXPECT_EQ(search_vault(prepared, root.native(), "delta", 10).size(), 1u);
    }
}

TEST_F(ScanFixture, SectionRoundTripReusesStoredFilters) {
    write("Notes/a.md", "alpha text");
    write("Notes/b.md", "beta text");
    SearchIndex index;
    index.build(*fs, read_vault_tree(*fs));
    index.update_note((root / "Notes/unsaved.md").native(), "no file",
                      false);  // no time: not written

    IndexInput input;
    input.root = root.native();
    input.sections.push_back(encode_search_section(index, root.native()));
    const EncodedIndex encoded = encode_index(input);
    const auto decoded = decode_index(encoded.bytes, root.native());
    ASSERT_TRUE(decoded);
    auto stored = decode_search_section(*decoded, root.native());
    ASSERT_EQ(stored.size(), 2u);
    const std::string a = path_key((root / "Notes/a.md").native());
    EXPECT_EQ(stored[a].words, index.find(a)->filter.words);

    // A fresh index takes the stored words for notes whose time and size match.
    stored[a].words = {~std::uint64_t{0}};
    SearchIndex fresh;
    fresh.set_stored_filters(std::move(stored));
    fresh.build(*fs, read_vault_tree(*fs));
    EXPECT_EQ(fresh.find(a)->filter.words, (std::vector<std::uint64_t>{~std::uint64_t{0}}));
    EXPECT_FALSE(fresh.stored_filters());

    // Filters kept apart are read by the scan, once, and taken as those handed in are; the
    // opening hands those it found inside the file too, none here.
    int reads = 0;
    SearchIndex later;
    later.set_stored_filters({});
    later.set_stored_filters_reader([&] {
        ++reads;
        StoredFilters kept;
        kept[a] = StoredFilter{index.find(a)->time, {~std::uint64_t{0}}};
        return kept;
    });
    later.build(*fs, read_vault_tree(*fs));
    EXPECT_EQ(reads, 1);
    std::weak_ptr<const StoredFilters> read_ones;
    {
        auto given = std::make_shared<const StoredFilters>();
        read_ones = given;
        ScanBasis basis;
        basis.stored = std::move(given);
        // What the scan sends back holds no stored filters: it was their last holder.
        EXPECT_FALSE(scan_search_entries(*fs, {root / "Notes/a.md"}, std::move(basis)).basis.stored);
    }
    EXPECT_TRUE(read_ones.expired());
    EXPECT_EQ(later.find(a)->filter.words, (std::vector<std::uint64_t>{~std::uint64_t{0}}));
    EXPECT_FALSE(later.stored_filters_reader());
    EXPECT_NE(later.find(path_key((root / "Notes/b.md").native()))->filter.words,
              (std::vector<std::uint64_t>{~std::uint64_t{0}}));
}

// Section 3 bytes: string table, count, then the given entries (word count as stated).
std::string section_body(const std::vector<std::pair<std::string, std::uint64_t>>& entries) {
    std::string body;
    encode_varint(body, 0);
    encode_varint(body, entries.size());
    for (const auto& [path, words] : entries) {
        encode_prefixed(body, path);
        encode_varint(body, 5);
        encode_varint(body, 6);
        encode_varint(body, words);
        for (std::uint64_t i = 0; i < words; ++i) encode_varint(body, i);
    }
    return body;
}

DecodedIndex index_of(std::uint64_t id, std::uint64_t version, const std::string& body) {
    DecodedIndex d;
    d.records.push_back({false, 0, id, version, 0, body.size()});
    d.blob = body;
    return d;
}

TEST(SearchSection, DamageStopsReading) {
    for (std::uint64_t bad : {0u, 1025u}) {
        const std::string body = section_body({{"a.md", 4}, {"b.md", bad}, {"c.md", 4}});
        const auto stored = decode_search_section(index_of(3, 1, body), "/v");
        EXPECT_EQ(stored.size(), 1u) << bad;
        EXPECT_TRUE(stored.contains("/v/a.md"));
    }
    const std::string good = section_body({{"a.md", 1}});
    EXPECT_TRUE(decode_search_section(index_of(3, 2, good), "/v").empty());
    EXPECT_TRUE(decode_search_section(index_of(4, 1, good), "/v").empty());
    EXPECT_EQ(decode_search_section(index_of(3, 1, good.substr(0, good.size() - 1)), "/v").size(),
              0u);
    std::string invalid = section_body({{"a.md", 1}, {"\xff.md", 1}});
    EXPECT_EQ(decode_search_section(index_of(3, 1, invalid), "/v").size(), 1u);
}

TEST(PictureSizes, RoundTripSkipsOutsideAndZeroSizes) {
    const IndexSection section = encode_picture_sizes("/v", {{"/v/a.png", 640, 480},
                                                             {"/elsewhere/b.png", 1, 1},
                                                             {"/v/z.png", 0, 480},
                                                             {"/v/c/d.png", 3, 4}});
    IndexInput input;
    input.root = "/v";
    input.sections.push_back(section);
    const EncodedIndex encoded = encode_index(input);
    const auto decoded = decode_index(encoded.bytes, "/v");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decode_picture_sizes(*decoded, "/v"),
              (std::vector<DecodedPictureSize>{{"/v/a.png", 640, 480}, {"/v/c/d.png", 3, 4}}));

    std::string v2 = section.bytes;
    v2.insert(0, 1, '\0');  // empty string table
    EXPECT_TRUE(decode_picture_sizes(index_of(2, 2, v2), "/v").empty());
    EXPECT_EQ(decode_picture_sizes(index_of(2, 1, v2.substr(0, v2.size() - 2)), "/v").size(), 1u);
}

}  // namespace
}  // namespace tavrik

namespace tavrik {
namespace {

TEST(SearchIndex, MentionsUseTheFilterOnlyForAsciiNames) {
    SearchIndex index;
    index.update_note("/v/a.md", "talks about Budget plans", false);
    index.update_note("/v/b.md", "nothing related", false);
    index.update_note("/v/c.md", "Äpfel", false);
    auto paths = [](const auto& found) {
        std::vector<std::string> out;
        for (const auto& [path, text] : found) out.push_back(*path);
        return out;
    };
    EXPECT_EQ(paths(index.mentions("budget")), (std::vector<std::string>{"/v/a.md"}));
    // Too short or not ASCII: every note may mention it.
    EXPECT_EQ(index.mentions("ab").size(), 3u);
    EXPECT_EQ(index.mentions("Äpfel").size(), 3u);
}

// A key shares its text with the slot and the times only when the path is given in normal
// form; other spellings of one key, renames and drops keep the three in step.
TEST(SearchIndex, SpellingsOfOneKeyKeepEntryKeyAndTimeTogether) {
    SearchIndex index;
    auto put = [&](const char* path, std::uint64_t time) {
        index.put_entry(path, build_search_entry(path, "text", EntryTime{time, 1}, nullptr));
    };
    auto time_of = [&](const char* path) -> std::optional<std::uint64_t> {
        const std::optional<EntryTime>* found = index.entry_times().find(path_key(path));
        if (!found || !*found) return std::nullopt;
        return (*found)->modified;
    };
    struct Step {
        const char* name;
        std::function<void()> run;
        std::vector<std::string> spelled;  // every slot's path, in key order
        const char* timed;                 // a path whose time is then `time`
        std::optional<std::uint64_t> time;
    };
    const Step steps[] = {
        {"loose spelling", [&] { put("/v//a/./n.md", 1); }, {"/v//a/./n.md"}, "/v/a/n.md", 1},
        {"normal spelling replaces it", [&] { put("/v/a/n.md", 2); }, {"/v/a/n.md"}, "/v/a/n.md", 2},
        {"loose again", [&] { put("/v/a//n.md", 3); }, {"/v/a//n.md"}, "/v/a/n.md", 3},
        {"same spelling again", [&] { put("/v/a//n.md", 4); }, {"/v/a//n.md"}, "/v/a/n.md", 4},
        {"another note", [&] { put("/v/a/m.md", 5); }, {"/v/a/m.md", "/v/a//n.md"}, "/v/a/m.md", 5},
        {"folder renamed", [&] { index.rename_notes("/v/a", "/v/b"); }, {"/v/b/m.md", "/v/b/n.md"}, "/v/b/n.md", 4},
        {"old keys gone", [] {}, {"/v/b/m.md", "/v/b/n.md"}, "/v/a/n.md", std::nullopt},
        {"a scan keeps one",
         [&] {
             SearchScanResult scan;
             scan.paths = {path_key("/v/b//m.md")};
             index.apply_scan(std::move(scan));
         },
         {"/v/b/m.md"}, "/v/b/n.md", std::nullopt},
        {"a scan reads one in loosely",
         [&] {
             SearchScanResult scan;
             scan.paths = {path_key("/v/b/m.md"), path_key("/v/./c.md")};
             scan.entries.emplace_back("/v/./c.md", build_search_entry("/v/./c.md", "c", EntryTime{6, 1}, nullptr));
             index.apply_scan(std::move(scan));
         },
         {"/v/b/m.md", "/v/./c.md"}, "/v/c.md", 6},
    };
    for (const Step& step : steps) {
        step.run();
        std::vector<std::string> spelled;
        for (const auto& [key, slot] : index.entries()) {
            EXPECT_EQ(*key, path_key(*slot.key)) << step.name;
            spelled.push_back(*slot.key);
        }
        EXPECT_EQ(spelled, step.spelled) << step.name;
        EXPECT_EQ(index.entry_times().size(), index.entries().size()) << step.name;
        EXPECT_EQ(time_of(step.timed), step.time) << step.name;
        for (const std::string& path : spelled) EXPECT_TRUE(index.find(path)) << step.name << ": " << path;
    }
}

// The times a scan starts from are a snapshot: the index's later changes never reach it.
TEST(EntryTimesTest, ACopyKeepsWhatItSawWhileTheIndexChanges) {
    SearchIndex index;
    index.put_entry("/v/a.md", build_search_entry("/v/a.md", "a", EntryTime{1, 1}, nullptr));
    index.put_entry("/v/b.md", build_search_entry("/v/b.md", "b", EntryTime{2, 2}, nullptr));
    const EntryTimes seen = index.entry_times();
    index.put_entry("/v/a.md", build_search_entry("/v/a.md", "a2", EntryTime{3, 3}, nullptr));
    index.rename_notes("/v/b.md", "/v/c.md");
    index.put_entry("/v/d.md", build_search_entry("/v/d.md", "d", std::nullopt, nullptr));

    struct Case {
        const char* path;
        std::optional<std::optional<EntryTime>> in_copy, in_index;  // outer none: no entry
    };
    const Case cases[] = {
        {"/v/a.md", EntryTime{1, 1}, EntryTime{3, 3}},
        {"/v/b.md", EntryTime{2, 2}, std::nullopt},
        {"/v/c.md", std::nullopt, EntryTime{2, 2}},
        {"/v/d.md", std::nullopt, std::optional<EntryTime>{}},
    };
    auto look = [](const EntryTimes& times, const char* path) -> std::optional<std::optional<EntryTime>> {
        const std::optional<EntryTime>* found = times.find(path_key(path));
        if (!found) return std::nullopt;
        return *found;
    };
    for (const Case& c : cases) {
        EXPECT_EQ(look(seen, c.path), c.in_copy) << c.path;
        EXPECT_EQ(look(index.entry_times(), c.path), c.in_index) << c.path;
    }
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(index.entry_times().size(), index.entries().size());
    // A scan that drops a note drops its time too.
    SearchScanResult none;
    none.paths = {path_key("/v/a.md")};
    index.apply_scan(std::move(none));
    EXPECT_EQ(index.entry_times().size(), 1u);
    EXPECT_FALSE(index.entry_times().find(path_key("/v/c.md")));
}

// A scan thread drops its copy whenever it ends; the index then changes the shards it holds
// alone in place, and what the copy read before it let go is never changed under it.
// A copy that lets go of what it shares keeps only the shards it alone holds; the original
// keeps everything.
TEST(EntryTimesTest, LettingGoOfSharedShardsKeepsOnlyWhatTheCopyAloneHolds) {
    EntryTimes times;
    for (int i = 0; i < 2048; ++i) times.set("k" + std::to_string(i), EntryTime{std::uint64_t(i), 1});
    EntryTimes copy = times;
    times.set("k7", EntryTime{99, 1});  // that shard is the original's own now
    copy.let_go_shared();
    ASSERT_NE(copy.find("k7"), nullptr);
    EXPECT_EQ(*copy.find("k7"), (EntryTime{7, 1}));
    EXPECT_LT(copy.size(), 2048u / 8);
    for (int i = 0; i < 2048; ++i) {
        const std::string key = "k" + std::to_string(i);
        ASSERT_NE(times.find(key), nullptr) << key;
        if (i != 7) {
            EXPECT_EQ(*times.find(key), (EntryTime{std::uint64_t(i), 1})) << key;
        }
    }
    times.erase("k8");
    EXPECT_EQ(times.find("k8"), nullptr);
    EXPECT_EQ(times.size(), 2047u);
}

// Times kept all at once on several threads are those kept one at a time: a key given twice
// keeps its last time and its first text, one kept before takes the new time, and a copy
// holding the shards keeps what it saw.
TEST(EntryTimesTest, TimesKeptAllAtOnceOnThreadsAreThoseKeptInTurn) {
    std::vector<SharedPath> keys;
    for (int i = 0; i < 6000; ++i) keys.push_back(std::make_shared<const std::string>("k" + std::to_string(i % 5000)));
    std::vector<EntryTimes::KeyTime> items;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        std::optional<EntryTime> time;
        if (i % 11 != 0) time = EntryTime{i, 3};
        items.emplace_back(&keys[i], time);
    }
    for (const std::size_t threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        EntryTimes in_turn, at_once;
        for (EntryTimes* times : {&in_turn, &at_once}) times->set("k7", EntryTime{1, 1});
        const EntryTimes copy = at_once;
        for (const auto& [key, time] : items) in_turn.set(*key, time);
        at_once.set_all(items, threads);
        ASSERT_EQ(at_once.size(), in_turn.size());
        for (int i = 0; i < 5000; ++i) {
            const std::string key = "k" + std::to_string(i);
            ASSERT_NE(at_once.find(key), nullptr) << key;
            EXPECT_EQ(*at_once.find(key), *in_turn.find(key)) << key;
        }
        ASSERT_NE(copy.find("k7"), nullptr);
        EXPECT_EQ(*copy.find("k7"), (EntryTime{1, 1}));
        EXPECT_EQ(copy.size(), 1u);
    }
}

// A whole index prepared on several threads, its keys made, sorted and timed in shares, is the
// one prepared on one: every key in order, of a key read twice the first read, the same times.
TEST(SearchIndex, AWholeIndexPreparedOnThreadsIsTheOnePreparedOnOne) {
    const auto scanned = [] {
        SearchScanResult scan;
        for (int i = 0; i < 5000; ++i) {
            // One in seven spelled with a "." of its own, a key other than its path; one in
            // thirteen read again later.
            const int n = i % 13 == 12 ? i - 6 : i;
            const std::string path = "/v/" + std::string(n % 7 == 0 ? "./" : "") + "f" + std::to_string(n % 9) +
                                     "/note " + std::to_string(n) + ".md";
            std::optional<EntryTime> time;
            if (i % 5 != 0) time = EntryTime{static_cast<std::uint64_t>(i), 10};
            scan.entries.emplace_back(path, build_search_entry(path, "text " + std::to_string(i), time, nullptr));
        }
        return scan;
    };
    SearchScanResult one = scanned(), four = scanned();
    prepare_whole_index(one, 1);
    prepare_whole_index(four, 4);
    ASSERT_TRUE(one.prepared && four.prepared);
    ASSERT_EQ(four.prepared->entries.size(), one.prepared->entries.size());
    EXPECT_LT(one.prepared->entries.size(), 5000u);
    auto a = one.prepared->entries.begin();
    for (auto b = four.prepared->entries.begin(); b != four.prepared->entries.end(); ++a, ++b) {
        ASSERT_EQ(*b->first, *a->first);
        EXPECT_EQ(*b->second.key, *a->second.key);
        EXPECT_EQ(b->second.entry.text.view(), a->second.entry.text.view()) << *a->first;
        const auto* time_one = one.prepared->times.find(*a->first);
        const auto* time_four = four.prepared->times.find(*b->first);
        ASSERT_TRUE(time_one && time_four) << *a->first;
        EXPECT_EQ(*time_four, *time_one) << *a->first;
    }
    EXPECT_EQ(four.prepared->times.size(), one.prepared->times.size());
}

// A save while a search's read still holds a copy copies the times of its own shard only: the
// copy, once it lets go of what it shares, holds just the old shard, a sliver of the whole.
TEST(EntryTimesTest, AChangeUnderAHeldCopyCopiesOnlyASliverOfTheTimes) {
    constexpr int kKeys = 50'000;
    EntryTimes times;
    for (int i = 0; i < kKeys; ++i)
        times.set("/v/Folder " + std::to_string(i % 6) + "/Note " + std::to_string(i) + ".md", EntryTime{1, 1});
    for (const char* changed : {"/v/Folder 4/Note 25000.md", "/v/Folder 5/Note 11.md", "/v/Folder 0/Note 0.md"}) {
        EntryTimes held = times;
        times.set(changed, EntryTime{2, 2});
        held.let_go_shared();
        EXPECT_GT(held.size(), 0u) << changed;
        EXPECT_LE(held.size(), kKeys / 1000u) << changed;
        ASSERT_NE(held.find(changed), nullptr) << changed;
        EXPECT_EQ(*held.find(changed), (EntryTime{1, 1})) << changed;
        EXPECT_EQ(*times.find(changed), (EntryTime{2, 2})) << changed;
        EXPECT_EQ(times.size(), std::size_t{kKeys}) << changed;
    }
}

// Empty, moved from or assigned an empty one: nothing is found, and times are kept again.
TEST(EntryTimesTest, AnEmptyOrMovedFromOneHoldsNothingAndKeepsTimesAgain) {
    struct Case {
        const char* name;
        std::function<void(EntryTimes&)> empty;
    };
    const Case cases[] = {
        {"never set", [](EntryTimes&) {}},
        {"moved from", [](EntryTimes& t) {
             t.set("a", EntryTime{1, 1});
             EntryTimes taken = std::move(t);
             EXPECT_EQ(taken.size(), 1u);
         }},
        {"assigned an empty one", [](EntryTimes& t) {
             t.set("a", EntryTime{1, 1});
             const EntryTimes none;
             t = none;
         }},
        {"every time erased", [](EntryTimes& t) {
             t.set("a", EntryTime{1, 1});
             t.erase("a");
         }},
    };
    for (const Case& c : cases) {
        EntryTimes times;
        c.empty(times);
        EXPECT_EQ(times.size(), 0u) << c.name;
        EXPECT_EQ(times.find("a"), nullptr) << c.name;
        times.erase("a");
        times.let_go_shared();
        EntryTimes copy = times;
        EXPECT_EQ(copy.size(), 0u) << c.name;
        times.set("b", std::nullopt);
        ASSERT_NE(times.find("b"), nullptr) << c.name;
        EXPECT_EQ(*times.find("b"), std::nullopt) << c.name;
        EXPECT_EQ(copy.find("b"), nullptr) << c.name;
    }
}

TEST(EntryTimesTest, ACopyDroppedOnAnotherThreadWhileTheIndexChanges) {
    EntryTimes times;
    for (int i = 0; i < 512; ++i) times.set("k" + std::to_string(i), EntryTime{std::uint64_t(i), 1});
    for (int round = 0; round < 20; ++round) {
        std::uint64_t summed = 0;
        std::thread reader([copy = EntryTimes(times), &summed, round]() mutable {
            for (int i = 0; i < 512; ++i) {
                const std::optional<EntryTime>* found = copy.find("k" + std::to_string(i));
                if (found && *found) summed += (*found)->modified;
            }
            if (round % 2) copy = EntryTimes();  // let go early, or at the thread's end
        });
        for (int i = 0; i < 512; i += 3) times.set("k" + std::to_string(i), EntryTime{std::uint64_t(i + 1000 * (round + 1)), 2});
        reader.join();
        std::uint64_t expected = 0;
        for (int i = 0; i < 512; ++i) expected += (i % 3 == 0 && round > 0) ? i + 1000 * round : i;
        EXPECT_EQ(summed, expected) << round;
    }
    EXPECT_EQ(times.size(), 512u);
    EntryTimes moved = std::move(times);
    EntryTimes assigned;
    assigned = moved;
    moved.erase("k0");
    EXPECT_EQ(moved.size(), 511u);
    EXPECT_EQ(assigned.size(), 512u);
    EXPECT_EQ(*assigned.find("k3"), (EntryTime{3 + 20000, 2}));
}

}  // namespace
}  // namespace tavrik
