#include "plugin/signers_file.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

#include <gtest/gtest.h>

#include "plugin/tests/record_test_util.h"

using namespace tavrik;
using tavrik::record_test::hex;
using tavrik::record_test::random_signers_log;
using tavrik::record_test::read_data;
namespace fs = std::filesystem;

namespace {

SignersLog three_changes() {
    return SignersLog{{
        {1, Kind::Add, hex("1a", 32), hex("1a", 32), "", hex("5a", 64)},
        {2, Kind::Add, hex("2b", 32), hex("1a", 32), hex("d1", 32), hex("5b", 64)},
        {3, Kind::Remove, hex("1a", 32), hex("2b", 32), hex("d2", 32), hex("5c", 64)},
    }};
}

// The message: the rendering's last line.
std::string last_line(const std::string& error) {
    std::string e = error;
    if (!e.empty() && e.back() == '\n') e.pop_back();
    return e.substr(e.rfind('\n') + 1);
}

const std::string kChange = "[[change]]\nseq = 1\nchange = \"add\"\nkey = \"k\"\nby = \"b\"\nprev = \"\"\nsig = \"s\"\n";

}  // namespace

TEST(SignersFile, WritesTheHeaderAndTheChangesByteForByte) {
    auto empty = signers_text(SignersLog{});
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(*empty, read_data("signers_empty.toml"));
    auto three = signers_text(three_changes());
    ASSERT_TRUE(three.ok());
    EXPECT_EQ(*three, read_data("signers_three.toml"));

    auto back = parse_signers_log(read_data("signers_three.toml"));
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, three_changes());
    auto only_header = parse_signers_log(kSignersHeader);
    ASSERT_TRUE(only_header.ok());
    EXPECT_TRUE(only_header->changes.empty());
}

TEST(SignersFile, ReadsWhatTheRecordAllows) {
    // No prev reads as empty and is written back as an empty string; other top-level keys
    // are dropped; hex forms are not judged here; the array form and inline tables read.
    auto log = parse_signers_log("owner = \"me\"\n[[change]]\nseq = 1\nchange = \"add\"\nkey = \"ABC\"\nby = \"b\"\nsig = \"s\"\n");
    ASSERT_TRUE(log.ok()) << log.error();
    ASSERT_EQ(log->changes.size(), 1u);
    EXPECT_EQ(log->changes[0].prev, "");
    EXPECT_EQ(log->changes[0].key, "ABC");
    auto text = signers_text(*log);
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(text->substr(kSignersHeader.size()),
              "[[change]]\nseq = 1\nchange = \"add\"\nkey = \"ABC\"\nby = \"b\"\nprev = \"\"\nsig = \"s\"\n");

    auto forms = parse_signers_log(
        "change = [[2, \"remove\", \"k\", \"b\", \"p\", \"s\"], { seq = 3, change = \"add\", key = \"k2\", by = \"b\", sig = \"s2\" }]\n");
    ASSERT_TRUE(forms.ok()) << forms.error();
    EXPECT_EQ(forms->changes, (std::vector<Change>{{2, Kind::Remove, "k", "b", "p", "s"}, {3, Kind::Add, "k2", "b", "", "s2"}}));
}

TEST(SignersFile, RefusalsNameTheFileAndGiveTheReadersMessage) {
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {kChange + "extra = 1\n", "unknown field `extra`, expected one of `seq`, `change`, `key`, `by`, `prev`, `sig`"},
        {"[[change]]\nseq = 1\nchange = \"add\"\nby = \"b\"\n", "missing field `key`"},
        {"[[change]]\nchange = \"add\"\n", "missing field `seq`"},
        {"change = \"x\"\n", "invalid type: string \"x\", expected a sequence"},
        {"change = [1]\n", "invalid type: integer `1`, expected struct Change"},
        {"[[change]]\nseq = -1\n", "invalid value: integer `-1`, expected u64"},
        {"[[change]]\nseq = 1.0\n", "invalid type: floating point `1.0`, expected u64"},
        {"[[change]]\nseq = 9223372036854775808\n", "number too large to fit in target type"},
        {"[[change]]\nchange = \"rename\"\n", "unknown variant `rename`, expected `add` or `remove`"},
        {"[[change]]\nchange = { add = \"\" }\n", "invalid type: map, expected a string"},
        {"[[change]]\nby = 1979-05-27\n", "invalid type: map, expected a string"},
        {"[[change]]\nkey = true\n", "invalid type: boolean `true`, expected a string"},
        {"change = [[1, \"add\", \"k\", \"b\"]]\n", "invalid length 5, expected struct Change with 6 elements"},
        {"change = [[1, \"add\"]]\n", "invalid length 2, expected struct Change with 6 elements"},
    };
    for (const auto& c : cases) {
        auto log = parse_signers_log(c.text);
        ASSERT_FALSE(log.ok()) << c.text;
        EXPECT_TRUE(log.error().starts_with("signers.toml: TOML parse error at line ")) << log.error();
        EXPECT_EQ(last_line(log.error()), c.message) << c.text;
    }
    EXPECT_TRUE(parse_signers_log("[[change]\n").error().starts_with("signers.toml: TOML parse error at line 1"));
}

TEST(SignersFile, ThePlaceCountsCharactersNotBytes) {
    const std::string line = "change = [{ key = \"ключ\", by = \"é\", seq = -1, change = \"add\", sig = \"s\" }]";
    auto log = parse_signers_log("# first line\n" + line + "\n");
    ASSERT_FALSE(log.ok());
    EXPECT_EQ(log.error(), "signers.toml: TOML parse error at line 2, column 43\n"
                           "  |\n"
                           "2 | " + line + "\n"
                           "  |" + std::string(43, ' ') + "^^\n"
                           "invalid value: integer `-1`, expected u64\n");
}

TEST(SignersFile, WhatCannotBeWrittenIsAnErrorNotTheHeaderAlone) {
    SignersLog big = three_changes();
    big.changes[2].seq = 9223372036854775808ull;
    EXPECT_FALSE(signers_text(big).ok());
    SignersLog bad = three_changes();
    bad.changes[0].sig = "\x80";
    EXPECT_FALSE(signers_text(bad).ok());
}

TEST(SignersFile, ReadsAPluginFolder) {
    fs::path dir = fs::temp_directory_path() / ("tavrik_signers_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto none = read_signers_file(dir);
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none->has_value());

    std::ofstream(dir / "signers.toml", std::ios::binary) << read_data("signers_three.toml");
    auto three = read_signers_file(dir);
    ASSERT_TRUE(three.ok()) << three.error();
    EXPECT_EQ(three->value(), three_changes());

    std::ofstream(dir / "signers.toml", std::ios::binary | std::ios::trunc) << "change = [\"\xff\"]\n";
    auto not_text = read_signers_file(dir);
    ASSERT_FALSE(not_text.ok());
    EXPECT_EQ(not_text.error(), "signers.toml: not UTF-8 text");

    std::ofstream(dir / "signers.toml", std::ios::binary | std::ios::trunc) << "change = 1\n";
    auto bad = read_signers_file(dir);
    ASSERT_FALSE(bad.ok());
    EXPECT_TRUE(bad.error().starts_with("signers.toml: TOML parse error at line 1, column 10\n")) << bad.error();
    fs::remove_all(dir);
}

TEST(SignersFile, RandomLogsReadBackEqual) {
    std::mt19937 rng(104);
    for (int round = 0; round < 300; ++round) {
        SignersLog log = random_signers_log(rng);
        auto text = signers_text(log);
        ASSERT_TRUE(text.ok());
        auto back = parse_signers_log(*text);
        ASSERT_TRUE(back.ok()) << *text << back.error();
        EXPECT_EQ(*back, log);
    }
}
