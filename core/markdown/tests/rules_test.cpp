#include "core/markdown/rules.h"

#include <gtest/gtest.h>

#include "core/markdown/reference_label.h"

namespace tavrik {
namespace {

// One line with its own mask and protected bytes, for running rules directly.
struct Line {
    std::string text;
    std::vector<StyleMask> mask;
    std::vector<std::uint8_t> protect;
    explicit Line(std::string t) : text(std::move(t)), mask(text.size(), 0), protect(text.size(), 0) {}
    RuleLine view() { return {text, mask, protect}; }
    void preset(std::size_t s, std::size_t e, StyleMask bits, bool prot) {
        for (std::size_t i = s; i < e; ++i) {
            mask[i] |= bits;
            if (prot) protect[i] = 1;
        }
    }
    // The substrings whose bytes carry `bit`, as maximal stretches.
    std::vector<std::string> with(StyleMask bit) const {
        std::vector<std::string> out;
        std::size_t i = 0;
        while (i < text.size()) {
            if (!(mask[i] & bit)) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < text.size() && (mask[j] & bit)) ++j;
            out.push_back(text.substr(i, j - i));
            i = j;
        }
        return out;
    }
};

using Strings = std::vector<std::string>;

TEST(CommentRule, PairsAndUnclosed) {
    Line a("%%a%%b%%c%%");
    comment_rule(a.view());
    EXPECT_EQ(a.mask[5], 0u);  // "b" is ordinary text
    EXPECT_EQ(a.protect[5], 0u);
    EXPECT_EQ(a.mask[0], SYNTAX);
    EXPECT_EQ(a.mask[10], SYNTAX);

    Line b("x %%a #tag https://x");
    comment_rule(b.view());
    tag_rule(b.view());
    bare_link_rule(b.view());
    EXPECT_EQ(b.with(SYNTAX), Strings{"%%a #tag https://x"});
    EXPECT_TRUE(b.with(TAG).empty());
    EXPECT_TRUE(b.with(URL).empty());
}

TEST(BareLinkRule, AddressEnds) {
    struct Case {
        const char* text;
        Strings urls;
    };
    const Case cases[] = {
        {"see https://x/y).", {"https://x/y"}},
        {"(https://x/A_(b))", {"https://x/A_(b)"}},
        {"https://", {}},
        {"http://", {}},
        {"https://a", {"https://a"}},
        {"https://x/y?", {"https://x/y"}},
        {"https://x/(y)", {"https://x/(y)"}},
        {"xhttps://x", {"https://x"}},
        {"http://a<b> and http://c", {"http://a", "http://c"}},
    };
    for (const Case& c : cases) {
        Line l(c.text);
        bare_link_rule(l.view());
        EXPECT_EQ(l.with(URL), c.urls) << c.text;
    }
    Line code("`https://x`");
    code.preset(0, code.text.size(), CODE, true);
    bare_link_rule(code.view());
    EXPECT_EQ(code.mask[3] & URL, 0u);
}

TEST(TagRule, StartsNamesAndLineReferences) {
    struct Case {
        const char* text;
        Strings tags;
    };
    const Case cases[] = {
        {"#tag", {"#tag"}},
        {"a #tag", {"#tag"}},
        {"a#tag", {}},
        {"a #b/c-d_e!", {"#b/c-d_e"}},
        {"##a", {}},
        {"#日本", {"#日本"}},
        {"#123", {}},
        {"#123a", {"#123a"}},
        {"#L12 #L12-L14 #L10C5 #L10-20 #L10C5-L20C8", {}},
        {"#L12a #Learning #L10-x #l10 #L", {"#L12a", "#Learning", "#L10-x", "#l10", "#L"}},
    };
    for (const Case& c : cases) {
        Line l(c.text);
        tag_rule(l.view());
        EXPECT_EQ(l.with(TAG), c.tags) << c.text;
    }

    Line html("<b>#tag</b>");
    html.preset(0, 3, SYNTAX, true);
    tag_rule(html.view());
    EXPECT_EQ(html.with(TAG), Strings{"#tag"});

    Line autolink("<https://x>#y");
    autolink.preset(0, 11, URL, true);
    tag_rule(autolink.view());
    EXPECT_TRUE(autolink.with(TAG).empty());

    Line link_text("[#x](y)");
    link_text.preset(1, 3, LINK, false);
    tag_rule(link_text.view());
    EXPECT_TRUE(link_text.with(TAG).empty());
}

TEST(HighlightRule, Pairs) {
    struct Case {
        const char* text;
        Strings highlighted;
    };
    const Case cases[] = {
        {"==a==", {"a"}},
        {"==a b== c", {"a b"}},
        {"== a==", {}},
        {"==a ==", {}},
        {"===a===", {}},
        {"==a==b==c==", {"a", "c"}},
        {"==a===", {"a"}},
        {"==a ==b== c==", {"a ==b"}},
        {"== x ==", {}},
    };
    for (const Case& c : cases) {
        Line l(c.text);
        highlight_rule(l.view());
        EXPECT_EQ(l.with(HIGHLIGHT), c.highlighted) << c.text;
    }
    Line x("==x==");
    highlight_rule(x.view());
    EXPECT_EQ(x.mask, (std::vector<StyleMask>{SYNTAX, SYNTAX, HIGHLIGHT, SYNTAX, SYNTAX}));

    Line escaped("\\==a==");
    escaped.preset(1, 2, 0, true);
    highlight_rule(escaped.view());
    EXPECT_TRUE(escaped.with(HIGHLIGHT).empty());
}

std::shared_ptr<const SyntaxRule> marker_rule(std::string name, std::string open, std::string close) {
    SyntaxSpec spec;
    spec.name = std::move(name);
    spec.open = std::move(open);
    spec.close = std::move(close);
    spec.color = "red";
    return std::make_shared<PluginSyntaxRule>(spec);
}

TEST(SyntaxRule, FindSpans) {
    auto pct = marker_rule("p", "%%", "%%");
    std::vector<SyntaxSpan> spans;
    pct->find_spans("%%a%% and %%b%%", spans);
    EXPECT_EQ(spans, (std::vector<SyntaxSpan>{{0, 5, 2, 3}, {10, 15, 12, 13}}));
    spans.clear();
    pct->find_spans("%% a%%", spans);
    EXPECT_TRUE(spans.empty());
    pct->find_spans("%%%%", spans);
    EXPECT_TRUE(spans.empty());

    auto braces = marker_rule("b", "{{", "}}");
    braces->find_spans("{{x}} {{y", spans);
    EXPECT_EQ(spans.size(), 1u);
    spans.clear();
    marker_rule("e", "{{", "")->find_spans("{{x}}", spans);
    EXPECT_TRUE(spans.empty());

    SyntaxStyle style = pct->style();
    EXPECT_EQ(style.color, "red");
    EXPECT_FALSE(style.background);
    EXPECT_FALSE(style.bold || style.italic || style.underline || style.strike || style.mono);
}

TEST(SyntaxRules, RemovingPluginRulesKeepsTheOthersInOrderAndCountsOnlyARealChange) {
    SyntaxRuleRegistry registry;
    for (const char* name : {"a", "p.one/x", "b", "p.two/y", "c"}) register_syntax_rule(registry, marker_rule(name, "{", "}"));
    const std::uint64_t before = registry.syntax_generation;
    EXPECT_TRUE(remove_plugin_syntax_rules(registry));
    std::vector<std::string> left;
    for (const SyntaxEntry& e : registry.syntax_rules) left.push_back(*e.name);
    EXPECT_EQ(left, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(registry.syntax_generation, before + 1);
    EXPECT_FALSE(remove_plugin_syntax_rules(registry)) << "nothing left to remove";
    EXPECT_EQ(registry.syntax_generation, before + 1);
}

TEST(SyntaxRules, RegisterAndApply) {
    ParseOptions options;
    register_syntax_rule(options, marker_rule("x", "{{", "}}"));
    register_syntax_rule(options, marker_rule("y", "[[", "]]"));
    register_syntax_rule(options, marker_rule("x", "<<", ">>"));
    ASSERT_EQ(options.syntax_rules.size(), 2u);
    EXPECT_EQ(*options.syntax_rules[0].name, "x");
    EXPECT_EQ(options.syntax_generation, 3u);

    Line l("a <<b>> [[c]] <<[[d]]>>");
    std::vector<InlineMark> marks;
    InlineMark entity;
    entity.target = std::make_shared<const std::string>(ENTITY_MARK);
    entity.start = 9;
    entity.end = 10;
    marks.push_back(entity);
    apply_syntax_rules(options, l.view(), marks);
    ASSERT_EQ(marks.size(), 4u);
    EXPECT_EQ(marks[0].start, 2u);
    EXPECT_EQ(*marks[0].target, "x");
    EXPECT_EQ(marks[0].inner_start, 4u);
    EXPECT_EQ(marks[0].inner_end, 5u);
    EXPECT_EQ(marks[1].start, 8u);  // the rule's span starts before the entity mark
    EXPECT_EQ(*marks[2].target, ENTITY_MARK);
    EXPECT_EQ(*marks[3].target, "x");  // "[[d]]" lies inside the earlier claim
    EXPECT_EQ(l.with(MARK), (Strings{"b", "c", "[[d]]"}));
}

TEST(CalloutKinds, Names) {
    EXPECT_EQ(callout_kind(" WARNING "), CalloutKind::warning);
    EXPECT_EQ(callout_kind("Note"), CalloutKind::note);
    EXPECT_EQ(callout_kind("custom"), CalloutKind::note);
    EXPECT_EQ(callout_kind("TIP"), CalloutKind::tip);
    EXPECT_EQ(callout_kind("Información"), CalloutKind::note);
    EXPECT_EQ(callout_kind("tldr"), CalloutKind::abstract);
    EXPECT_EQ(callout_kind("cite"), CalloutKind::quote);
    EXPECT_EQ(callout_kind("error"), CalloutKind::danger);
}

TEST(ColumnReferences, LookupNormalisesLabels) {
    EXPECT_EQ(normalize_label("  X   y "), "x y");
    EXPECT_EQ(normalize_label("ΟΔΟΣ"), "\u03bf\u03b4\u03bf\u03c2");
    ReferenceMap map;
    map.emplace("x y", std::make_pair(std::string("dest.md"), std::string("t")));
    auto found = lookup_column_reference(map, "X  y");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->first, "dest.md");
    EXPECT_FALSE(lookup_column_reference(map, "z"));
}

}  // namespace
}  // namespace tavrik
