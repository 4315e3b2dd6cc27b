#include "spell/dictionary_speller.h"

#include "spell/dictionary_file.h"
#include "spell/tests/dictionary_fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tavrik {
namespace {

using DictionaryFiles = test::DictionaryFolder;

TEST(DictionaryEncoding, SetLineSearch) {
    struct Case {
        std::string aff;
        std::optional<std::string> label;
        std::string encoding;
    } cases[] = {
        {"SET ISO8859-1\nTRY abc\n", "iso8859-1", "windows-1252"},
        {"\xEF\xBB\xBFSET ISO8859-1\n", "iso8859-1", "windows-1252"},       // after a UTF-8 mark
        {"# x\nSET  microsoft-cp1251  \r\n", "cp1251", "windows-1251"},
        {"SET TIS620-2533\n", "tis-620", "windows-874"},
        {"set UTF-8\nSETTINGS x\nSET\nSETx KOI8-R\nSET\tKOI8-R\n", "koi8-r", "koi8-r"},  // only a real SET line
        {"SET\r\n", "", "utf-8"},                                          // empty label: UTF-8
        {"SET\fISO-8859-2\n", "iso-8859-2", "iso-8859-2"},
        {"TRY abc\n", std::nullopt, "utf-8"},
        {"SET nothing-known\n", "nothing-known", "utf-8"},
        {"SET UTF-8\nSET ISO8859-1\n", "utf-8", "utf-8"},                 // the first line decides
        {"SET \xE9t\xE9\n", "\xEF\xBF\xBDt\xEF\xBF\xBD", "utf-8"},         // label bytes read as lossy UTF-8
        {std::string("\xFF\xFE" "S\0E\0T\0 \0K\0O\0I\0" "8\0-\0R\0\n\0", 24), std::nullopt, "utf-8"},  // UTF-16: not found
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dictionary_set_label(c.aff), c.label) << c.aff;
        EXPECT_EQ(dictionary_encoding(c.aff), c.encoding) << c.aff;
    }
}

TEST_F(DictionaryFiles, SizeCapAtThirtyTwoMebibytes) {
    const std::string exact = write("exact.aff", "");
    const std::string over = write("over.aff", "");
    ASSERT_EQ(::truncate(exact.c_str(), 33554432), 0);  // sparse: no real bytes written
    ASSERT_EQ(::truncate(over.c_str(), 33554433), 0);
    auto read = read_dictionary_file(exact);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->size(), 33554432u);
    auto refused = read_dictionary_file(over);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), over + ": over 32 MB");

    // An over-sized .aff ends the reading before the .dic is looked at.
    write("over.dic", "1\nword\n");
    auto speller = read_dictionary_text("over", over);
    ASSERT_FALSE(speller.ok());
    EXPECT_EQ(speller.error(), over + ": over 32 MB");
}

TEST_F(DictionaryFiles, MissingFilesNameThePath) {
    const std::string aff = write("lonely.aff", "SET UTF-8\n");
    auto speller = read_dictionary_text("lonely", aff);
    ASSERT_FALSE(speller.ok());
    EXPECT_EQ(speller.error(), (folder / "lonely.dic").string() + ": No such file or directory");
    auto missing = read_dictionary_file((folder / "none.aff").string());
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), (folder / "none.aff").string() + ": No such file or directory");
}

TEST_F(DictionaryFiles, WordListsHunspellWouldSilentlyRefuse) {
    struct Case {
        std::string dic;
        const char* reason;
    } cases[] = {
        {"", "the word list is empty"},
        {"\xEF\xBB\xBF", "the word list is empty"},  // only a mark
        {"hello\nworld\n", "the word list doesn't begin with its number of words"},
        {"0\n", "the word list doesn't begin with its number of words"},
        {"-3\nhello\n", "the word list doesn't begin with its number of words"},
        {"99999999999\nhello\n", "the word list doesn't begin with its number of words"},
    };
    for (const auto& c : cases) {
        const std::string aff = write_pair("bad", "SET UTF-8\n", c.dic);
        auto speller = read_dictionary_text("bad", aff);
        ASSERT_FALSE(speller.ok()) << c.dic;
        EXPECT_EQ(speller.error(), aff + ": " + c.reason);
    }
    EXPECT_EQ(word_list_problem(" 2 words\nab\ncd\n"), std::nullopt);  // read as Hunspell reads it
    EXPECT_EQ(word_list_problem("\xEF\xBB\xBF" "2\nab\ncd\n"), "the word list doesn't begin with its number of words");
}

TEST_F(DictionaryFiles, LegacyEncodingsReachHunspellAsUtf8) {
    struct Case {
        const char* name;
        std::string aff;
        std::string dic;
        std::string right;  // UTF-8
        std::string wrong;
    } cases[] = {
        {"latin1", "SET ISO8859-1\nTRY e\n", "2\ncaf\xE9\nna\xEFve\n", "café", "cafe"},
        {"latin1-mark", "\xEF\xBB\xBFSET ISO8859-1\n", "1\ncaf\xE9\n", "café", "cafx"},  // .dic still windows-1252
        {"cp1251", "SET microsoft-cp1251\n", "1\n\xEF\xF0\xE8\xE2\xE5\xF2\n", "привет", "превет"},
        {"tis620", "SET TIS620-2533\n", "1\n\xA1\xD2\xC3\n", "การ", "กา"},
        {"koi8", "# comment\nSET KOI8-R\n", "1\n\xD0\xD2\xC9\xD7\xC5\xD4\n", "привет", "привед"},
        {"utf16-dic", "SET ISO8859-1\n", std::string("\xFF\xFE" "1\0\n\0\xE9\0t\0\xE9\0\n\0", 14), "été", "ete"},
        {"no-set", "TRY a\n", "1\nna\xC3\xAFve\n", "naïve", "naive"},
    };
    for (const auto& c : cases) {
        const std::string aff = write_pair(c.name, c.aff, c.dic);
        auto speller = read_dictionary_text(c.name, aff);
        ASSERT_TRUE(speller.ok()) << c.name << ": " << speller.error();
        EXPECT_EQ((*speller)->check_words({c.right, c.wrong}), (std::vector<bool>{true, false})) << c.name;
        EXPECT_EQ((*speller)->language(), c.name);
        EXPECT_EQ((*speller)->name(), folder.string());
    }
}

TEST_F(DictionaryFiles, Utf16AffixFileHidesItsSetLine) {
    // The .aff decodes by its mark, but the byte search cannot see its SET line, so a .dic
    // without a mark is read as UTF-8.
    const std::string aff_text = "SET ISO8859-1\n";
    std::string aff = "\xFF\xFE";
    for (char c : aff_text) {
        aff.push_back(c);
        aff.push_back('\0');
    }
    const std::string path = write_pair("utf16", aff, "2\ncaf\xC3\xA9\nna\xEFve\n");
    auto speller = read_dictionary_text("utf16", path);
    ASSERT_TRUE(speller.ok()) << speller.error();
    EXPECT_EQ((*speller)->check_words({"café", "na\xEF\xBF\xBDve"}), (std::vector<bool>{true, true}));
}

TEST_F(DictionaryFiles, SuggestStopsAbove360Bytes) {
    const std::string aff = write_pair("long", "SET UTF-8\nTRY a\n", "1\n" + std::string(360, 'a') + "\n");
    auto speller = read_dictionary_text("long", aff);
    ASSERT_TRUE(speller.ok());
    EXPECT_TRUE((*speller)->suggest(std::string(361, 'a')).empty());
    // 360 bytes are handed to Hunspell (it may still have nothing to offer at that length).
    std::string near(359, 'a');
    near += 'b';
    (void)(*speller)->suggest(near);
    const std::string short_aff = write_pair("short", "SET UTF-8\nTRY abt\n", "1\ncat\n");
    auto small = read_dictionary_text("short", short_aff);
    ASSERT_TRUE(small.ok());
    EXPECT_EQ((*small)->suggest("cst"), std::vector<std::string>{"cat"});
}

TEST_F(DictionaryFiles, AddedWordsWorkWithFlagsButAreNotKept) {
    const std::string aff = write_pair("flags", "SET ISO8859-1\nSFX S Y 1\nSFX S 0 s .\n", "1\ntree/S\n");
    auto speller = read_dictionary_text("flags", aff);
    ASSERT_TRUE(speller.ok()) << speller.error();
    EXPECT_EQ((*speller)->check_words({"trees", "tavrik", "tavriks", "rôle"}), (std::vector<bool>{true, false, false, false}));
    EXPECT_FALSE((*speller)->add_word("tavrik/S"));
    EXPECT_FALSE((*speller)->add_word("rôle"));
    EXPECT_EQ((*speller)->check_words({"tavrik", "tavriks", "rôle"}), (std::vector<bool>{true, true, true}));
    EXPECT_FALSE((*speller)->add_word("two\nwords"));  // one line only
    EXPECT_EQ((*speller)->check_words({"two", "words"}), (std::vector<bool>{false, false}));
}

TEST(DictionaryAffix, SetLinesAreRewritten) {
    EXPECT_EQ(affix_text_as_utf8("SET ISO8859-1\nTRY a\nSETTINGS\nKEY b"), "SET UTF-8\nTRY a\nKEY b");
    EXPECT_EQ(affix_text_as_utf8(""), "SET UTF-8\n");
    EXPECT_EQ(affix_text_as_utf8("SET ISO8859-1\nTRY a\n", true), "SET UTF-8\nFLAG UTF-8\nTRY a\n");
    EXPECT_EQ(affix_text_as_utf8("SET ISO8859-1\nFLAG long\n", true), "SET UTF-8\nFLAG long\n");
}

TEST_F(DictionaryFiles, LegacyOneByteFlagsStayDistinct) {
    // \xE9 and \xE8 are two flags in Latin-1; as UTF-8 they share their first byte.
    const std::string aff = write_pair("flags8", "SET ISO8859-1\nSFX \xE9 Y 1\nSFX \xE9 0 s .\nSFX \xE8 Y 1\nSFX \xE8 0 x .\n",
                                       "2\nword/\xE9\nbox/\xE8\n");
    auto speller = read_dictionary_text("flags8", aff);
    ASSERT_TRUE(speller.ok()) << speller.error();
    EXPECT_EQ((*speller)->check_words({"words", "wordx", "boxx", "boxs"}), (std::vector<bool>{true, false, true, false}));
}

TEST_F(DictionaryFiles, BuiltAndFreedOnManyThreadsAtOnce) {
    // Hunspell's shared character table is counted by every dictionary: each loader frees its
    // dictionary before it builds the next (a language change during a load), so the table is
    // freed and made again while other threads build theirs, and every one still spells right
    // (the capitals are lowered through that table).
    const std::string aff = write_pair("many", "SET UTF-8\nSFX S Y 1\nSFX S 0 s .\n", "2\nrôle/S\ntree/S\n");
    std::unique_ptr<DictionarySpeller> kept;
    {
        auto first = read_dictionary_text("many", aff);
        ASSERT_TRUE(first.ok()) << first.error();
        kept = std::move(first.value());
    }
    constexpr int kThreads = 3;
    constexpr int kRounds = 150;
    std::vector<std::vector<bool>> verdicts(kThreads * kRounds);
    std::vector<std::thread> loaders;
    for (int t = 0; t < kThreads; ++t) {
        loaders.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                auto speller = read_dictionary_text("many", aff);
                if (!speller.ok()) continue;
                if (round % 2 == 1) (*speller)->add_word("tavrik");
                verdicts[t * kRounds + round] = (*speller)->check_words({"rôles", "RÔLES", "trees", "tavrik", "rôlex"});
            }  // freed before the next is built
        });
    }
    // Meanwhile the first one is freed on this thread.
    kept.reset();
    for (auto& loader : loaders) loader.join();
    for (int i = 0; i < kThreads * kRounds; ++i) {
        const bool added = (i % kRounds) % 2 == 1;
        EXPECT_EQ(verdicts[i], (std::vector<bool>{true, true, true, added, false})) << i;
    }
}

}  // namespace
}  // namespace tavrik
