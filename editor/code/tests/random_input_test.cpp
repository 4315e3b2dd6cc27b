// Random and mutated inputs through the language services: every answer stays inside its
// text, in order, and on character boundaries.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "editor/code/language_registry.h"
#include "editor/code/tree_sitter_grammars.h"
#include "editor/code/ts_highlight.h"
#include "editor/find/find_match.h"
#include "editor/spelling/spell_pass.h"
#include "plugin/manifest_reader/raw_manifest.h"
#include "shared/utf8.h"

namespace tavrik {
namespace {

const char* const pieces[] = {"a", "Z", "_", "1", ".", " ", "\t", "\n", "\r\n", "\"", "'", "\\",
                              "//", "/*", "*/", "#", "(", ")", "{", "é", "€", "𝄞", "if", "fn",
                              "$", "[", "]", "?", "*", "+", "\u200d", "\u0301"};

std::string random_text(std::mt19937& rng, std::size_t max_pieces) {
    std::uniform_int_distribution<std::size_t> count(0, max_pieces);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    std::string out;
    for (std::size_t i = count(rng); i > 0; --i) out += pieces[pick(rng)];
    return out;
}

bool boundary(std::string_view text, std::size_t at) {
    return at == text.size() || (at < text.size() && !is_utf8_continuation(text[at]));
}

template <typename Range>
void expect_ordered_ranges(std::string_view text, const std::vector<Range>& ranges, bool allow_empty,
                           const std::string& what) {
    std::size_t last = 0;
    for (const auto& r : ranges) {
        const std::size_t s = static_cast<std::size_t>(r.first);
        const std::size_t e = static_cast<std::size_t>(r.second);
        ASSERT_LE(last, s) << what;
        ASSERT_LE(s, e) << what;
        if (!allow_empty) {
            ASSERT_LT(s, e) << what;
        }
        ASSERT_LE(e, text.size()) << what;
        ASSERT_TRUE(boundary(text, s) && boundary(text, e)) << what;
        last = e;
    }
}

TEST(RandomInput, TokenizerSpansAndLines) {
    std::mt19937 rng(7);
    LanguageSpec spec;
    spec.names = {"x"};
    spec.keywords = {"if", "fn"};
    spec.line_comments = {"//", "#"};
    spec.block_comment = std::pair{"/*", "*/"};
    spec.strings = {"\"", "'"};
    spec.calls = true;
    const PluginLanguage lang = make_plugin_language(spec);
    for (int i = 0; i < 2000; ++i) {
        const std::string text = random_text(rng, 40);
        const auto spans = tokenize_keywords(lang, text);
        std::vector<std::pair<std::size_t, std::size_t>> ranges;
        for (const auto& s : spans) ranges.emplace_back(s.start, s.end);
        expect_ordered_ranges(text, ranges, false, "tokens of " + text);
        const auto lines = spans_by_line(text, spans);
        std::size_t line_start = 0;
        for (const auto& line : *lines) {
            const std::size_t nl = text.find('\n', line_start);
            const std::string_view line_text =
                std::string_view(text).substr(line_start, (nl == std::string::npos ? text.size() : nl) - line_start);
            std::vector<std::pair<std::size_t, std::size_t>> line_ranges;
            for (const auto& s : line) line_ranges.emplace_back(s.start, s.end);
            expect_ordered_ranges(line_text, line_ranges, false, "line spans of " + text);
            line_start = nl == std::string::npos ? text.size() : nl + 1;
        }
    }
}

TEST(RandomInput, FindAndSpellingRanges) {
    std::mt19937 rng(11);
    for (int i = 0; i < 1500; ++i) {
        const std::string text = random_text(rng, 30);
        const std::string query = random_text(rng, 3);
        for (const bool regex : {false, true}) {
            FindPattern pattern;
            if (find_needs_pattern(query, false, regex)) {
                auto compiled = compile_find_pattern(query, false, regex);
                if (!compiled) continue;
                pattern = compiled.value();
            }
            std::vector<std::pair<std::size_t, std::size_t>> ranges;
            for (const auto& m : find_matches(text, query, pattern.get(), std::nullopt))
                ranges.emplace_back(m.start.value, m.end.value);
            expect_ordered_ranges(text, ranges, true, "matches of " + query + " in " + text);
            (void)replace_all_matches(text, query, "$1$$", false, regex);
        }
        std::vector<std::pair<std::size_t, std::size_t>> words;
        for (const auto& w : spell_chunks(text, 0, text.size())) words.emplace_back(w.start, w.end);
        expect_ordered_ranges(text, words, false, "words of " + text);
    }
}

std::string read_sample(const char* file) {
    std::ifstream in(std::string(TAVRIK_TEST_DATA) + "/highlight/" + file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(RandomInput, GrammarsOnMutatedSamples) {
    std::mt19937 rng(3);
    const std::pair<LanguageTag, const char*> samples[] = {
        {LanguageTag::Rust, "sample.rs"}, {LanguageTag::Tsx, "sample.tsx"},
        {LanguageTag::Yaml, "sample.yaml"}, {LanguageTag::Bash, "sample.sh"},
        {LanguageTag::Cpp, "sample.cpp"},
    };
    TsHighlighter highlighter;
    for (const auto& [tag, file] : samples) {
        auto config = prepare_builtin_config(Language::builtin(tag));
        ASSERT_TRUE(config.ok());
        const std::string sample = read_sample(file);
        ASSERT_FALSE(sample.empty());
        for (int i = 0; i < 40; ++i) {
            std::string text = sample;
            std::uniform_int_distribution<std::size_t> at(0, text.size());
            for (int k = 0; k < 5; ++k) {
                std::size_t p = at(rng) % (text.size() + 1);
                while (p < text.size() && is_utf8_continuation(text[p])) ++p;
                if (k % 2 == 0 && p < text.size()) {
                    std::size_t q = p + 1;
                    while (q < text.size() && is_utf8_continuation(text[q])) ++q;
                    text.erase(p, std::min(q - p + static_cast<std::size_t>(k), text.size() - p));
                    while (p < text.size() && is_utf8_continuation(text[p])) text.erase(p, 1);
                } else {
                    text.insert(p, random_text(rng, 4));
                }
            }
            const auto events = highlighter.events(**config, text);
            ASSERT_TRUE(events) << file;
            const auto spans = events_to_spans(*events);
            ASSERT_TRUE(spans);
            std::vector<std::pair<std::size_t, std::size_t>> ranges;
            for (const auto& s : *spans) ranges.emplace_back(s.start, s.end);
            expect_ordered_ranges(text, ranges, false, file);
        }
    }
}

}  // namespace
}  // namespace tavrik
