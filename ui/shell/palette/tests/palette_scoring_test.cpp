#include <gtest/gtest.h>

#include <algorithm>

#include <fstream>

#include "core/vault/vault_index.h"
#include "shared/utf8.h"
#include "ui/shell/palette/palette_scoring.h"

namespace tavrik {
namespace {

std::optional<int> fuzzy(std::u32string_view q, std::u32string_view c) {
    return fuzzy_score(q, c);
}

TEST(PaletteScoring, FuzzyScoreWorkedFigures) {
    EXPECT_EQ(fuzzy(U"ac", U"ab cd"), 39);
    EXPECT_EQ(fuzzy(U"abc", U"abc"), 76);
    EXPECT_EQ(fuzzy(U"acb", U"abc"), std::nullopt);
    EXPECT_EQ(fuzzy(U"x", U"abc"), std::nullopt);
    // "-", "/" and "_" start words as a blank does.
    EXPECT_EQ(fuzzy(U"b", U"a-b"), 20);
    EXPECT_EQ(fuzzy(U"b", U"a/b"), 20);
    EXPECT_EQ(fuzzy(U"b", U"a_b"), 20);
    EXPECT_EQ(fuzzy(U"b", U"a.b"), 4);
}

TEST(PaletteScoring, MatchesAnyText) {
    EXPECT_EQ(palette_matches("A C", "ab cd"), 39);  // case and blanks of the query do not count
    EXPECT_EQ(palette_matches("", "abcdefgh"), -2);
    EXPECT_EQ(palette_matches("  ", "abcdefghijkl"), -3);
    EXPECT_EQ(palette_matches("zz", "abc"), std::nullopt);
    EXPECT_TRUE(palette_matches("straße", "STRASSE-Straße"));
}

struct Vault {
    VaultIndex index;
    std::filesystem::path folder = "/v";
    PaletteNote note(const std::string& rel, std::optional<std::string> title = std::nullopt) {
        const std::filesystem::path p = folder / rel;
        index_insert(index, p, build_note_entry(""));
        if (title) entry_for_path(index, p).title = title;
        std::string tree = p.filename().string();
        tree = tree.substr(0, tree.rfind('.'));
        return {p, tree};
    }
};

TEST(PaletteScoring, NoteLabelParts) {
    Vault v;
    v.note("top.md");
    v.note("work/deep/plan.md");
    v.note("work/titled.md", "Quarterly plan");
    v.note(".hidden");
    v.note("archive.tar.gz");
    const struct {
        const char* path;
        const char* name;
        std::optional<std::string> folder;
    } cases[] = {
        {"/v/top.md", "top", std::nullopt},
        {"/v/work/deep/plan.md", "plan", "work/deep"},
        {"/v/work/titled.md", "Quarterly plan", "work"},
        {"/v/.hidden", ".hidden", std::nullopt},
        {"/v/archive.tar.gz", "archive.tar", std::nullopt},
        {"/elsewhere/x.md", "x", "/elsewhere"},
    };
    for (const auto& c : cases) {
        const NoteLabel label = note_label_parts(c.path, v.folder, v.index);
        EXPECT_EQ(label.name, c.name) << c.path;
        EXPECT_EQ(label.folder, c.folder) << c.path;
    }
    const NoteRowTexts texts = note_row_texts("/v/top.md", v.folder, v.index);
    EXPECT_EQ(texts.title, "top");
    EXPECT_EQ(texts.subtitle, "");
}

TEST(PaletteScoring, NoteScores) {
    Vault v;
    const PaletteNote abc = v.note("abc.md");
    const PaletteNote renamed = v.note("work/rename plan.md");
    const PaletteNote other = v.note("zeta.md");
    const std::vector<std::filesystem::path> recent = {"/v/zeta.md", "/v/x.md", "/v/abc.md"};

    NoteScoring empty("  ", recent, v.folder, v.index);
    EXPECT_EQ(palette_score(empty, abc), 980);  // third in the recent list
    EXPECT_EQ(palette_score(empty, other), 1000);
    EXPECT_EQ(palette_score(empty, renamed), 0);  // still a candidate

    NoteScoring q("abc", recent, v.folder, v.index);
    EXPECT_EQ(palette_score(q, abc), 116);
    EXPECT_EQ(palette_score(q, other), std::nullopt);

    NoteScoring folder("work/ren", recent, v.folder, v.index);
    EXPECT_TRUE(palette_score(folder, renamed));
    EXPECT_FALSE(palette_score(folder, abc));
}

TEST(PaletteScoring, TreeNameJoinsTheCandidateWhenTheTitleDiffers) {
    Vault v;
    const PaletteNote titled = v.note("file-name.md", "Shown title");
    NoteScoring by_file("filename", {}, v.folder, v.index);
    EXPECT_TRUE(palette_score(by_file, titled));
    NoteScoring by_title("shown", {}, v.folder, v.index);
    const auto with_bonus = palette_score(by_title, titled);
    NoteScoring spread("s h o w n", {}, v.folder, v.index);
    const auto without_bonus = palette_score(spread, titled);
    ASSERT_TRUE(with_bonus && without_bonus);
    EXPECT_EQ(*with_bonus - *without_bonus, 40);  // the typed query occurs in the name
}

TEST(PaletteScoring, CommandScores) {
    const PaletteCommandEntry rename{"rename_note", "Note", "Rename note", std::nullopt};
    const PaletteCommandEntry other{"close_tab", "Tabs", "Close tab", std::nullopt};
    CommandScoring q("note ren", {});
    const auto s = command_score(q, rename);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->score, 176);
    EXPECT_EQ(s->text, "note: rename note");
    EXPECT_FALSE(command_score(q, other));

    const std::vector<std::string> recent = {"rename_note", "close_tab"};
    CommandScoring with_recent("note ren", recent);
    EXPECT_EQ(command_score(with_recent, rename)->score, 196);
    CommandScoring empty("", recent);
    EXPECT_EQ(command_score(empty, rename)->score, 1000);
    EXPECT_EQ(command_score(empty, other)->score, 990);
}

// The order the palette lists commands in for a query, most recent first among `recent`.
std::vector<std::string> command_order(std::string_view query, const std::vector<PaletteCommandEntry>& entries,
                                       const std::vector<std::string>& recent = {}) {
    CommandScoring scoring(query, recent);
    std::vector<std::pair<int, std::string>> scored;
    for (const PaletteCommandEntry& e : entries)
        if (auto sc = command_score(scoring, e)) scored.push_back({-sc->score, sc->text});
    std::sort(scored.begin(), scored.end());
    std::vector<std::string> out;
    for (const auto& [score, text] : scored) out.push_back(text);
    return out;
}

TEST(PaletteScoring, SearchWordsExactTitlesAndLabelStartsRankFirst) {
    const std::vector<PaletteCommandEntry> entries = {
        {"board.new", "Canvas", "New canvas", std::nullopt, "board"},
        {"close_split", "View", "Close split", std::nullopt, ""},
        {"split_right", "View", "Split right", std::nullopt, ""},
        {"split_down", "View", "Split down", std::nullopt, ""},
        {"toggle_sidebar", "View", "Toggle sidebar", std::nullopt, ""},
        {"settings", "App", "Settings", std::nullopt, "preferences options"},
        {"open_settings_file", "App", "Open settings file", std::nullopt, ""},
    };
    const struct {
        const char* query;
        std::vector<std::string> recent;
        std::vector<std::string> first;
    } cases[] = {
        // A search word finds the command its label doesn't name.
        {"board", {}, {"canvas: new canvas"}},
        // Labels that begin with the query come before one that holds it later.
        {"split", {}, {"view: split down", "view: split right", "view: close split"}},
        {"split", {"close_split"}, {"view: split down", "view: split right", "view: close split"}},
        // The exact title ranks above a recently run command that also matches.
        {"settings", {"open_settings_file"}, {"app: settings", "app: open settings file"}},
        {"preferences", {}, {"app: settings"}},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> order = command_order(c.query, entries, c.recent);
        ASSERT_GE(order.size(), c.first.size()) << c.query;
        EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(c.first.size())),
                  c.first)
            << c.query;
    }
}

// Lower-casing agrees with Python's str.lower() applied to each character, over a word list.
TEST(PaletteScoring, CaseFoldingMatchesPythonLower) {
    std::ifstream in(std::string(TAVRIK_TEST_DATA) + "/case_folding.tsv");
    ASSERT_TRUE(in) << "missing case_folding.tsv";
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        const auto tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos);
        const std::string word = line.substr(0, tab);
        const std::string lower = line.substr(tab + 1);
        std::u32string got;
        append_lower_chars(got, word, false);
        std::u32string expected;
        for (std::size_t i = 0; i < lower.size();) expected.push_back(next_utf8(lower, i));
        EXPECT_EQ(got, expected) << word;
        EXPECT_TRUE(palette_matches(word, lower)) << word;
        ++rows;
    }
    EXPECT_GT(rows, 20);
}

}  // namespace
}  // namespace tavrik
