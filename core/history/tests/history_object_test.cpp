#include "core/history/history_object.h"

#include <gtest/gtest.h>

#include "shared/tests/outside_tools.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "shared/hex.h"

namespace tavrik {
namespace {

std::string from_hex(std::string_view hex) {
    auto bytes = hex_decode(hex);
    EXPECT_TRUE(bytes.has_value()) << hex;
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

TEST(ObjectId, MatchesRecordedPythonDigests) {
    std::ifstream in(std::string(TAVRIK_TEST_DATA) + "/object_ids.tsv");
    ASSERT_TRUE(in);
    std::string line;
    int checked = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const auto tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos);
        EXPECT_EQ(object_id(from_hex(line.substr(0, tab))), line.substr(tab + 1));
        ++checked;
    }
    EXPECT_GE(checked, 7);
    EXPECT_EQ(object_id("W\n"), "7062c0dcd502ab26e450e2881a89cae3");
}

TEST(ObjectId, MatchesPythonHashlibOnRandomBytes) {
    if (std::system("python3 -c 'import hashlib' >/dev/null 2>&1") != 0) {
        TAVRIK_MISSING_TOOL("python3 with hashlib is not available");
    }
    std::mt19937 rng(99);
    std::vector<std::string> inputs;
    for (int i = 0; i < 40; ++i) {
        std::string bytes(rng() % 300, '\0');
        for (char& c : bytes) c = static_cast<char>(rng());
        inputs.push_back(bytes);
    }
    const auto file = std::filesystem::temp_directory_path() /
                      ("history_ids_" + std::to_string(::getpid()) + ".txt");
    {
        std::ofstream out(file);
        for (const auto& bytes : inputs) out << hex_encode(bytes) << "\n";
    }
    const std::string command =
        "python3 -c \"import sys,hashlib\nfor l in open(sys.argv[1]): "
        "print(hashlib.sha256(bytes.fromhex(l.strip())).hexdigest()[:32])\" " +
        file.string();
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    ::pclose(pipe);
    std::filesystem::remove(file);

    std::istringstream lines(output);
    for (const auto& bytes : inputs) {
        std::string expected;
        ASSERT_TRUE(std::getline(lines, expected));
        EXPECT_EQ(object_id(bytes), expected);
    }
}

TEST(ObjectPath, FolderIsTheFirstTwoCharactersOr00) {
    const std::filesystem::path root = "/v/.tavrik/history";
    EXPECT_EQ(object_path(root, "7062c0dcd502ab26e450e2881a89cae3"),
              root / "objects" / "70" / "7062c0dcd502ab26e450e2881a89cae3");
    EXPECT_EQ(object_path(root, "a"), root / "objects" / "00" / "a");
    EXPECT_EQ(object_path(root, "aé"), root / "objects" / "00" / "aé");  // cut inside é
}

TEST(ObjectFormat, EncodesAndDecodes) {
    const HistoryObject empty{HistoryObject::Whole{""}};
    EXPECT_EQ(encode_object(empty), "W\n");
    EXPECT_EQ(decode_object("W\n"), empty);

    const HistoryObject patch{HistoryObject::Patch{
        "abc", 3, {PatchOp::keep(2), PatchOp::drop(1), PatchOp::insert("é\n"), PatchOp::insert("x")}}};
    const std::string bytes = "P\tabc\t3\n=2\n-1\n+3:é\n+1:x";
    EXPECT_EQ(encode_object(patch), bytes);
    EXPECT_EQ(decode_object(bytes), patch);
}

TEST(ObjectFormat, ReaderTable) {
    struct Case {
        const char* name;
        std::string bytes;
        bool readable;
    };
    const std::vector<Case> cases = {
        {"whole with text", "W\nline\n", true},
        {"no line feed", "W", false},
        {"unknown header", "X\ntext", false},
        {"extra header field ignored", "P\tid\t3\tx\n=1\n", true},
        {"empty base id", "P\t\t1\n", true},
        {"depth with plus", "P\tid\t+2\n", true},
        {"no tab after base", "P\tid\n", false},
        {"empty depth", "P\tid\t\n", false},
        {"lone sign depth", "P\tid\t+\n", false},
        {"negative depth", "P\tid\t-1\n", false},
        {"depth overflows", "P\tid\t18446744073709551616\n", false},
        {"largest depth", "P\tid\t18446744073709551615\n", true},
        {"lower-case p", "p\tid\t1\n", false},
        {"not UTF-8", "W\n\xff", false},
        {"insert longer than the rest", "P\tid\t1\n+5:abc", false},
        {"insert cutting a character", "P\tid\t1\n+1:\xc3\xa9", false},
        {"insert without colon", "P\tid\t1\n+3abc", false},
        {"keep without line feed", "P\tid\t1\n=3", false},
        {"keep with letters", "P\tid\t1\n=3a\n", false},
        {"unknown operation", "P\tid\t1\n*3\n", false},
        {"insert of zero bytes", "P\tid\t1\n+0:=1\n", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decode_object(c.bytes).has_value(), c.readable) << c.name;
    }
}

TEST(ApplyPatch, BoundsAndLineEnds) {
    struct Case {
        const char* name;
        std::string base;
        std::vector<PatchOp> ops;
        std::optional<std::string> result;
    };
    const std::vector<Case> cases = {
        {"empty ops on empty base", "", {}, ""},
        {"empty ops leave base unconsumed", "a\n", {}, std::nullopt},
        {"keep past the end", "a\nb\n", {PatchOp::keep(3)}, std::nullopt},
        {"drop past the end", "a\n", {PatchOp::drop(2)}, std::nullopt},
        {"end not consumed", "a\nb\n", {PatchOp::keep(1)}, std::nullopt},
        {"huge keep does not wrap", "a\nb\n", {PatchOp::keep(1), PatchOp::keep(UINT64_MAX)}, std::nullopt},
        {"last line without LF kept", "a\nb", {PatchOp::keep(2)}, "a\nb"},
        {"last line without LF replaced", "a\nb", {PatchOp::keep(1), PatchOp::drop(1), PatchOp::insert("c\n")}, "a\nc\n"},
        {"CR is part of the line", "a\r\nb\r\n", {PatchOp::drop(1), PatchOp::keep(1)}, "b\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(apply_patch(c.base, c.ops), c.result) << c.name;
    }
}

std::string random_text(std::mt19937& rng) {
    static const std::vector<std::string> pieces = {"alpha", "beta", "", "  ", "γράμμα", "🌍", "x"};
    static const std::vector<std::string> ends = {"\n", "\r\n", "\n", "\r"};
    std::string text;
    const int lines = static_cast<int>(rng() % 12);
    for (int i = 0; i < lines; ++i) {
        text += pieces[rng() % pieces.size()];
        text += ends[rng() % ends.size()];
    }
    if (rng() % 3 == 0) text += pieces[rng() % pieces.size()];  // no final line end
    return text;
}

TEST(MakePatch, RebuildsTheNewTextAndSurvivesTheObjectFormat) {
    std::mt19937 rng(2024);
    for (int round = 0; round < 2000; ++round) {
        const std::string base = random_text(rng);
        const std::string next = random_text(rng);
        const auto ops = make_patch(base, next);
        EXPECT_EQ(apply_patch(base, ops), next) << "round " << round;
        const HistoryObject object{HistoryObject::Patch{"id", 1, ops}};
        EXPECT_EQ(decode_object(encode_object(object)), object) << "round " << round;
    }
}

TEST(MakePatch, OneLineEditGivesSmallOperations) {
    const auto ops = make_patch("a\nb\nc\n", "a\nB\nc\n");
    EXPECT_EQ(ops, (std::vector<PatchOp>{PatchOp::keep(1), PatchOp::drop(1), PatchOp::insert("B\n"),
                                         PatchOp::keep(1)}));
    EXPECT_EQ(make_patch("a\nb", "a\nb\n"),
              (std::vector<PatchOp>{PatchOp::keep(1), PatchOp::drop(1), PatchOp::insert("b\n")}));
}

TEST(DiffVersions, LinesWithoutEndsRemovedBeforeAdded) {
    using K = DiffLineKind;
    EXPECT_EQ(diff_versions("a\r\nb\nc", "a\nx\ny\nc"),
              (std::vector<DiffLine>{{K::Unchanged, "a"}, {K::Removed, "b"}, {K::Added, "x"},
                                     {K::Added, "y"}, {K::Unchanged, "c"}}));
    EXPECT_EQ(diff_versions("", ""), std::vector<DiffLine>{});
    EXPECT_EQ(diff_versions("", "n\n"), (std::vector<DiffLine>{{K::Added, "n"}}));
}

TEST(DiffVersions, IdenticalTextsOnlyUnchangedAndLongTextsAgreeWithTheirLines) {
    std::string text;
    for (int i = 0; i < 300; ++i) text += "line " + std::to_string(i % 37) + "\n";
    for (const DiffLine& line : diff_versions(text, text)) EXPECT_EQ(line.kind, DiffLineKind::Unchanged);

    std::string changed = text;
    changed.replace(changed.find("line 5\n"), 7, "five\n");
    std::string rebuilt_old, rebuilt_new;
    for (const DiffLine& line : diff_versions(text, changed)) {
        if (line.kind != DiffLineKind::Added) rebuilt_old += line.text + "\n";
        if (line.kind != DiffLineKind::Removed) rebuilt_new += line.text + "\n";
    }
    EXPECT_EQ(rebuilt_old, text);
    EXPECT_EQ(rebuilt_new, changed);
}

}  // namespace
}  // namespace tavrik
