#include "core/text/rope.h"

#include <gtest/gtest.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace tavrik {
namespace {

std::string utf8(const std::u32string& s) {
    std::string out;
    icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(s.data()),
                                  static_cast<int32_t>(s.size()))
        .toUTF8String(out);
    return out;
}

// The plain model: a string of code points, with line breaks found the obvious way.
struct Model {
    std::u32string text;

    // Character index just after each break.
    std::vector<std::size_t> break_ends() const {
        std::vector<std::size_t> ends;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') {
                ends.push_back(i + 2);
                ++i;
            } else if (text[i] == U'\r' || text[i] == U'\n') {
                ends.push_back(i + 1);
            }
        }
        return ends;
    }
};

void expect_matches(const Rope& rope, const Model& model, std::mt19937& rng, bool every_position) {
    std::string bytes = utf8(model.text);
    ASSERT_EQ(rope.to_string(), bytes);
    ASSERT_EQ(rope.len_chars().value, model.text.size());
    ASSERT_EQ(rope.len_bytes().value, bytes.size());
    auto ends = model.break_ends();
    ASSERT_EQ(rope.len_line_breaks(), ends.size());
    ASSERT_EQ(rope.len_lines(), ends.size() + 1);

    std::vector<std::size_t> byte_at(model.text.size() + 1, 0);
    for (std::size_t i = 0; i < model.text.size(); ++i) {
        char32_t c = model.text[i];
        byte_at[i + 1] = byte_at[i] + (c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4);
    }

    std::vector<std::size_t> positions;
    if (every_position) {
        // Every position in the first leaves, then a stride across the rest.
        for (std::size_t i = 0; i <= model.text.size(); i += i < 4096 ? 1 : 13)
            positions.push_back(i);
    } else {
        std::uniform_int_distribution<std::size_t> pick(0, model.text.size());
        for (int i = 0; i < 24; ++i) positions.push_back(pick(rng));
        positions.push_back(model.text.size());
        // Positions around breaks, where CR/LF pairs may straddle leaves.
        std::uniform_int_distribution<std::size_t> pick_break(0,
                                                              ends.empty() ? 0 : ends.size() - 1);
        for (int i = 0; i < 24 && !ends.empty(); ++i) {
            std::size_t e = ends[pick_break(rng)];
            positions.push_back(e - 1);
            positions.push_back(e);
        }
    }
    for (std::size_t c : positions) {
        std::size_t line = std::upper_bound(ends.begin(), ends.end(), c) - ends.begin();
        ASSERT_EQ(rope.char_to_line(CharIdx(c)).value, line) << "char " << c;
        ASSERT_EQ(rope.char_to_byte(CharIdx(c)).value, byte_at[c]) << "char " << c;
        ASSERT_EQ(rope.byte_to_char(ByteIdx(byte_at[c])).value, c) << "char " << c;
        ASSERT_EQ(rope.byte_to_line(ByteIdx(byte_at[c])).value, line) << "char " << c;
        if (c < model.text.size()) {
            ASSERT_EQ(rope.char_at(CharIdx(c)), model.text[c]) << "char " << c;
        }
    }
    std::vector<std::size_t> lines;
    if (every_position) {
        for (std::size_t l = 0; l <= ends.size(); l += l < 512 ? 1 : 7) lines.push_back(l);
    } else {
        std::uniform_int_distribution<std::size_t> pick_line(0, ends.size());
        for (int i = 0; i < 24; ++i) lines.push_back(pick_line(rng));
        lines.push_back(ends.size());
    }
    for (std::size_t l : lines) {
        std::size_t start = l == 0 ? 0 : ends[l - 1];
        std::size_t end = l < ends.size() ? ends[l] : model.text.size();
        ASSERT_EQ(rope.line_to_char(LineIdx(l)).value, start) << "line " << l;
        ASSERT_EQ(rope.line_to_byte(LineIdx(l)).value, byte_at[start]) << "line " << l;
        {
            ASSERT_EQ(rope.line(LineIdx(l)), utf8(model.text.substr(start, end - start)))
                << "line " << l;
        }
    }
}

std::u32string random_text(std::mt19937& rng, std::size_t max_len) {
    static const char32_t alphabet[] = {U'a',      U'b',      U' ',          U'\n', U'\r',
                                        U'\u00e9', U'\u20ac', U'\U0001F600', U'z',  U'\u0301'};
    std::uniform_int_distribution<std::size_t> len_dist(1, max_len);
    std::uniform_int_distribution<std::size_t> ch(0, std::size(alphabet) - 1);
    std::uniform_int_distribution<int> kind(0, 9);
    std::u32string s;
    std::size_t n = len_dist(rng);
    while (s.size() < n) {
        if (kind(rng) == 0)
            s += U"\r\n";
        else
            s += alphabet[ch(rng)];
    }
    return s;
}

TEST(RopeModel, RandomEditsKeepEveryMetric) {
    std::mt19937 rng(20261217);
    Model model;
    Rope rope;
    std::uniform_int_distribution<int> op(0, 99);
    for (int step = 0; step < 4000; ++step) {
        int o = op(rng);
        std::size_t n = model.text.size();
        std::uniform_int_distribution<std::size_t> pos(0, n);
        if (o < 60 || n == 0) {
            std::size_t at = pos(rng);
            // Mostly keystroke-sized, sometimes a paste that spans several leaves.
            auto chunk = random_text(rng, o < 3 ? 3000 : 40);
            model.text.insert(at, chunk);
            rope.insert(CharIdx(at), utf8(chunk));
        } else if (o < 99) {
            std::size_t a = pos(rng);
            std::uniform_int_distribution<std::size_t> len(0, std::min<std::size_t>(n - a, 60));
            std::size_t b = a + len(rng);
            model.text.erase(a, b - a);
            rope.remove(CharIdx(a), CharIdx(b));
        } else {
            std::size_t a = pos(rng);
            std::size_t b = pos(rng);
            if (a > b) std::swap(a, b);
            model.text.erase(a, b - a);
            rope.remove(CharIdx(a), CharIdx(b));
        }
        ASSERT_NO_FATAL_FAILURE(expect_matches(rope, model, rng, step % 1000 == 999))
            << "step " << step;
    }
    RecordProperty("final_chars", static_cast<int>(model.text.size()));
    // The tree stays balanced however the edits fell.
    std::size_t leaves_bound = rope.len_bytes().value / 64 + 2;
    int log2 = 0;
    while ((std::size_t{1} << log2) < leaves_bound) ++log2;
    EXPECT_LE(rope.height(), 2 * log2 + 2);
}

// A text whose first leaf ends with "\r" and whose second starts with "\n" (fresh leaves of a
// 1536-byte text are 768 bytes each).
std::string straddling_pair() {
    std::string s(1536, 'x');
    s[767] = '\r';
    s[768] = '\n';
    return s;
}

TEST(RopeBreaks, PairAcrossLeavesIsOneBreak) {
    Rope rope(straddling_pair());
    bool split_seen = false;
    std::string prev;
    rope.for_each_chunk([&](std::string_view chunk) {
        if (!prev.empty() && prev.back() == '\r' && chunk.front() == '\n') split_seen = true;
        prev = std::string(chunk);
        return true;
    });
    ASSERT_TRUE(split_seen) << "the fixture must put the pair across a leaf boundary";
    EXPECT_EQ(rope.len_line_breaks(), 1u);
    EXPECT_EQ(rope.char_to_line(CharIdx(767)).value, 0u);
    EXPECT_EQ(rope.char_to_line(CharIdx(768)).value, 0u);  // between CR and LF
    EXPECT_EQ(rope.char_to_line(CharIdx(769)).value, 1u);
    EXPECT_EQ(rope.line_to_char(LineIdx(1)).value, 769u);
    // A line's text ends with its whole break, and the next one starts past it.
    EXPECT_EQ(rope.line(LineIdx(0)), straddling_pair().substr(0, 769));
    EXPECT_EQ(rope.line(LineIdx(1)), straddling_pair().substr(769));
    EXPECT_EQ(rope.next_grapheme_boundary(CharIdx(767)).value, 769u);
    EXPECT_EQ(rope.prev_grapheme_boundary(CharIdx(769)).value, 767u);
}

TEST(RopeBreaks, EditsThatJoinOrSplitThePair) {
    struct Case {
        const char* name;
        void (*edit)(Rope&);
        std::size_t breaks;
        std::size_t line1_start;
    };
    const Case cases[] = {
        {"insert between CR and LF", [](Rope& r) { r.insert(CharIdx(768), "y"); }, 2, 768},
        {"remove the CR", [](Rope& r) { r.remove(CharIdx(767), CharIdx(768)); }, 1, 768},
        {"remove the LF", [](Rope& r) { r.remove(CharIdx(768), CharIdx(769)); }, 1, 768},
        {"remove what separates a CR and an LF",
         [](Rope& r) {
             r.insert(CharIdx(768), "abc");
             r.remove(CharIdx(768), CharIdx(771));
         },
         1, 769},
        {"insert a CR before the LF of a pair", [](Rope& r) { r.insert(CharIdx(768), "\r"); }, 2,
         768},
    };
    for (const auto& c : cases) {
        Rope rope(straddling_pair());
        c.edit(rope);
        Rope fresh(rope.to_string());
        EXPECT_EQ(rope.len_line_breaks(), c.breaks) << c.name;
        EXPECT_EQ(fresh.len_line_breaks(), c.breaks) << c.name;
        EXPECT_EQ(rope.line_to_char(LineIdx(1)).value, c.line1_start) << c.name;
    }
}

TEST(RopeBreaks, OnlyCrLfAndLoneCrBreak) {
    struct Case {
        const char* text;
        std::size_t breaks;
    };
    const Case cases[] = {
        {"", 0},         {"a", 0},       {"a\n", 1},  {"a\r\nb", 1},
        {"\r\r\n\n", 3}, {"a\rb\rc", 2}, {"\n\r", 2}, {"x\u2028y\u0085z\u000b\u000c", 0},
    };
    for (const auto& c : cases) {
        Rope rope(c.text);
        EXPECT_EQ(rope.len_line_breaks(), c.breaks) << c.text;
    }
    Rope rope("a\r\nb");
    EXPECT_EQ(rope.line_to_char(LineIdx(1)).value, 3u);
    EXPECT_EQ(rope.line(LineIdx(0)), "a\r\n");
    EXPECT_EQ(rope.line(LineIdx(1)), "b");
    EXPECT_EQ(Rope("a\n").line(LineIdx(1)), "");
}

TEST(RopeGraphemes, BoundariesFollowExtendedClusters) {
    struct Case {
        const char* name;
        std::u32string text;
        std::vector<std::size_t> boundaries;  // every boundary, both ends included
    };
    const Case cases[] = {
        {"ascii", U"abc", {0, 1, 2, 3}},
        {"combining accent", U"e\u0301x", {0, 2, 3}},
        {"crlf", U"a\r\nb", {0, 1, 3, 4}},
        {"lone cr then lf pair", U"\r\r\n", {0, 1, 3}},
        {"flags pair up", U"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7", {0, 2, 4}},
        {"zwj family", U"\U0001F468\u200D\U0001F469\u200D\U0001F467!", {0, 5, 6}},
        {"hangul jamo", U"\u1100\u1161\u11A8a", {0, 3, 4}},
    };
    for (const auto& c : cases) {
        Rope rope(utf8(c.text));
        std::vector<std::size_t> forward{0};
        for (CharIdx at(0); at < rope.len_chars();) {
            at = rope.next_grapheme_boundary(at);
            forward.push_back(at.value);
        }
        EXPECT_EQ(forward, c.boundaries) << c.name;
        std::vector<std::size_t> backward{rope.len_chars().value};
        for (CharIdx at = rope.len_chars(); at.value > 0;) {
            at = rope.prev_grapheme_boundary(at);
            backward.insert(backward.begin(), at.value);
        }
        EXPECT_EQ(backward, c.boundaries) << c.name;
        EXPECT_EQ(rope.next_grapheme_boundary(rope.len_chars()), rope.len_chars()) << c.name;
        EXPECT_EQ(rope.prev_grapheme_boundary(CharIdx(0)).value, 0u) << c.name;
    }
}

TEST(RopeGraphemes, LongClusterBeyondTheFirstWindow) {
    // 300 combining marks on one base letter: one cluster much longer than the look-around.
    std::u32string text = U"a";
    text.append(300, U'\u0301');
    text += U"b";
    Rope rope(utf8(text));
    EXPECT_EQ(rope.next_grapheme_boundary(CharIdx(0)).value, 301u);
    EXPECT_EQ(rope.prev_grapheme_boundary(CharIdx(301)).value, 0u);
}

TEST(RopeCopy, CopiesShareAndStayIndependent) {
    std::string text(100000, 'q');
    Rope a(text);
    Rope b = a;
    b.insert(CharIdx(50000), "NEW");
    b.remove(CharIdx(0), CharIdx(10));
    EXPECT_EQ(a.to_string(), text);
    EXPECT_EQ(b.len_chars().value, text.size() + 3 - 10);

    // Snapshots move between threads while the original keeps changing.
    Rope snapshot = a;
    std::thread reader([snapshot] {
        for (int i = 0; i < 50; ++i) ASSERT_EQ(snapshot.len_chars().value, 100000u);
    });
    for (int i = 0; i < 50; ++i) a.insert(CharIdx(i * 10), "x");
    reader.join();
    EXPECT_EQ(a.len_chars().value, 100050u);
}

TEST(RopeChunks, WalkInBothDirections) {
    std::string text;
    for (int i = 0; i < 500; ++i) text += "line " + std::to_string(i) + "\n";
    Rope rope(text);
    std::vector<std::string> forward;
    rope.for_each_chunk([&](std::string_view c) {
        forward.emplace_back(c);
        return true;
    });
    ASSERT_GT(forward.size(), 1u);
    std::vector<std::string> backward;
    rope.for_each_chunk_reverse([&](std::string_view c) {
        backward.emplace_back(c);
        return true;
    });
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(forward, backward);
    std::string joined;
    for (auto& c : forward) joined += c;
    EXPECT_EQ(joined, text);
    int visited = 0;
    rope.for_each_chunk([&](std::string_view) { return ++visited < 2; });
    EXPECT_EQ(visited, 2);
}

}  // namespace
}  // namespace tavrik
