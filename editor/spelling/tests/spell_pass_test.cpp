#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "core/markdown/parse.h"
#include "core/markdown/spell_words.h"
#include "core/text/rope.h"
#include "editor/spelling/spell_pass.h"
#include "shared/private_temp_dir.h"

namespace tavrik {
namespace {

// The pass over whole lines.
void spell_check_visible(SpellCache& cache, WordChecker& checker, const Rope& rope,
                         const std::vector<ParsedLine>& lines, const std::vector<LineIdx>& visible) {
    std::vector<SpellSpan> spans;
    for (const LineIdx line : visible) spans.push_back(SpellSpan{line});
    spell_check_spans(cache, checker, rope, lines, spans);
}

// Knows a handful of words; everything else is misspelt. Counts what it was asked.
class FakeChecker : public WordChecker {
public:
    std::set<std::string, std::less<>> known = {"the", "cat", "sat", "Hello", "don't", "and"};
    std::vector<std::string> asked;
    bool ready = true;
    std::uint64_t gen = 1;

    SpellAnswer check_word(std::string_view word) override {
        asked.emplace_back(word);
        if (!ready) return SpellAnswer::NotReady;
        return known.contains(word) ? SpellAnswer::Correct : SpellAnswer::Misspelt;
    }
    std::uint64_t generation() const override { return gen; }
};

struct Note {
    Rope rope;
    std::vector<ParsedLine> lines;
    explicit Note(std::string_view text) : rope(text), lines(parse_markdown(text, {})) {}
    std::vector<LineIdx> all() const {
        std::vector<LineIdx> v;
        for (std::size_t i = 0; i < lines.size(); ++i) v.emplace_back(i);
        return v;
    }
};

TEST(SpellWords, ChunkAndWordRules) {
    struct Case {
        const char* text;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"the cat http://x.org/a sat", {"the", "cat", "sat"}},
        {"see a.b or e.g. end.", {"see", "or", "end"}},
        {"don't say \u2019tis rock'n'roll", {"don't", "say", "tis", "rock'n'roll"}},
        {"x_y a@b c=d {e} f|g h^i j~k <l> m`n o\\p", {}},
        {"caf\u0065\u0301 na\u00efve", {"caf\u0065\u0301", "na\u00efve"}},
        {"(word), \"quoted\"!", {"word", "quoted"}},
        {"it's' end'", {"it's", "end"}},
        {"tab\tsep\u00a0nbsp", {"tab", "sep", "nbsp"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> got;
        const std::string_view text = c.text;
        for (const auto& w : spell_chunks(text, 0, text.size()))
            got.emplace_back(text.substr(w.start, w.end - w.start));
        EXPECT_EQ(got, c.want) << c.text;
    }
}

TEST(SpellWords, CheckableWords) {
    struct Case {
        const char* word;
        bool want;
    };
    const Case cases[] = {
        {"word", true},   {"Word", true},   {"don't", true},  {"\u00c9t\u00e9", true},
        {"WORD", false},  {"iPhone", false}, {"a", false},    {"", false},
        {"abc1", false},  {"x\u0663", false}, {"''", false},  {"\u00e9\u00c9", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_checkable_word(c.word), c.want) << c.word;
    EXPECT_TRUE(skip_spell_chunk("3.14"));
    EXPECT_FALSE(skip_spell_chunk("end."));
    EXPECT_FALSE(skip_spell_chunk(".start"));
    EXPECT_TRUE(skip_spell_chunk("\u00e9.\u00e9"));
}

// A stretch of a long line is checked alone: only its words, without the ones its ends cut,
// at their places in the line; a stretch of another place is checked again.
TEST(SpellPass, AStretchOfALongLine) {
    std::string line = "é ";  // two bytes for one character, before every stretch
    while (line.size() < 2000) line += "the cat sat ";
    const std::size_t typo_at = line.size();
    line += "mispelt ";
    while (line.size() < 4000) line += "the cat sat ";
    line += "wrongg ";
    Note note(line);
    FakeChecker checker;
    SpellCache cache;
    // From inside "cat" to inside "sat": both cut words are left out.
    const std::size_t from = typo_at - 6 * 12 + 5, to = typo_at + 8 + 12 * 3 + 9;
    spell_check_spans(cache, checker, note.rope, note.lines, {SpellSpan{LineIdx(0), from, to}});
    EXPECT_EQ(cache.lines[0].misspelt, (std::vector<SpellRange>{{typo_at - 1, typo_at - 1 + 7}}));
    for (const std::string& w : checker.asked) EXPECT_TRUE(w == "mispelt" || checker.known.contains(w)) << w;
    EXPECT_LT(checker.asked.size(), 40u);
    const std::uint64_t hash = cache.lines[0].hash;
    EXPECT_EQ(spell_text_of(note.rope, SpellSpan{LineIdx(0), from, to}).hash, hash);
    spell_check_spans(cache, checker, note.rope, note.lines, {SpellSpan{LineIdx(0), 3990, line.size() + 10}});
    EXPECT_NE(cache.lines[0].hash, hash);
    EXPECT_EQ(cache.lines[0].misspelt.size(), 1u);
}

TEST(SpellPass, LooksUpOnlyProse) {
    Note note(
        "# Helo heading\n"
        "the cat /path/x sat\n"
        "```\nmispelt code\n```\n"
        "**boldd** and `codee`\n"
        "see [[Linkk]] #tagg WORD iPhone abc1\n");
    FakeChecker checker;
    SpellCache cache;
    spell_check_visible(cache, checker, note.rope, note.lines, note.all());
    const std::vector<std::string> want = {"Helo", "heading", "the", "cat", "sat", "boldd", "and", "see"};
    EXPECT_EQ(checker.asked, want);
    EXPECT_EQ(cache.lines[0].misspelt, (std::vector<SpellRange>{{2, 6}, {7, 14}}));
    EXPECT_TRUE(cache.lines[1].misspelt.empty());
    EXPECT_EQ(cache.lines[5].misspelt, (std::vector<SpellRange>{{2, 7}}));
}

TEST(SpellPass, UnchangedLinesCostNothingAndGenerationClears) {
    Note note("the cat\nnope \u00e9t\u00e9x\n");
    FakeChecker checker;
    SpellCache cache;
    spell_check_visible(cache, checker, note.rope, note.lines, note.all());
    const auto first = checker.asked.size();
    // Char offsets, not bytes: "étéx" starts at char 5.
    EXPECT_EQ(cache.lines[1].misspelt, (std::vector<SpellRange>{{0, 4}, {5, 9}}));
    spell_check_visible(cache, checker, note.rope, note.lines, note.all());
    EXPECT_EQ(checker.asked.size(), first);
    checker.gen = 2;
    checker.known.insert("nope");
    spell_check_visible(cache, checker, note.rope, note.lines, note.all());
    EXPECT_EQ(checker.asked.size(), 2 * first);
    EXPECT_EQ(cache.lines[1].misspelt, (std::vector<SpellRange>{{5, 9}}));
    // Lines past the parse are skipped.
    spell_check_visible(cache, checker, note.rope, note.lines, {LineIdx(99)});
}

TEST(SpellPass, NotReadyLinesAreCheckedAgain) {
    Note note("teh cat\n");
    FakeChecker checker;
    checker.ready = false;
    SpellCache cache;
    spell_check_visible(cache, checker, note.rope, note.lines, {LineIdx(0)});
    EXPECT_FALSE(cache.lines.contains(0));
    checker.ready = true;
    spell_check_visible(cache, checker, note.rope, note.lines, {LineIdx(0)});
    ASSERT_TRUE(cache.lines.contains(0));
    EXPECT_EQ(cache.lines[0].misspelt, (std::vector<SpellRange>{{0, 3}}));
}

TEST(SpellPass, CacheIsBounded) {
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "cat\n";
    Note note(text);
    FakeChecker checker;
    SpellCache cache;
    spell_check_visible(cache, checker, note.rope, note.lines, note.all());
    EXPECT_GT(cache.lines.size(), spell_cache_max_lines);
    spell_check_visible(cache, checker, note.rope, note.lines, {LineIdx(0)});
    EXPECT_EQ(cache.lines.size(), 1u);
}

TEST(PersonalWords, ReadTrimmedLines) {
    const auto dir = private_temp_dir("tavrik-words");
    ASSERT_TRUE(dir.ok());
    const auto file = *dir / "words.txt";
    std::ofstream(file, std::ios::binary) << "  tavrik \r\n\nRust\n\u00e9t\u00e9";
    EXPECT_EQ(read_personal_words_from(file), (std::vector<std::string>{"tavrik", "Rust", "\u00e9t\u00e9"}));
    std::ofstream(file, std::ios::binary) << "bad\xff\n";
    EXPECT_TRUE(read_personal_words_from(file).empty());
    EXPECT_TRUE(read_personal_words_from(*dir / "missing.txt").empty());
    std::filesystem::remove_all(*dir);
}

TEST(PersonalWords, BlankListsGiveNoWordsAndRepeatsStay) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"", {}},
        {" \n\t\r\n\n", {}},
        {"b\na\nb\n", {"b", "a", "b"}},
        {"one two\r\n", {"one two"}},
    };
    for (const auto& [text, words] : cases) EXPECT_EQ(personal_word_list(text), words) << text;
}

}  // namespace
}  // namespace tavrik
