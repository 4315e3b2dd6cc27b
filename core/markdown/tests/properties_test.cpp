#include "core/markdown/properties.h"

#include <gtest/gtest.h>

#include <random>
#include <yaml-cpp/yaml.h>

#include "core/markdown/property_lines.h"
#include "core/markdown/tags.h"

namespace tavrik {
namespace {

using Strings = std::vector<std::string>;

Strings tag_pieces(std::string_view value) {
    Strings out;
    for (auto [a, b] : split_tag_list(value)) out.emplace_back(value.substr(a, b - a));
    return out;
}

TEST(PropertyLines, SplitAndValues) {
    EXPECT_FALSE(split_property_line("my title: x"));
    EXPECT_FALSE(split_property_line(":x"));
    auto ok = split_property_line("a-b_c: x");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->key, "a-b_c");
    EXPECT_EQ(ok->rest, " x");
    EXPECT_TRUE(split_property_line("a:b"));

    EXPECT_EQ(property_value("---\ntitle: \"My  title\"\n---\n", "title"), "My  title");
    EXPECT_EQ(property_value("---\ntitle:   \nTitle: Other\n---\n", "title"), "Other");
    EXPECT_EQ(property_value("---\nTITLE: x\n---", "title"), "x");
    EXPECT_FALSE(property_value("---\ntitle: x\n", "title"));
    EXPECT_FALSE(property_value("---\ntitles: x\n---\n", "title"));

    EXPECT_FALSE(front_matter_lines(" ---\na: b\n---\n"));
    auto dots = front_matter_lines("---\r\na: b\r\n...\n");
    ASSERT_TRUE(dots);
    EXPECT_EQ(*dots, std::vector<std::string_view>{"a: b"});
    EXPECT_FALSE(front_matter_lines(""));
}

// The head of a note through its front matter reads as the whole note does, and leaves a long
// body out.
TEST(PropertyLines, FrontMatterHeadReadsLikeTheWholeText) {
    const std::string body(20000, 'x');
    const std::string texts[] = {
        "---\ntitle: T\ncolor: red\ntags: [a, b]\n---\n" + body,
        "---\r\ntitle: T\r\ntags:\r\n  - a\r\n...\r\n" + body,
        "---\ntitle: only front matter\n---",
        "---\ntitle: left open\n" + body,
        "# No front matter\ntitle: x\n" + body,
        "",
        "---\n---\n" + body,
    };
    for (const std::string& text : texts) {
        const std::string head = front_matter_head(Rope(text));
        const std::string where = text.substr(0, 40);
        EXPECT_TRUE(text.starts_with(head)) << where;
        for (const char* key : {"title", "color", "tags"})
            EXPECT_EQ(property_value(head, key), property_value(text, key)) << where << key;
        EXPECT_EQ(front_matter_tags(head), front_matter_tags(text)) << where;
        if (!text.starts_with("---\ntitle: left open")) {
            EXPECT_LT(head.size(), 60u) << where;
        }
    }
}

TEST(PropertyLines, TagLists) {
    EXPECT_EQ(tag_pieces(" #one two"), (Strings{"one", "two"}));
    EXPECT_EQ(tag_pieces(" one, two three"), (Strings{"one", "two three"}));
    EXPECT_EQ(tag_pieces(" [a, \"b, c\", 'd']"), (Strings{"a", "b, c", "d"}));
    EXPECT_EQ(tag_pieces(" don't stop"), (Strings{"don't", "stop"}));
    EXPECT_TRUE(tag_pieces("  ").empty());
}

TEST(PropertyLines, Runs) {
    std::vector<StyleRun> tags = {{0, 5, PROPERTY_KEY}, {5, 7, SYNTAX}, {7, 8, TAG},
                                  {8, 10, SYNTAX},      {10, 11, TAG},  {11, 12, SYNTAX}};
    EXPECT_EQ(front_matter_line_runs("tags: [a, b]", LineRole::of(RoleCode::PropertyLine)), tags);
    std::vector<StyleRun> item = {{0, 5, SYNTAX}, {5, 9, TAG}};
    EXPECT_EQ(front_matter_line_runs("  - #idea", LineRole::of(RoleCode::PropertyItem)), item);
    std::vector<StyleRun> marker = {{0, 4, SYNTAX}};
    EXPECT_EQ(front_matter_line_runs("--- ", LineRole::of(RoleCode::PropertyLine)), marker);
    std::vector<StyleRun> plain = {{0, 6, PROPERTY_KEY}, {6, 8, 0}};
    EXPECT_EQ(front_matter_line_runs("title: x", LineRole::of(RoleCode::PropertyLine)), plain);
    EXPECT_TRUE(front_matter_line_runs("", LineRole::of(RoleCode::PropertyLine)).empty());
}

const PropertyValue& value_of(const FrontMatter& fm, std::size_t i) { return fm.properties.at(i).value; }

TEST(FrontMatter, BlockBoundaries) {
    auto empty = parse_properties("---\n---\ntext");
    EXPECT_TRUE(empty.properties.empty());
    EXPECT_EQ(empty.span, (ByteSpan{0, 8}));
    EXPECT_FALSE(empty.unclosed);
    EXPECT_EQ(format_properties(empty.properties), "");

    EXPECT_TRUE(parse_properties("---").unclosed);
    auto open = parse_properties("---\na: b\n");
    EXPECT_TRUE(open.unclosed);
    EXPECT_TRUE(open.properties.empty());
    EXPECT_EQ(open.span, (ByteSpan{0, 0}));

    EXPECT_EQ(parse_properties(" ---\na: b\n---\n").span, (ByteSpan{0, 0}));
    EXPECT_EQ(parse_properties("\xEF\xBB\xBF---\na: b\n---\n").span, (ByteSpan{0, 0}));
    EXPECT_EQ(parse_properties("---  \na: b\n...  \nx").span, (ByteSpan{0, 17}));

    auto crlf = parse_properties("---\r\ntitle: x\r\n---\r\nbody");
    ASSERT_EQ(crlf.properties.size(), 1u);
    EXPECT_EQ(crlf.properties[0].key, "title");
    EXPECT_EQ(value_of(crlf, 0), PropertyValue::text("x"));
    EXPECT_EQ(crlf.span.end, 20u);
    EXPECT_EQ(format_properties(crlf.properties), "---\ntitle: x\n---\n");

    std::string last = "---\na: b\n---";
    EXPECT_EQ(parse_properties(last).span.end, last.size());
    EXPECT_EQ(body_start(last), last.size());
    EXPECT_EQ(body_start("---\r\na: b\r\n---\r\nbody"), 16u);
    EXPECT_EQ(body_start("---\na: b\n"), 0u);
    EXPECT_EQ(body_start("---"), 0u);

    for (std::string_view text : {"---\n---\ntext", "---", "---\na: b\n", " ---\na: b\n---\n", "---  \na: b\n...  \nx",
                                  "---\r\ntitle: x\r\n---\r\nbody", "---\na: b\n---", "---\ra: b\r---\rx", "", "text\n---\n"}) {
        EXPECT_EQ(front_matter_span(text), parse_properties(text).span) << text;
    }
}

// The readers stop at the closing marker; models that cut the whole text first must agree on
// every text, whatever its line breaks.
TEST(FrontMatter, ReadersAgreeWithWholeTextModels) {
    // The lines between the markers, and where the block ends.
    const auto model_lines = [](std::string_view text) -> std::optional<std::pair<Strings, std::size_t>> {
        std::vector<std::string_view> lines;
        std::vector<std::size_t> ends;
        std::size_t pos = 0;
        while (pos < text.size()) {
            std::size_t nl = text.find('\n', pos);
            std::size_t end = nl == std::string_view::npos ? text.size() : nl;
            std::string_view line = text.substr(pos, end - pos);
            if (!line.empty() && line.back() == '\r' && nl != std::string_view::npos) line.remove_suffix(1);
            lines.push_back(line);
            ends.push_back(nl == std::string_view::npos ? text.size() : nl + 1);
            if (nl == std::string_view::npos) break;
            pos = nl + 1;
        }
        auto marker = [](std::string_view l, bool dots) {
            while (!l.empty() && (l.back() == ' ' || l.back() == '\t' || l.back() == '\r')) l.remove_suffix(1);
            return l == "---" || (dots && l == "...");
        };
        if (lines.empty() || !marker(lines[0], false)) return std::nullopt;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            if (marker(lines[i], true))
                return std::make_pair(Strings(lines.begin() + 1, lines.begin() + static_cast<long>(i)), ends[i]);
        }
        return std::nullopt;
    };
    const auto model_body = [](std::string_view text) -> std::size_t {
        std::vector<std::pair<std::size_t, std::size_t>> lines;  // start, end without the break
        std::size_t start = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n' || text[i] == '\r') {
                lines.emplace_back(start, i);
                if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
                start = i + 1;
            }
        }
        lines.emplace_back(start, text.size());
        auto trimmed = [&](std::size_t k) {
            std::string_view l = text.substr(lines[k].first, lines[k].second - lines[k].first);
            while (!l.empty() && (l.back() == ' ' || l.back() == '\t')) l.remove_suffix(1);
            return l;
        };
        if (lines.size() < 2 || trimmed(0) != "---") return 0;
        for (std::size_t k = 1; k < lines.size(); ++k) {
            if (trimmed(k) == "---" || trimmed(k) == "...")
                return k + 1 < lines.size() ? lines[k + 1].first : text.size();
        }
        return 0;
    };
    const char* pieces[] = {"---", "...", "--- ", "title: T", "color: red", "tags: [a, b]", "- x", "", "body",
                            "#tag here", "  indented: v"};
    const char* breaks[] = {"\n", "\r\n", "\r"};
    std::mt19937 rng(77);
    for (int round = 0; round < 3000; ++round) {
        std::string text = rng() % 4 ? "---" : "";
        const int n = static_cast<int>(rng() % 7);
        for (int i = 0; i < n; ++i) {
            text += breaks[rng() % 10 == 0 ? 1 + rng() % 2 : 0];
            text += pieces[rng() % std::size(pieces)];
        }
        if (rng() % 2) text += breaks[rng() % 3];
        const auto lines = front_matter_lines(text);
        const auto expected = model_lines(text);
        ASSERT_EQ(lines.has_value(), expected.has_value()) << text;
        if (lines) {
            EXPECT_EQ(Strings(lines->begin(), lines->end()), expected->first) << text;
            EXPECT_EQ(property_value(*lines, "title"), property_value(text, "title")) << text;
        }
        EXPECT_EQ(parse_properties(text).span, (ByteSpan{0, expected ? expected->second : 0})) << text;
        EXPECT_EQ(body_start(text), model_body(text)) << text;
    }
}

TEST(FrontMatter, ValueForms) {
    auto fm = parse_properties(
        "---\n"
        "empty:\n"
        "blank: \n"
        "nospace:x\n"
        "two: a: b\n"
        "list:\n"
        "  - one\n"
        "  - 'two'\n"
        "map:\n"
        "  inner: x\n"
        "comment: x # note\n"
        "quoted: \"x\" # note\n"
        "flow: [a, \"b, c\", '']\n"
        "brace: {a: 1}\n"
        "amp: &anchor x\n"
        "bracket: [unclosed\n"
        "escaped: \"a\\nb\"\n"
        "# a comment\n"
        "---\n");
    const auto& p = fm.properties;
    ASSERT_EQ(p.size(), 14u);
    EXPECT_EQ(p[0].value, PropertyValue::text(""));
    EXPECT_EQ(p[1].value, PropertyValue::text(""));
    EXPECT_EQ(p[2].key, "");
    EXPECT_TRUE(p[2].value.is_unparsed());
    EXPECT_EQ(p[3].key, "two");
    EXPECT_EQ(p[3].value, PropertyValue::text("a: b"));
    EXPECT_EQ(p[4].value, PropertyValue::list({"one", "two"}));
    EXPECT_FALSE(p[4].flow);
    EXPECT_TRUE(p[5].value.is_unparsed());
    EXPECT_EQ(*p[5].source, "map:\n  inner: x\n");
    EXPECT_TRUE(p[6].value.is_unparsed());
    EXPECT_TRUE(p[7].value.is_unparsed());
    EXPECT_EQ(p[8].value, PropertyValue::list({"a", "b, c", ""}));
    EXPECT_TRUE(p[8].flow);
    EXPECT_TRUE(p[9].value.is_unparsed());
    EXPECT_TRUE(p[10].value.is_unparsed());
    EXPECT_EQ(p[11].value, PropertyValue::text("[unclosed"));
    EXPECT_EQ(p[12].value, PropertyValue::text("a\nb"));
    EXPECT_TRUE(p[13].key.empty());
}

TEST(FrontMatter, ListItems) {
    auto rejected = parse_properties("---\nk:\n- a\n- b: c\n---\n");
    EXPECT_TRUE(rejected.properties[0].value.is_unparsed());
    auto quoted = parse_properties("---\nk:\n  - 'x'\n  -  y \n---\n");
    EXPECT_EQ(quoted.properties[0].value, PropertyValue::list({"x", "y"}));
    auto bare_dash = parse_properties("---\nk:\n  -\n---\n");
    EXPECT_TRUE(bare_dash.properties[0].value.is_unparsed());
    auto inline_list = parse_properties("---\nk: [a, , 'b']\nbad: [a, \"b]\n---\n");
    EXPECT_EQ(inline_list.properties[0].value, PropertyValue::list({"a", "b"}));
    EXPECT_TRUE(inline_list.properties[1].value.is_unparsed());
    auto contraction = parse_properties("---\nk: [don't, a, b']\n---\n");
    EXPECT_EQ(contraction.properties[0].value, PropertyValue::list({"don't, a, b'"}));
}

TEST(FrontMatter, UnchangedEntriesWriteBackExactly) {
    const std::string text =
        "---\n"
        "title: Hello\n"
        "map:\n"
        "  inner: x\n"
        "# keep me\n"
        "tags: [a, b]\n"
        "---\n";
    auto fm = parse_properties(text);
    EXPECT_EQ(format_properties(fm.properties), text);
}

TEST(FrontMatter, EditsAndWriting) {
    auto fm = parse_properties("---\ntags: [a]\n# c\nlist:\n  - x\n---\n");
    auto& p = fm.properties;
    set_property(p, "tags", PropertyValue::list({"a b", "c,d", "e"}));
    set_property(p, "list", PropertyValue::list({"x", "y"}));
    set_property(p, "new", PropertyValue::text("- dash"));
    set_property(p, "empty", PropertyValue::list({}));
    EXPECT_EQ(format_properties(p),
              "---\ntags: [\"a b\", \"c,d\", e]\n# c\nlist:\n  - x\n  - y\nnew: \"- dash\"\nempty: []\n---\n");

    EXPECT_FALSE(rename_property(p, "tags", "list"));
    EXPECT_FALSE(rename_property(p, "tags", "tags"));
    EXPECT_FALSE(rename_property(p, "tags", "a:b"));
    EXPECT_FALSE(rename_property(p, "tags", "#x"));
    EXPECT_FALSE(rename_property(p, "tags", "-x"));
    EXPECT_FALSE(rename_property(p, "tags", "  "));
    EXPECT_FALSE(rename_property(p, "missing", "x"));
    EXPECT_TRUE(rename_property(p, "tags", " labels "));
    EXPECT_EQ(p[0].key, "labels");
    EXPECT_TRUE(p[0].flow);

    std::vector<Property> three(3);
    three[0].key = "a";
    three[1].key = "b";
    three[2].key = "c";
    move_property(three, 0, 2);
    EXPECT_EQ(three[1].key, "a");
    move_property(three, 0, 99);
    EXPECT_EQ(three[2].key, "b");
    move_property(three, 7, 0);
    EXPECT_EQ(three[0].key, "a");

    Property dup;
    dup.key = "a";
    EXPECT_FALSE(insert_property(three, 0, dup));
    Property blank;
    EXPECT_TRUE(insert_property(three, 99, blank));
    EXPECT_EQ(three.size(), 4u);
}

// A list item holding ": " is written quoted; it must read back as the same list rather than
// turning into an unparsed entry that the properties inspector can no longer edit.
TEST(FrontMatter, ListItemWithColonSurvivesSave) {
    std::vector<Property> p;
    set_property(p, "items", PropertyValue::list({"a: b", "plain"}));
    const std::string written = format_properties(p);
    EXPECT_EQ(written, "---\nitems:\n  - \"a: b\"\n  - plain\n---\n");
    auto again = parse_properties(written);
    ASSERT_EQ(again.properties.size(), 1u);
    EXPECT_EQ(again.properties[0].value, PropertyValue::list({"a: b", "plain"}));
    // A real nested mapping still stays unparsed.
    EXPECT_TRUE(parse_properties("---\nk:\n  - \"a\": b\n---\n").properties[0].value.is_unparsed());
    EXPECT_TRUE(parse_properties("---\nk:\n  - a: b\n---\n").properties[0].value.is_unparsed());
}

const char* const kTrickyValues[] = {
    "", "plain", "two words", " lead", "trail ", "#hash", "a #b", "a:b", "a: b", "end:",
    "- x", "-", ":", "? q", ": x", "[x", "x]", "{x}", "&a", "*a", "!t", "|p", ">f", "'s",
    "\"d", "%p", "@a", "`b", ",c", "tab\there", "line\nbreak", "cr\rhere", "back\\slash",
    "quote\"mid", "true", "123", "~", "null", "a,b", "a b", "ünïcödé", "x\xC2\xA0",
    "it's", "a'b'", "--- x", "...",
};

TEST(QuoteValue, RoundTripsThroughBothReaders) {
    for (const char* raw : kTrickyValues) {
        const std::string v = raw;
        for (bool flow : {false, true}) {
            const std::string q = quote_value(v, flow);
            EXPECT_EQ(unquote_value(q), v) << "[" << v << "] flow " << flow;
        }
        // Front matter keeps every value as text; YAML's plain null spellings are the one
        // place where a YAML reader sees no scalar text at all.
        const bool yaml_null = v == "~" || v == "null";
        auto scalar = [&](const YAML::Node& n) { return yaml_null && n.IsNull() ? v : n.Scalar(); };
        const std::string block = "k: " + quote_value(v, false) + "\n";
        EXPECT_EQ(scalar(YAML::Load(block)["k"]), v) << block;

        const std::string seq = "k:\n  - " + quote_value(v, false) + "\n";
        EXPECT_EQ(scalar(YAML::Load(seq)["k"][0]), v) << seq;

        const std::string flow = "k: [" + quote_value(v, true) + ", z]\n";
        YAML::Node f = YAML::Load(flow);
        ASSERT_EQ(f["k"].size(), 2u) << flow;
        EXPECT_EQ(scalar(f["k"][0]), v) << flow;
    }
}

TEST(QuoteValue, PropertiesReadBackAfterWriting) {
    std::vector<Property> props;
    for (std::size_t i = 0; i < std::size(kTrickyValues); ++i) {
        set_property(props, "t" + std::to_string(i), PropertyValue::text(kTrickyValues[i]));
    }
    Property flow;
    flow.key = "flow";
    flow.flow = true;
    flow.value = PropertyValue::list({"a b", "c,d", "'q'", "x: y", "don't", "say \"hi, there\"", "it''s"});
    props.push_back(flow);
    set_property(props, "block", PropertyValue::list({"a b", "- d", "x: y", "#h"}));
    const std::string written = format_properties(props);
    auto again = parse_properties(written);
    ASSERT_EQ(again.properties.size(), props.size()) << written;
    for (std::size_t i = 0; i < props.size(); ++i) {
        EXPECT_EQ(again.properties[i].key, props[i].key);
        EXPECT_EQ(again.properties[i].value, props[i].value) << props[i].key << "\n" << written;
    }
}

// The inline-list reader treats any quote character as the start of a quoted stretch, so
// items holding one are written quoted, or they would swallow the commas after them.
TEST(QuoteValue, FlowItemsWithQuotesKeepTheirCommas) {
    EXPECT_EQ(quote_value("don't", true), "\"don't\"");
    EXPECT_EQ(quote_value("a\"b, c", true), "'a\"b, c'");
    EXPECT_EQ(quote_value("don't", false), "don't");
    auto fm = parse_properties("---\nk: [" + quote_value("don't", true) + ", " +
                               quote_value("a\"b, c", true) + ", x]\n---\n");
    EXPECT_EQ(fm.properties[0].value, PropertyValue::list({"don't", "a\"b, c", "x"}));
}

TEST(QuoteValue, InlineListItemsNeedingEscapesAndQuotesGoToItemLines) {
    Property p;
    p.key = "k";
    p.flow = true;
    p.value = PropertyValue::list({"a\t\"b, c", "d"});
    const std::string written = format_properties({p});
    EXPECT_EQ(written, "---\nk:\n  - \"a\\t\\\"b, c\"\n  - d\n---\n");
    EXPECT_EQ(parse_properties(written).properties[0].value, p.value);
}

TEST(UnquoteValue, Malformed) {
    EXPECT_EQ(unquote_value("  'it''s'  "), "it's");
    EXPECT_EQ(unquote_value("'a'b'"), "a'b");
    EXPECT_FALSE(unquote_value("'"));
    EXPECT_FALSE(unquote_value("\""));
    EXPECT_FALSE(unquote_value("\"a\\x\""));
    EXPECT_FALSE(unquote_value("\"a\\\""));
    EXPECT_FALSE(unquote_value("\"a\"b\""));
    EXPECT_EQ(unquote_value("  x  "), "x");
}

}  // namespace
}  // namespace tavrik
