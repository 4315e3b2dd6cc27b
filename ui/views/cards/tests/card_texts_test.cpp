#include <gtest/gtest.h>

#include <fstream>
#include <numeric>
#include <sstream>

#include "ui/views/cards/card_texts.h"
#include "ui/views/cards/file_kind_label.h"
#include "ui/views/cards/tag_order.h"

namespace tavrik {
namespace {

std::vector<std::string> read_lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> sorted_names(const std::vector<std::string>& names) {
    std::vector<std::size_t> order(names.size());
    std::iota(order.begin(), order.end(), 0);
    sort_tag_positions(names, order);
    std::vector<std::string> out;
    for (std::size_t p : order) out.push_back(names[p]);
    return out;
}

TEST(TagOrder, PlainBeforeNestedAndCaseIgnored) {
    EXPECT_EQ(sorted_names({"zeta", "Alpha/beta", "alpha", "Beta"}),
              (std::vector<std::string>{"alpha", "Beta", "zeta", "Alpha/beta"}));
    EXPECT_EQ(sorted_names({"Tag", "x", "tag"}), (std::vector<std::string>{"Tag", "tag", "x"}));
    EXPECT_EQ(sorted_names({"tag", "Tag"}), (std::vector<std::string>{"tag", "Tag"}));
    EXPECT_EQ(sorted_names({"abc", "ab"}), (std::vector<std::string>{"ab", "abc"}));
    EXPECT_EQ(sorted_names({"a/b", "z"}), (std::vector<std::string>{"z", "a/b"}));
    EXPECT_TRUE(sorted_names({}).empty());
    EXPECT_EQ(sorted_names({"one"}), (std::vector<std::string>{"one"}));
}

// tag_corpus_sorted.txt was made by Python:
// sorted(corpus, key=lambda t: ('/' in t, t.lower().encode()))
TEST(TagOrder, MatchesPythonFullLowerCaseOverCorpus) {
    const std::string dir = std::string(TAVRIK_TEST_DATA) + "/";
    std::vector<std::string> corpus = read_lines(dir + "tag_corpus.txt");
    std::vector<std::string> expected = read_lines(dir + "tag_corpus_sorted.txt");
    ASSERT_GT(corpus.size(), 30u);
    EXPECT_EQ(sorted_names(corpus), expected);
    // The pairwise form agrees with the sort.
    for (std::size_t i = 0; i + 1 < expected.size(); ++i) {
        std::vector<std::string> pair{expected[i + 1], expected[i]};
        EXPECT_FALSE(tag_name_less(pair, 0, 1)) << expected[i] << " / " << expected[i + 1];
    }
}

TEST(TagOrder, ChipsCarryLabelAndCount) {
    std::vector<TagDisplay> displays{{"#a", "3"}, {"#b", "1"}};
    std::vector<std::size_t> at{1, 0};
    std::vector<Chip> chips = chips_at(at, displays);
    ASSERT_EQ(chips.size(), 2u);
    EXPECT_EQ(chips[0].label, "#b");
    EXPECT_EQ(chips[0].detail, "1");
    EXPECT_FALSE(chips[0].icon.present());
}

TEST(FileKindLabel, Table) {
    struct Case {
        const char* path;
        const char* label;
        const char* color;
    } cases[] = {
        {"photo.JPG", "JPG image", "blue"},
        {"a/b/pic.webp", "WEBP image", "blue"},
        {"Archive.TAR", "TAR archive", "yellow"},
        {"song.flac", "FLAC audio", "purple"},
        {"clip.mkv", "MKV video", "pink"},
        {"conf.toml", "TOML text file", "gray"},
        {"report.docx", "Document", "blue"},
        {"notes.pdf", "PDF document", "red"},
        {"sheet.csv", "Spreadsheet", "green"},
        {"deck.key", "Presentation", "orange"},
        {"Makefile", "File", "teal"},
        {".gitignore", "File", "teal"},
        {"dir/..", "File", "teal"},
        {"", "File", "teal"},
        {"data.parquet", "PARQUET file", "teal"},
        {"a.b", "B file", "teal"},
        {"straße.ß", "SS file", "teal"},
    };
    for (const Case& c : cases) {
        FileKindLabel got = file_kind_label(c.path);
        EXPECT_EQ(got.label, c.label) << c.path;
        EXPECT_EQ(got.color, c.color) << c.path;
    }
}

TEST(CardTexts, SizesCountsAndReadingTime) {
    EXPECT_EQ(size_text(0), "0 B");
    EXPECT_EQ(size_text(1023), "1023 B");
    EXPECT_EQ(size_text(1024), "1.0 KB");
    EXPECT_EQ(size_text(1048575), "1024.0 KB");
    EXPECT_EQ(size_text(1048576), "1.0 MB");
    EXPECT_EQ(size_text(5ull << 40), "5242880.0 MB");

    EXPECT_EQ(card_reading_time(229), "<1 min");
    EXPECT_EQ(card_reading_time(230), "1 min");
    EXPECT_EQ(card_reading_time(231), "2 min");
    EXPECT_EQ(count_text(1, "word", "words"), "1 word");
    EXPECT_EQ(count_text(0, "note", "notes"), "0 notes");
    EXPECT_EQ(count_text(12345, "file", "files"), "12,345 files");
}

TEST(CardTexts, DateLines) {
    const std::uint64_t now = 1'700'000'000;
    // A property holding a date wins over the file time.
    EXPECT_EQ(date_line_value(std::string("2023-11-13"), now - 60, now), "yesterday");
    EXPECT_EQ(date_line_value(std::string("someday"), now - 60, now), "someday");
    EXPECT_EQ(date_line_value(std::nullopt, static_cast<std::int64_t>(now - 120), now), "2 minutes ago");
    EXPECT_EQ(date_line_value(std::nullopt, std::nullopt, now), std::nullopt);
}

TEST(CardTexts, StemLabels) {
    EXPECT_EQ(file_stem_label("a/b/plan.v2.md"), "plan.v2");
    EXPECT_EQ(file_stem_label("a/.hidden"), ".hidden");
    EXPECT_EQ(file_stem_label("README"), "README");
}

TEST(CardTexts, FolderDescription) {
    EXPECT_EQ(folder_description("---\ntitle: x\n---\nHello\n# Head\n\nworld\n"), "Hello world");
    EXPECT_EQ(folder_description("---\r\ntitle: x\r\n---\r\n  Hello \r\nworld"), "Hello world");
    EXPECT_EQ(folder_description("---\ntitle: x\nHello\n"), std::nullopt);
    EXPECT_EQ(folder_description("# Only a heading\n\n"), std::nullopt);
    EXPECT_EQ(folder_description("Plain text"), "Plain text");
    std::string long_text(100, 'a');
    long_text += std::string(100, 'e');
    std::string cut = *folder_description(long_text + "é");
    EXPECT_EQ(cut, std::string(100, 'a') + std::string(80, 'e') + "…");
    // Cutting never splits a character.
    std::string accents;
    for (int i = 0; i < 200; ++i) accents += "é";
    EXPECT_EQ(*folder_description(accents), accents.substr(0, 360) + "…");
}

}  // namespace
}  // namespace tavrik
