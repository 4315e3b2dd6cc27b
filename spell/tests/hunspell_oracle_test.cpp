// check_words against the hunspell command on the same dictionaries: the system's en_US,
// and ru_RU turned into KOI8-R with a legacy SET line (the command reads that encoding
// itself; we decode it by hand and hand Hunspell UTF-8).

#include "spell/dictionary_speller.h"

#include "shared/tests/outside_tools.h"
#include "spell/tests/dictionary_fixture.h"
#include "spell/tests/run_tool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tavrik {
namespace {

using HunspellOracle = test::DictionaryFolder;

std::vector<std::string> read_words(const std::string& name) {
    std::ifstream in(std::filesystem::path(TAVRIK_TEST_DATA) / name);
    std::vector<std::string> words;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) words.push_back(line);
    }
    return words;
}

std::string joined_lines(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& w : words) out += w + "\n";
    return out;
}

// The words the command calls misspelt, reading UTF-8 input.
std::optional<std::set<std::string>> command_misspelt(const std::string& dictionary_base,
                                                      const std::vector<std::string>& words) {
    auto out = test::run_tool({"hunspell", "-d", dictionary_base, "-i", "utf-8", "-l"}, joined_lines(words));
    if (!out) return std::nullopt;
    std::set<std::string> misspelt;
    std::istringstream lines(*out);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) misspelt.insert(line);
    }
    return misspelt;
}

std::set<std::string> our_misspelt(Speller& speller, const std::vector<std::string>& words) {
    const std::vector<bool> right = speller.check_words(words);
    std::set<std::string> misspelt;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (!right[i]) misspelt.insert(words[i]);
    }
    return misspelt;
}

TEST_F(HunspellOracle, SystemEnglishDictionary) {
    if (!test::tool_exists("hunspell")) TAVRIK_MISSING_TOOL("the hunspell command is missing");
    if (!std::filesystem::exists("/usr/share/hunspell/en_US.aff")) TAVRIK_MISSING_TOOL("hunspell-en-us is missing");
    const auto words = read_words("en_words.txt");
    auto speller = read_dictionary_text("en_US", "/usr/share/hunspell/en_US.aff");
    ASSERT_TRUE(speller.ok()) << speller.error();
    const auto expected = command_misspelt("/usr/share/hunspell/en_US", words);
    ASSERT_TRUE(expected.has_value());
    EXPECT_GT(expected->size(), 20u);
    EXPECT_EQ(our_misspelt(**speller, words), *expected);
}

TEST_F(HunspellOracle, LegacySetLineDictionary) {
    if (!test::tool_exists("hunspell") || !test::tool_exists("iconv")) {
        TAVRIK_MISSING_TOOL("the hunspell or iconv command is missing");
    }
    if (!std::filesystem::exists("/usr/share/hunspell/ru_RU.aff")) TAVRIK_MISSING_TOOL("hunspell-ru is missing");
    // ru_RU in KOI8-R, its SET line saying so.
    auto aff = test::run_tool({"iconv", "-c", "-f", "UTF-8", "-t", "KOI8-R", "/usr/share/hunspell/ru_RU.aff"}, {}, true);
    auto dic = test::run_tool({"iconv", "-c", "-f", "UTF-8", "-t", "KOI8-R", "/usr/share/hunspell/ru_RU.dic"}, {}, true);
    ASSERT_TRUE(aff && dic);
    std::string legacy_aff;
    std::istringstream lines(*aff);
    for (std::string line; std::getline(lines, line);) legacy_aff += (line.rfind("SET", 0) == 0 ? "SET KOI8-R" : line) + "\n";
    ASSERT_NE(legacy_aff.find("SET KOI8-R"), std::string::npos);
    const std::string aff_path = write_pair("ru_KOI", legacy_aff, *dic);

    const auto words = read_words("ru_words.txt");
    auto speller = read_dictionary_text("ru_KOI", aff_path);
    ASSERT_TRUE(speller.ok()) << speller.error();
    const auto expected = command_misspelt((folder / "ru_KOI").string(), words);
    ASSERT_TRUE(expected.has_value());
    EXPECT_GE(expected->size(), 5u);
    EXPECT_EQ(our_misspelt(**speller, words), *expected);
}

TEST_F(HunspellOracle, LegacyOneByteFlags) {
    if (!test::tool_exists("hunspell")) TAVRIK_MISSING_TOOL("the hunspell command is missing");
    const std::string aff_path = write_pair(
        "flags8", "SET ISO8859-1\nSFX \xE9 Y 1\nSFX \xE9 0 s .\nSFX \xE8 Y 2\nSFX \xE8 0 x .\nSFX \xE8 0 \xE9 .\n",
        "3\nword/\xE9\nbox/\xE8\ncaf\xE9/\xE9\xE8\n");
    const std::vector<std::string> words = {"word", "words", "wordx", "box", "boxx", "boxs", "boxé",
                                            "café", "cafés", "caféx", "caféé", "cafe"};
    auto speller = read_dictionary_text("flags8", aff_path);
    ASSERT_TRUE(speller.ok()) << speller.error();
    const auto expected = command_misspelt((folder / "flags8").string(), words);
    ASSERT_TRUE(expected.has_value());
    EXPECT_GE(expected->size(), 3u);
    EXPECT_EQ(our_misspelt(**speller, words), *expected);
}

}  // namespace
}  // namespace tavrik
