#include <gtest/gtest.h>

#include <algorithm>

#include "core/search/search_index.h"
#include "core/search/search_run.h"
#include "core/vault/vault_index.h"
#include "perf/clock.h"
#include "shared/fault_seam.h"
#include "shared/utf8.h"
#include "ui/shell/palette/palette_results.h"
#include "ui/shell/palette/tag_prefix.h"
#include "ui/kit/theme/color_words.h"

namespace tavrik {
namespace {

// A candidate of the palette's note list: its path, a one-byte flag and an optional excerpt
// (a text and byte ranges [start, end) in it).
struct PaletteExcerpt {
    std::string text;
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    friend bool operator==(const PaletteExcerpt&, const PaletteExcerpt&) = default;
};
struct PaletteNoteCandidate {
    std::filesystem::path path;
    std::uint8_t flag = 0;
    std::optional<PaletteExcerpt> excerpt;
};
// A candidate as the palette shows it: the byte ranges of its path's text where the query's
// characters match (in order, each at its first place, merged when adjacent; none for an
// empty or unmatched query), its colour as palette_note_entry reads it, its flag and excerpt.
struct PaletteShownNote {
    std::filesystem::path path;
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    std::optional<Color32> colour;
    std::uint8_t flag = 0;
    std::optional<PaletteExcerpt> excerpt;
    friend bool operator==(const PaletteShownNote&, const PaletteShownNote&) = default;
};

// A note's colour property read as a colour word or hex.
std::optional<Color32> index_colour(const VaultIndex& index, const std::filesystem::path& path) {
    if (auto value = note_color(index, path)) return color_from_name_or_hex(*value);
    return std::nullopt;
}

// Where fuzzy_score finds the query's characters in the text, as byte ranges of the text.
std::vector<std::pair<std::size_t, std::size_t>> match_ranges(std::string_view query, std::string_view text) {
    std::u32string wanted;
    append_lower_chars(wanted, query, true);
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    if (wanted.empty()) return ranges;
    std::size_t next = 0;
    std::u32string lowered;
    for (std::size_t i = 0; i < text.size() && next < wanted.size();) {
        const std::size_t start = i;
        next_utf8(text, i);
        lowered.clear();
        append_lower_chars(lowered, text.substr(start, i - start), false);
        for (char32_t c : lowered) {
            if (next == wanted.size() || c != wanted[next]) continue;
            ++next;
            if (!ranges.empty() && ranges.back().second >= start)
                ranges.back().second = i;
            else
                ranges.emplace_back(start, i);
        }
    }
    if (next < wanted.size()) ranges.clear();
    return ranges;
}

std::vector<PaletteShownNote> palette_note_entries(std::span<const PaletteNoteCandidate> candidates,
                                                   std::string_view query, const VaultIndex& index) {
    std::vector<PaletteShownNote> shown;
    shown.reserve(candidates.size());
    for (const PaletteNoteCandidate& c : candidates)
        shown.push_back({c.path, match_ranges(query, c.path.string()), index_colour(index, c.path), c.flag,
                         c.excerpt});
    return shown;
}

class PaletteResultsTest : public ::testing::Test {
protected:
    PaletteNote add(const std::string& rel, std::vector<std::string> tags = {}) {
        const std::filesystem::path p = folder / rel;
        index_insert(index, p, build_note_entry(""));
        if (!tags.empty()) set_note_tags(index, p, std::move(tags));
        std::string name = p.filename().string();
        notes.push_back({p, name.substr(0, name.rfind('.'))});
        return notes.back();
    }
    PaletteSources sources() {
        return {recent,          notes,  index, folder,      commands,
                recent_commands, search, false, notes_stamp, 0};
    }
    std::vector<std::string> titles(const std::string& query) {
        state.query = query;
        std::vector<std::string> out;
        for (const PaletteItem& item : palette_results(state, sources())) {
            if (auto* n = std::get_if<palette_row::Note>(&item)) out.push_back(n->title);
            if (auto* c = std::get_if<palette_row::Create>(&item)) out.push_back("+" + c->name);
            if (auto* c = std::get_if<palette_row::Command>(&item)) out.push_back(c->id);
            if (auto* t = std::get_if<palette_row::TextHit>(&item)) out.push_back("=" + t->title);
            if (auto* p = std::get_if<palette_row::Picker>(&item)) out.push_back(p->key);
        }
        return out;
    }

    std::filesystem::path folder = "/v";
    VaultIndex index;
    std::vector<PaletteNote> notes;
    std::vector<std::filesystem::path> recent;
    std::vector<PaletteCommandEntry> commands;
    std::vector<std::string> recent_commands;
    SearchIndex* search = nullptr;
    std::uint64_t notes_stamp = 1;
    PaletteState state;
};

using Titles = std::vector<std::string>;

TEST(PaletteModes, PrefixRestAndRewrite) {
    EXPECT_EQ(palette_mode_of(""), PaletteMode::Notes);
    EXPECT_EQ(palette_mode_of("/x"), PaletteMode::Text);
    EXPECT_EQ(palette_mode_of("#x"), PaletteMode::Tags);
    EXPECT_EQ(palette_mode_of(">x"), PaletteMode::Commands);
    EXPECT_EQ(palette_mode_of(" >x"), PaletteMode::Notes);
    EXPECT_EQ(palette_rest("> theme ", PaletteMode::Commands), "theme");
    const struct {
        const char* query;
        PaletteMode target;
        const char* result;
    } cases[] = {
        {"> theme", PaletteMode::Tags, "#theme"},
        {"> theme", PaletteMode::Notes, "theme"},
        {"> theme", PaletteMode::Text, "/ theme"},
        {"#tag words", PaletteMode::Commands, "> tag words"},
        {"plain", PaletteMode::Text, "/ plain"},
        {"", PaletteMode::Commands, "> "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(palette_query_for_mode(c.query, c.target), c.result) << c.query;
}

TEST(PaletteWindow, KeepsTheSelectionInsideTenRows) {
    std::size_t first = 0;
    for (std::size_t selected = 1; selected <= 12; ++selected)
        first = palette_window_first(first, selected, 25);
    EXPECT_EQ(first, 3u);
    EXPECT_EQ(palette_window_first(3, 0, 25), 0u);
    EXPECT_EQ(palette_window_first(20, 24, 25), 15u);
    EXPECT_EQ(palette_window_first(5, 2, 4), 0u);
}

TEST_F(PaletteResultsTest, NotesRecentFirstThenTreeOrderAndCreateRow) {
    for (const char* n : {"alpha.md", "beta.md", "gamma.md", "delta.md"}) add(n);
    recent = {"/v/gamma.md", "/v/beta.md"};
    EXPECT_EQ(titles(""), (Titles{"gamma", "beta", "alpha", "delta"}));
    EXPECT_EQ(titles("ALPHA"), (Titles{"alpha"}));  // names the note: no create row
    EXPECT_EQ(titles("alp"), (Titles{"alpha", "+alp"}));
    EXPECT_EQ(titles("zzz"), (Titles{"+zzz"}));
}

// Notes of equal score: one whose name is the query (in any case) first, then one whose name
// starts with it, then the tree's order. Each row's notes score alike, so only the name decides.
TEST_F(PaletteResultsTest, AmongEqualScoresTheExactNameThenThePrefixComeFirst) {
    const struct {
        const char* name;
        std::vector<std::string> notes;  // in the tree's order
        std::string query;
        Titles first;
    } rows[] = {
        {"exact after a longer name", {"Folder 0/Note 77700.md", "Folder 77/Note 777.md"}, "Note 777",
         {"Note 777", "Note 77700"}},
        {"exact in another case", {"Folder 0/Note 77700.md", "Folder 77/Note 777.md"}, "nOTE 777",
         {"Note 777", "Note 77700"}},
        {"exact with blanks around the query", {"Folder 0/Note 77700.md", "Folder 77/Note 777.md"}, " Note 777 ",
         {"Note 777", "Note 77700"}},
        {"prefix before a name holding it later", {"a/Old plans.md", "b/Plans old.md"}, "plans",
         {"Plans old", "Old plans"}},
        {"tie keeps the tree's order", {"x/Plan.md", "y/Plan.md"}, "plan", {"Plan", "Plan"}},
        {"prefix tie keeps the tree's order", {"x/Plan b.md", "y/Plan a.md"}, "plan", {"Plan b", "Plan a"}},
    };
    for (const auto& row : rows) {
        notes.clear();
        index = VaultIndex();
        ++notes_stamp;
        state = PaletteState();
        for (const std::string& n : row.notes) add(n);
        NoteScoring scoring(row.query, recent, folder, index);
        const std::optional<int> a = palette_score(scoring, notes[0]);
        const std::optional<int> b = palette_score(scoring, notes[1]);
        ASSERT_TRUE(a && b) << row.name;
        EXPECT_EQ(*a, *b) << row.name << ": the notes should score alike";
        Titles got = titles(row.query);
        got.resize(std::min(got.size(), row.first.size()));
        EXPECT_EQ(got, row.first) << row.name;
    }
}

TEST_F(PaletteResultsTest, NotesAreCappedAtTen) {
    for (int i = 0; i < 25; ++i) add("n" + std::to_string(i) + ".md");
    EXPECT_EQ(titles("").size(), 10u);
    EXPECT_EQ(titles("n").size(), 11u);  // ten notes and the create row
}

TEST_F(PaletteResultsTest, ANoteEntryReadsItsColourAsAWordOrHexAndCarriesItsTags) {
    const struct {
        const char* colour;
        std::optional<Color32> shown;
    } cases[] = {
        {"#123456", Color32::rgb(0x12, 0x34, 0x56)},
        {"", std::nullopt},
        {"not a colour", std::nullopt},
        {"#12345", std::nullopt},
    };
    int n = 0;
    for (const auto& c : cases) {
        const PaletteNote note = add("c" + std::to_string(n++) + ".md", {"work"});
        set_note_looks(index, note.path, std::string(c.colour), std::nullopt, std::nullopt);
        const palette_row::Note entry = palette_note_entry(note, sources());
        EXPECT_EQ(entry.path, note.path);
        EXPECT_EQ(entry.colour, c.shown) << c.colour;
        EXPECT_EQ(entry.tags, std::vector<std::string>{"work"});
    }
    const PaletteNote red = add("red.md");
    set_note_looks(index, red.path, std::string("red"), std::nullopt, std::nullopt);
    EXPECT_EQ(palette_note_entry(red, sources()).colour, color_from_name("red"));
    EXPECT_TRUE(color_from_name("red"));
    const PaletteNote plain = add("plain.md");
    EXPECT_EQ(palette_note_entry(plain, sources()).colour, std::nullopt);
}

TEST_F(PaletteResultsTest, NoteListCandidatesKeepTheirFlagAndExcerptAndGainRangesAndColour) {
    using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;
    const struct {
        const char* query;
        const char* path;
        Ranges ranges;
    } cases[] = {
        {"", "/v/plan.md", {}},
        {"pln", "/v/plan.md", {{3, 5}, {6, 7}}},
        {"PLAN", "/v/plan.md", {{3, 7}}},
        {"d n", "/v/daily notes.md", {{3, 4}, {9, 10}}},
        {"vv", "/v/v.md", {{1, 2}, {3, 4}}},
        {"\u00e9t", "/v/\u00c9t\u00e9.md", {{3, 6}}},
        {"xyz", "/v/plan.md", {}},
        {"nalp", "/v/plan.md", {}},
    };
    for (const auto& c : cases) {
        const PaletteNoteCandidate candidate{c.path, 1, PaletteExcerpt{"a line", {{2, 6}}}};
        const std::vector<PaletteShownNote> shown = palette_note_entries({&candidate, 1}, c.query, index);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].path, candidate.path) << c.query;
        EXPECT_EQ(shown[0].ranges, c.ranges) << c.query << " in " << c.path;
        EXPECT_EQ(shown[0].flag, 1) << c.query;
        EXPECT_EQ(shown[0].excerpt, candidate.excerpt) << c.query;
    }
    const PaletteNote red = add("red.md");
    set_note_looks(index, red.path, std::string("red"), std::nullopt, std::nullopt);
    const PaletteNote hex = add("hex.md");
    set_note_looks(index, hex.path, std::string("#123456"), std::nullopt, std::nullopt);
    const std::vector<PaletteNoteCandidate> list = {{red.path, 0, std::nullopt}, {"/v/unknown.md", 255, std::nullopt},
                                                    {hex.path, 2, std::nullopt}};
    const std::vector<PaletteShownNote> shown = palette_note_entries(list, "", index);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].colour, color_from_name("red"));
    EXPECT_EQ(shown[1].colour, std::nullopt);
    EXPECT_EQ(shown[1].flag, 255);
    EXPECT_EQ(shown[1].excerpt, std::nullopt);
    EXPECT_EQ(shown[2].colour, Color32::rgb(0x12, 0x34, 0x56));
    EXPECT_EQ(shown[2].path, hex.path);
    EXPECT_TRUE(palette_note_entries({}, "x", index).empty());
}

TEST_F(PaletteResultsTest, TagsFilterByTagInAnyCaseAndRankByTheRest) {
    add("plan.md", {"Work"});
    add("review.md", {"work"});
    add("holiday.md", {"home"});
    recent = {"/v/holiday.md"};
    EXPECT_EQ(titles("#WORK"), (Titles{"plan", "review"}));
    EXPECT_EQ(titles("#work rev"), (Titles{"review"}));
    EXPECT_EQ(titles("#nosuchtag"), Titles{});
    EXPECT_EQ(titles("#"), (Titles{"holiday", "plan", "review"}));
}

TEST_F(PaletteResultsTest, CommandsRankRecentFirstThenByText) {
    commands = {{"b_cmd", "View", "Bravo", {}},
                {"a_cmd", "View", "Alpha", {}},
                {"c_cmd", "Edit", "Charlie", {}}};
    recent_commands = {"c_cmd"};
    EXPECT_EQ(titles(">"), (Titles{"c_cmd", "a_cmd", "b_cmd"}));
    EXPECT_EQ(titles("> alpha"), (Titles{"a_cmd"}));
}

TEST_F(PaletteResultsTest, ResultCacheHoldsUntilQueryOrStampChanges) {
    add("one.md");
    EXPECT_EQ(titles(""), (Titles{"one"}));
    add("two.md");
    EXPECT_EQ(titles(""), (Titles{"one"}));  // same query and stamps: cached rows
    ++notes_stamp;
    EXPECT_EQ(titles(""), (Titles{"one", "two"}));
}

// Memory running out while a note is prepared for scoring ends that frame's scoring, not the
// program; a later frame, with memory back, lists every note.
TEST_F(PaletteResultsTest, ScoringThatRunsOutOfMemoryEndsAndStartsAgain) {
    for (int i = 0; i < 30; ++i) add("n" + std::to_string(i) + ".md");
    arm_fault(FaultSite::palette_scoring, Fault::out_of_memory, 5);
    const Titles during = titles("n1");
    EXPECT_FALSE(state.results.valid);
    disarm_faults();
    const Titles after = titles("n1");
    EXPECT_TRUE(state.results.valid);
    state = PaletteState{};
    EXPECT_EQ(after, titles("n1"));
    EXPECT_EQ(after.size(), 10u);
    EXPECT_LT(during.size(), after.size());
}

// One palette kept open through a sequence of queries (so each query may reuse what the
// earlier ones matched or showed) lists what a freshly opened palette lists for that query.
// "+name" adds a note and moves the notes' stamp between queries.
TEST_F(PaletteResultsTest, QueriesTypedInTurnListWhatAFullRescoreLists) {
    for (int i = 0; i < 60; ++i) add("Folder " + std::to_string(i % 4) + "/Note " + std::to_string(i * 7) + ".md");
    add("Émile Zola.md");
    add("ÉMILE notes.md");
    add("note.md");
    add("not easy.md");
    add("Deep/Er/nested note.md");
    add("a-b_c d.md", {"work"});
    add("work plan.md", {"work"});
    index_insert(index, folder / "Folder 1/Note 7.md", build_note_entry("# Seven\n"));
    const std::vector<std::vector<std::string>> sequences = {
        {"n", "no", "not", "note", "note ", "note 4", "note 42"},          // typing
        {"note 42", "note 4", "note ", "note", "not", "no", "n", ""},      // backspacing
        {"", "note 35", "note 3"},                                         // pasting, then a backspace
        {"note 14", "note 24", "note 2", "note 42"},                       // a character changed in the middle
        {"note4", "note 4", "no te4", "note 4"},                           // the same characters, blanks moved
        {"é", "ém", "émile", "ÉMILE", "Émile z"},                          // upper and lower case
        {"folder 1/", "folder 1/n", "seven", "sev"},                       // folders and titles
        {"zeb", "+zebra.md", "zebr", "zebra"},                             // a note added between keys
        {"#work", "#work p", "#work", "work", "#work pl"},                 // tags and notes in turn
        {"xyz", "xyza", "xy", "note"},                                     // nothing matches, then it does
    };
    for (const std::vector<std::string>& sequence : sequences) {
        state = PaletteState{};
        for (const std::string& query : sequence) {
            if (query.starts_with('+')) {
                add(query.substr(1));
                ++notes_stamp;
                continue;
            }
            const Titles typed = titles(query);
            PaletteState fresh;
            std::swap(state, fresh);
            const Titles rescored = titles(query);
            std::swap(state, fresh);
            EXPECT_EQ(typed, rescored) << "query \"" << query << "\" of a sequence starting \"" << sequence.front() << '"';
        }
    }
}

// A clock that moves a millisecond each time it is read, while the value lives.
struct FakeClock {
    static PerfClock::time_point now() { return PerfClock::time_point(std::chrono::milliseconds(++ms)); }
    inline static std::int64_t ms = 0;
    FakeClock() { set_perf_clock(&now); }
    ~FakeClock() { set_perf_clock(nullptr); }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;
};

// A vault too large to score in one frame: each frame scores a slice and shows the best so far,
// and the last frame's rows are those of one full scoring, also when a key comes mid-way.
TEST_F(PaletteResultsTest, AQueryOverManyNotesIsScoredAcrossFramesAndEndsAsOneFullScore) {
    for (int i = 0; i < 25'000; ++i) add("F" + std::to_string(i % 9) + "/Note " + std::to_string(i) + ".md");
    // Every note scored at once, best first, ties in tree order.
    auto full = [&](const std::string& query) {
        NoteScoring scoring(query, recent, folder, index);
        std::vector<std::pair<int, std::size_t>> scored;
        for (std::size_t i = 0; i < notes.size(); ++i)
            if (auto score = palette_score(scoring, notes[i])) scored.emplace_back(-*score, i);
        std::sort(scored.begin(), scored.end());
        std::vector<PaletteItem> rows;
        for (std::size_t k = 0; k < std::min<std::size_t>(10, scored.size()); ++k)
            rows.emplace_back(palette_note_entry(notes[scored[k].second], sources()));
        return rows;
    };
    // The note rows once every candidate is scored (the "create" row is another test's).
    auto until_done = [&](int& frames) {
        std::vector<PaletteItem> rows;
        for (frames = 1; frames < 100; ++frames) {
            rows = palette_results(state, sources());
            if (!state.results.scoring) break;
            EXPECT_LE(rows.size(), 11u);
        }
        std::erase_if(rows, [](const PaletteItem& r) { return !std::holds_alternative<palette_row::Note>(r); });
        return rows;
    };
    state.query = "note 4";
    int frames = 0;
    EXPECT_EQ(until_done(frames), full("note 4"));
    EXPECT_GT(frames, 1);
    // Cached once complete: the next frame scores nothing.
    (void)palette_results(state, sources());
    EXPECT_FALSE(state.results.scoring);

    state = PaletteState{};
    state.query = "note 1";
    (void)palette_results(state, sources());
    ASSERT_TRUE(state.results.scoring);
    state.query = "note 12";
    EXPECT_EQ(until_done(frames), full("note 12"));
    state.query = "note 1";  // back to a query whose run never finished: scored again, fully
    EXPECT_EQ(until_done(frames), full("note 1"));

    // A frame whose share of time runs out stops early (this clock moves a millisecond each
    // time it is read): more frames, the same rows.
    {
        FakeClock clock;
        state = PaletteState{};
        state.query = "note 2";
        EXPECT_EQ(until_done(frames), full("note 2"));
    }
    EXPECT_GT(frames, 10);
}

TEST_F(PaletteResultsTest, TextSearchRunsOnceForTheSameRest) {
    SearchIndex idx;
    idx.update_note("/v/a.md", "first line\nthe needle is here\n", false);
    idx.update_note("/v/b.md", "nothing to see", false);
    add("a.md");
    add("b.md");
    search = &idx;
    EXPECT_EQ(titles("/"), Titles{});
    EXPECT_EQ(titles("/ needle"), (Titles{"=a"}));
    const auto& hit = std::get<palette_row::TextHit>(state.results.rows.front());
    ASSERT_TRUE(hit.line);
    EXPECT_EQ(hit.line->line, 1u);
    EXPECT_EQ(build_palette_choice("", state.results.rows.front()),
              PaletteChoice(palette_choice::OpenNoteAt{"/v/a.md", 1}));
    idx.update_note("/v/b.md", "a needle too", false);
    EXPECT_EQ(titles("/needle"), (Titles{"=a"}));  // same rest: the cached hits
    state.text_search.valid = false;
    EXPECT_EQ(titles("/needle").size(), 2u);
}

// A text query over many notes is answered a frame's share at a time: the rows meanwhile are at
// most six, and once done they are the whole search's hits, in its order.
TEST_F(PaletteResultsTest, ATextSearchOverManyNotesEndsWithTheWholeSearchsHits) {
    SearchIndex idx, whole;
    auto put = [&](const std::string& path, const std::string& text) {
        idx.update_note(path, text, false);
        whole.update_note(path, text, false);
    };
    for (int i = 0; i < 30'000; ++i) {
        std::string text = "a lantern by the quay " + std::to_string(i) + "\n";
        if (i % 7 == 0) text += "# lantern\n";
        if (i % 13 == 0) text += "lantern lantern\n";
        put("/v/f" + std::to_string(i % 17) + "/n" + std::to_string(i) + ".md", text);
    }
    put("/v/lantern.md", "# lantern\nlantern");
    search = &idx;
    state.query = "/lantern";
    std::vector<PaletteItem> rows;
    int frames = 0;
    for (; frames < 10'000; ++frames) {
        rows = palette_results(state, sources());
        if (!state.results.scoring) break;
        EXPECT_LE(rows.size(), 6u);
    }
    std::vector<std::string> got, want;
    for (const PaletteItem& row : rows) got.push_back(std::get<palette_row::TextHit>(row).path.string());
    for (const auto& hit : search_vault(whole, std::string("/v"), "lantern", 6)) want.push_back(hit.path);
    EXPECT_EQ(got, want);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), "/v/lantern.md");
}

// While the notes are read, the first hits found in the texts just read are the rows, at the
// lines they were found at, for the query they answer only; once the index answers, its hits.
TEST_F(PaletteResultsTest, FirstHitsShowWhileTheNotesAreReadThenTheIndexsAnswer) {
    SearchIndex idx;
    idx.update_note("/v/a.md", "old text\n", false);  // not yet what was read
    idx.update_note("/v/b.md", "one\ntwo\nthe lantern\n", false);
    add("a.md");
    add("b.md");
    ScanHits first;
    first.hits.push_back({"/v/a.md", false, {Snippet{"a lantern", {{2, 9}}, 30}}, 1});
    first.lines = {4};
    for (SearchIndex* reading_search : {static_cast<SearchIndex*>(nullptr), &idx}) {
        search = reading_search;
        PaletteSources s = sources();
        s.search_reading = true;
        s.first_hits = &first;
        s.first_hits_query = "lantern";
        state.query = "/lantern";
        const std::vector<PaletteItem> rows = palette_results(state, s);
        ASSERT_EQ(rows.size(), 1u);
        const auto& hit = std::get<palette_row::TextHit>(rows.front());
        EXPECT_EQ(hit.path, "/v/a.md");
        ASSERT_TRUE(hit.line);
        EXPECT_EQ(hit.line->line, 4u);
        EXPECT_TRUE(state.results.scoring);
        state.query = "/lanterns";  // a key typed since: these hits answer another query
        EXPECT_TRUE(palette_results(state, s).empty());
    }
    search = &idx;
    PaletteSources s = sources();
    s.first_hits = &first;
    s.first_hits_query = "lantern";
    state.query = "/lantern";
    EXPECT_EQ(titles("/lantern"), (Titles{"=b"}));
    EXPECT_FALSE(state.results.scoring);
}

// The worker's whole answer to the query is the rows, answered (not scoring), while the notes
// are still taken in and after; for its own query only, where the index answers the others.
TEST_F(PaletteResultsTest, TheWorkersWholeAnswerIsTheQuerysRowsWhileItStands) {
    SearchIndex idx;
    idx.update_note("/v/b.md", "one\ntwo\nthe lantern\n", false);
    add("a.md");
    add("b.md");
    ScanHits whole;
    whole.hits.push_back({"/v/a.md", false, {Snippet{"a lantern", {{2, 9}}, 30}}, 1});
    whole.lines = {4};
    ScanHits first;
    first.hits.push_back({"/v/b.md", false, {}, 1});
    for (bool reading : {true, false}) {
        search = &idx;
        PaletteSources s = sources();
        s.search_reading = reading;
        s.first_hits = &first;
        s.first_hits_query = "lantern";
        s.whole_answer = &whole;
        s.whole_answer_query = "lantern";
        state.query = "/lantern";
        const std::vector<PaletteItem> rows = palette_results(state, s);
        ASSERT_EQ(rows.size(), 1u) << reading;
        const auto& hit = std::get<palette_row::TextHit>(rows.front());
        EXPECT_EQ(hit.path, "/v/a.md");
        ASSERT_TRUE(hit.line);
        EXPECT_EQ(hit.line->line, 4u);
        EXPECT_FALSE(state.results.scoring) << reading;
        state.query = "/two";
        const std::vector<PaletteItem> other = palette_results(state, s);
        if (reading) {
            EXPECT_TRUE(other.empty());
        } else {
            ASSERT_EQ(other.size(), 1u);
            EXPECT_EQ(std::get<palette_row::TextHit>(other.front()).path, "/v/b.md");
        }
    }
}

TEST(PalettePicker, TitleMatchesBeforeSubtitleMatches) {
    PalettePicker picker{"theme", "THEMES", "Pick a theme", {}, {}};
    picker.items = {{"dark", "Night", "dark theme", {}, true},
                    {"sol", "Solarised", "", {}, false},
                    {"light", "Day", "light theme", {}, false},
                    {"ng", "Nightingale", "", {}, false}};
    auto keys = [&](std::string_view q) {
        std::vector<std::string> out;
        for (const PaletteItem& i : picker_results(picker, q))
            out.push_back(std::get<palette_row::Picker>(i).key);
        return out;
    };
    EXPECT_EQ(keys(""), (Titles{"dark", "sol", "light", "ng"}));
    EXPECT_EQ(keys("night"), (Titles{"dark", "ng"}));
    EXPECT_EQ(keys("theme"), (Titles{"dark", "light"}));  // by subtitle, picker order on ties
    EXPECT_EQ(keys("xyz"), Titles{});
    EXPECT_EQ(build_palette_choice("theme", picker_results(picker, "day").front()),
              PaletteChoice(palette_choice::Picked{"theme", "light"}));
}

TEST(TagPrefix, TheLongestKnownTagEndingAtASpaceOrTheEnd) {
    const std::vector<std::string> tags = {"work", "work-notes", "\u00e9t\u00e9"};
    const struct {
        std::string query;
        std::size_t start, length;
    } cases[] = {
        {"Work-Notes and more words", 0, 10},
        {"work", 0, 4},
        {"workshop", 0, 0},
        {"wor", 0, 0},
        {"work notes", 0, 4},
        {"work", 7, 7},
        {"\u00c9T\u00c9 plans", 0, 5},
        {"", 0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(tag_prefix_length(tags, c.query, c.start), c.length) << c.query;
    // A tag whose length ends inside a character of the query doesn't count.
    const std::vector<std::string> short_tag = {"a"};
    EXPECT_EQ(tag_prefix_length(short_tag, "\u00e0", 0), 0u);
}

}  // namespace
}  // namespace tavrik
