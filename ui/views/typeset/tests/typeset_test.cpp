// Typst-style blocks: the preamble, what is set and what is refused (with the block's own line
// number), the page width, colours, fonts and the closed world.

#include "ui/views/typeset/typst_renderer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <thread>
#include <string>

#include "ui/kit/fonts/typeset_fonts.h"
#include "ui/kit/paint/icon_svg.h"
#include "ui/views/diagrams/diagram_registry.h"
#include "ui/views/typeset/typeset_world.h"
#include "ui/views/typeset/typst_markup.h"
#include "ui/views/typeset/typst_math.h"

namespace tavrik::typeset {
namespace {

constexpr Rgb8 kInk{0x11, 0x22, 0x33};
constexpr Rgb8 kHeadingInk{0xaa, 0x10, 0x20};

DiagramRequest request(float width = 720.0f, std::uint32_t fit = 1) {
    DiagramRequest r{fit, width, 1.0f, derive_editor_colors(paper_theme())};
    r.colors.text = kInk;
    r.colors.heading = kHeadingInk;
    return r;
}

Result<std::string> set(std::string_view source, const DiagramRequest& r = request()) { return typeset_block(source, r); }

double view_width(const std::string& svg) {
    std::smatch m;
    const std::regex box("viewBox=\"0 0 ([0-9.]+) ([0-9.]+)\"");
    if (!std::regex_search(svg, m, box)) return -1;
    return std::stod(m[1]);
}
double view_height(const std::string& svg) {
    std::smatch m;
    const std::regex box("viewBox=\"0 0 ([0-9.]+) ([0-9.]+)\"");
    if (!std::regex_search(svg, m, box)) return -1;
    return std::stod(m[2]);
}

// Pixels with any ink when the picture is drawn at its own size.
std::size_t ink(const std::string& svg) {
    const std::optional<SvgTree> tree = parse_svg_tree(svg);
    if (!tree) return 0;
    const auto w = static_cast<std::uint32_t>(std::ceil(tree->size.width));
    const auto h = static_cast<std::uint32_t>(std::ceil(tree->size.height));
    const std::optional<RgbaPixels> px = rasterize_svg_tree(w, h, 1.0, *tree);
    if (!px) return 0;
    std::size_t n = 0;
    for (std::size_t i = 3; i < px->rgba.size(); i += 4) n += px->rgba[i] > 0;
    return n;
}

TEST(TypstPreamble, IsWrittenExactlyWithAndWithoutFamilies) {
    EXPECT_EQ(typst_preamble(page_rules(528.75, kInk, kHeadingInk, std::string("Inter"), std::string("JetBrains Mono"))),
              "#set page(width: 528.75pt, height: auto, margin: (x: 2pt, y: 4pt), fill: none)\n"
              "#set text(font: \"Inter\", size: 12pt, fill: rgb(\"#112233\"))\n"
              "#show heading: set text(fill: rgb(\"#aa1020\"))\n"
              "#show math.equation: set text(font: \"New Computer Modern Math\")\n"
              "#show raw: set text(font: \"JetBrains Mono\")\n");
    EXPECT_EQ(typst_preamble(page_rules(540, kInk, kHeadingInk, std::nullopt, std::nullopt)),
              "#set page(width: 540pt, height: auto, margin: (x: 2pt, y: 4pt), fill: none)\n"
              "#set text(size: 12pt, fill: rgb(\"#112233\"))\n"
              "#show heading: set text(fill: rgb(\"#aa1020\"))\n"
              "#show math.equation: set text(font: \"New Computer Modern Math\")\n");
    // Quotes and backslashes leave a family name, so the rule stays readable.
    const std::string odd = typst_preamble(page_rules(540, kInk, kHeadingInk, std::string("My \"Odd\\\" Sans"), std::nullopt));
    EXPECT_NE(odd.find("font: \"My Odd Sans\", size"), std::string::npos) << odd;
    const std::string split = typst_preamble(page_rules(540, kInk, kHeadingInk, std::string("Two\nLines"), std::string("Mono\r\n")));
    EXPECT_EQ(std::count(split.begin(), split.end(), '\n'), 5) << split;
}

TEST(TypstBlocks, RefusalsNameTheConstructAndTheBlocksOwnLine) {
    struct Case {
        std::string_view source, message;
    } cases[] = {
        {"   \n", "Nothing to typeset yet"},
        {"\t\xe2\x80\x83\n", "Nothing to typeset yet"},
        {"fine\n*never closed", "Can't typeset this: unclosed delimiter, on line 2"},
        {"#image(\"cat.png\")", "Can't typeset this: failed to load file (access denied), on line 1"},
        {"one\ntwo\n#read(\"/etc/passwd\")", "Can't typeset this: failed to load file (access denied), on line 3"},
        {"#include \"other.typ\"", "Can't typeset this: failed to load file (access denied), on line 1"},
        {"#import \"@preview/cetz:0.2.0\"", "Can't typeset this: failed to load file (access denied), on line 1"},
        {"#let x = 1", "Can't typeset this: `#let` isn't supported, on line 1"},
        {"a\n#set text(size: 30pt)", "Can't typeset this: `#set` isn't supported, on line 2"},
        {"See @intro.", "Can't typeset this: a reference isn't supported, on line 1"},
        {"= Intro <intro>", "Can't typeset this: a label isn't supported, on line 1"},
        {"/ Term: what it means", "Can't typeset this: a term list isn't supported, on line 1"},
        {"ok\n\n$ E = mc^2 $", "Can't typeset this: `mc` isn't supported, on line 3"},
        {"$x^$", "Can't typeset this: `^` needs something to attach, on line 1"},
        {"$frac(1)$", "Can't typeset this: `frac()` takes 2 arguments, on line 1"},
        {"$vec(1, 2)$", "Can't typeset this: `vec()` isn't supported, on line 1"},
        {"$sqrt()$", "Can't typeset this: `sqrt()` takes 1 argument, on line 1"},
        {"$frac(a,,b)$", "Can't typeset this: `frac()` takes 2 arguments, on line 1"},
        {"[fine]\n- item [\n- next ]", "Can't typeset this: unexpected closing bracket, on line 3"},
        {"x\xc3\xa9*b*", "Can't typeset this: unclosed delimiter, on line 1"},
        {"text $x", "Can't typeset this: unclosed delimiter, on line 1"},
        {"```\nnever closed", "Can't typeset this: unclosed raw text, on line 1"},
        {"a \\u{D800} b", "Can't typeset this: invalid unicode escape sequence, on line 1"},
    };
    for (const Case& c : cases) {
        const Result<std::string> got = set(c.source);
        ASSERT_FALSE(got.ok()) << c.source;
        EXPECT_EQ(got.error(), c.message) << c.source;
    }
}

TEST(TypstBlocks, TheSubsetIsSetAsAPictureWithInk) {
    const std::string_view cases[] = {
        "$ T^2 = (4 pi^2) / (G M) a^3 $",
        "= Heading\nA paragraph with *strong*, _emph_ and `raw` text.\n\nA second one.",
        "== Smaller\n- one\n- two\n  - nested\n+ first\n+ second",
        "Lines \\\nbroken \\ twice, \\* escaped \\u{1F600} and // a comment\n/* block /* nested */ */ done",
        "```rust\nfn main() {\n    println!(\"hi\");\n}\n```",
        "Inline $a_1 + b^2$, $sqrt(x) times frac(1, 2)$, $sum x dot y arrow.r infinity$, $integral alpha$ "
        "and $\"text\" = 3.5$.",
        "$ a &= b + c \\\n  &= d $",
        // Left open at the end, as Typst allows: a bracket drawn as itself, a comment to the end.
        "$ a\n  + (b $ and $[c$",
        "Text, then /* a comment never closed",
        // Inside a word `*` and `_` are letters; a trailing comma adds no argument.
        "snake_case x*y 2*3 [a [b]] $frac(a, b,)$",
    };
    for (std::string_view source : cases) {
        const Result<std::string> got = set(source);
        ASSERT_TRUE(got.ok()) << source << ": " << got.error();
        EXPECT_TRUE(got->starts_with("<svg")) << source;
        EXPECT_GT(ink(*got), 20u) << source;
    }
}

TEST(TypstBlocks, PageWidthFollowsTheNoteOnlyWhenFitting) {
    struct Case {
        float width;
        std::uint32_t fit;
        double points;
    } cases[] = {{704, 1, 528}, {705, 1, 528.75}, {705, 0, 540}, {100, 1, 75}};
    for (const Case& c : cases) {
        const Result<std::string> got = set("Hello", request(c.width, c.fit));
        ASSERT_TRUE(got.ok()) << got.error();
        EXPECT_DOUBLE_EQ(view_width(*got), c.points) << c.width;
    }
}

TEST(TypstBlocks, LongParagraphsWrapAndBreaksStartNewLines) {
    std::string words;
    for (int i = 0; i < 60; ++i) words += "word ";
    const double wide = view_height(*set(words, request(2000)));
    const double narrow = view_height(*set(words, request(200)));
    EXPECT_GT(narrow, wide * 3);
    const double one = view_height(*set("a b"));
    const double two = view_height(*set("a \\ b"));
    EXPECT_GT(two, one * 1.5);
    // A word longer than the page stands on a line of its own rather than looping.
    EXPECT_TRUE(set(std::string(400, 'x'), request(40)).ok());
}

TEST(TypstBlocks, HeadingsTakeTheHeadingColourAndBodyTextTheTextColour) {
    const std::string svg = *set("= Title\nbody");
    EXPECT_NE(svg.find("fill=\"#aa1020\""), std::string::npos);
    EXPECT_NE(svg.find("fill=\"#112233\""), std::string::npos);
    const std::string plain = *set("body only");
    EXPECT_EQ(plain.find("fill=\"#aa1020\""), std::string::npos);
}

// The blocks a text reads as, each kind with its level or number and its text.
std::string outline(std::string_view text) {
    const TypesetWorld world(std::make_shared<const TypesetFonts>(), main_source(std::string(text)));
    const Parsed parsed = parse_typst(world, PageRules{});
    if (const auto* d = std::get_if<Diagnostic>(&parsed)) return "refused: " + d->message;
    std::string out;
    for (const Block& b : std::get<TypstDocument>(parsed).blocks) {
        static constexpr const char* kinds[] = {"P", "H", "L", "R", "M"};
        out += kinds[static_cast<int>(b.kind)];
        if (b.kind == Block::Kind::Heading || b.kind == Block::Kind::ListItem) out += std::to_string(b.level);
        if (b.ordered) out += "#" + std::to_string(b.number);
        out += "[";
        for (const Span& sp : b.spans) {
            if (sp.kind == Span::Kind::Break) out += "|";
            else if (sp.kind == Span::Kind::Math) out += "$" + sp.text + "$";
            else out += sp.strong ? "*" + sp.text + "*" : sp.emph ? "_" + sp.text + "_" : sp.raw ? "`" + sp.text + "`" : sp.text;
        }
        out += b.math + "] ";
    }
    return out;
}

TEST(TypstMarkup, ReadsBlocksListsAndFormulasInOrder) {
    struct Case {
        std::string_view text, blocks;
    } cases[] = {
        {"one\ntwo\n\nthree", "P[one two] P[three] "},
        {"== Sub *bold*\nbody", "H2[Sub *bold*] P[body] "},
        {"before $ x $ after", "P[before] M[ x ] P[after] "},
        {"+ a\n+ b\n\n+ c", "L0#1[a] L0#2[b] L0#3[c] "},
        {"+ a\n\ntext\n\n+ b", "L0#1[a] P[text] L0#1[b] "},
        {"- a\n  - b\n    more\n- c", "L0[a] L1[b more] L0[c] "},
        {"a \\ b // gone\n/* gone\n too */c", "P[a |b c] "},
        {"\\*not strong\\* \\u{48}i", "P[*not strong* Hi] "},
        {"```py\nx = 1\n```\nafter", "R[`x = 1`] P[after] "},
        {"inline $a^2$ and `code`", "P[inline $a^2$ and `code`] "},
    };
    for (const Case& c : cases) EXPECT_EQ(outline(c.text), c.blocks) << c.text;
}

// The render thread and an export may set blocks at the same time; each has its own world.
TEST(TypstBlocks, TwoThreadsSetTheSameBlockAlike) {
    const std::string source = "= Two\nText with *strong* words and $sqrt(x) + pi$.\n\n$ a &= b \\\n &= c $";
    const Result<std::string> alone = set(source);
    ASSERT_TRUE(alone.ok()) << alone.error();
    std::string first, second;
    std::thread a([&] {
        for (int i = 0; i < 20; ++i) first = *set(source);
    });
    std::thread b([&] {
        for (int i = 0; i < 20; ++i) second = *set(source);
    });
    a.join();
    b.join();
    EXPECT_EQ(first, *alone);
    EXPECT_EQ(second, *alone);
}

TEST(TypstWorld, OnlyTheMainSourceIsReadable) {
    const TypesetWorld world(std::make_shared<const TypesetFonts>(), main_source("text"));
    EXPECT_EQ(world.main().path, "main.typ");
    ASSERT_TRUE(world.source("main.typ").ok());
    EXPECT_EQ((*world.source("main.typ"))->text, "text");
    for (std::string_view path : {"other.typ", "/main.typ", "../main.typ", ""}) {
        ASSERT_FALSE(world.source(path).ok()) << path;
        EXPECT_EQ(world.source(path).error(), kAccessDenied);
    }
    EXPECT_EQ(world.file("main.typ").error(), kAccessDenied);
}

TEST(TypstFonts, ReloadingCountsOneChangeAndRedrawsEveryBlock) {
    ASSERT_TRUE(set("warm up").ok());  // the first record is made without counting
    const TypstRenderer renderer;
    const std::uint64_t before = renderer.generation();
    const std::shared_ptr<const TypesetFonts> old = typeset_fonts();
    const std::uint64_t key_before = diagram_cache_key(renderer.name(), renderer.generation(), "x", request().colors,
                                                       1, 1.0f, 1.0f, 720.0f);
    reload_typeset_fonts({old->text, old->code});
    EXPECT_EQ(renderer.generation(), before + 1);
    EXPECT_EQ(typeset_fonts_generation(), before + 1);
    EXPECT_NE(diagram_cache_key(renderer.name(), renderer.generation(), "x", request().colors, 1, 1.0f, 1.0f, 720.0f),
              key_before);
    // A file that is no font leaves the family unknown; the preamble then names none.
    const TypesetFonts junk = load_typeset_fonts({{FontBytes{std::make_shared<const std::string>("not a font"), "x"}}, {}});
    EXPECT_EQ(junk.text_family, std::nullopt);
    EXPECT_EQ(junk.mono_family, std::nullopt);
    ASSERT_TRUE(old->text_family.has_value());
}

TEST(TypstRenderer, IsTheSecondBuiltInAndFitsTheWidth) {
    auto registry = new_diagram_registry(nullptr, {std::make_shared<TypstRenderer>()});
    EXPECT_EQ(registry->change_counter, 1u);
    ASSERT_EQ(registry->renderers.size(), 2u);
    EXPECT_EQ(registry->renderers[1]->name(), "typst");
    for (std::string_view language : {"typst", "Typst", "TYPST"}) EXPECT_TRUE(has_diagram_renderer(*registry, language));
    EXPECT_FALSE(has_diagram_renderer(*registry, "typst "));
    const TypstRenderer r;
    EXPECT_NE(diagram_cache_key("typst", 0, "x", request().colors, r.fits_width() ? 1 : 0, 1, 1, 700),
              diagram_cache_key("typst", 0, "x", request().colors, r.fits_width() ? 1 : 0, 1, 1, 705));
    // Export draws synchronously through the same renderer.
    const SyncDrawing drawn = render_with_renderers(*registry, "typst", "Hello", request().colors, 1.0f);
    ASSERT_TRUE(std::holds_alternative<std::string>(drawn));
}

TEST(TypstMath, WritesTheSubsetAsTex) {
    struct Case {
        std::string_view typst;
        MathRows tex;
    } cases[] = {
        {"x^2", {{"{x}^{{2}}"}}},
        {"(a+b)/(c d)", {{"\\frac{a+b}{cd}"}}},
        {"a^2/b", {{"\\frac{{a}^{{2}}}{b}"}}},
        {"pi alpha", {{"\\pi \\alpha "}}},
        {"arrow.r", {{"\\rightarrow "}}},
        {"sqrt(x)", {{"\\sqrt{x}"}}},
        {"frac(1, 2)", {{"\\frac{{1}}{{2}}"}}},
        {"\"a {b}\"", {{"\\text{a \\{b\\}}"}}},
        {"a & b \\ c & d", {{"a", "b"}, {"c", "d"}}},
        {"x_(i+1)", {{"{x}_{i+{1}}"}}},
    };
    for (const Case& c : cases) {
        const auto got = typst_math_to_tex(c.typst);
        ASSERT_TRUE(std::holds_alternative<MathRows>(got)) << c.typst << ": " << std::get<MathRefusal>(got).message;
        EXPECT_EQ(std::get<MathRows>(got), c.tex) << c.typst;
    }
    std::string deep(300, '(');
    const auto nested = typst_math_to_tex(deep);
    ASSERT_TRUE(std::holds_alternative<MathRefusal>(nested));
    EXPECT_EQ(std::get<MathRefusal>(nested).message, "the formula nests too deep");
}

TEST(TypstBlocks, HugeOrDeepSourcesAreRefusedQuickly) {
    EXPECT_EQ(set(std::string(kTypstSourceLimit + 1, 'a')).error(), "Can't typeset this: the block is longer than 256 KiB");
    std::string deep_list;
    for (int i = 0; i < 300; ++i) deep_list += std::string(static_cast<std::size_t>(i), ' ') + "- x\n";
    EXPECT_EQ(set(deep_list).error(), "Can't typeset this: lists nest too deep, on line 257");
}

// Cut anywhere, the fixture is still set or refused with a line inside the block.
TEST(TypstBlocks, EveryPrefixOfTheFixtureIsSetOrRefused) {
    std::ifstream in("ui/views/typeset/tests/data/every_construct.typ");
    std::stringstream text;
    text << in.rdbuf();
    const std::string fixture = text.str();
    ASSERT_GT(fixture.size(), 200u);
    const auto lines = static_cast<int>(std::count(fixture.begin(), fixture.end(), '\n')) + 1;
    ASSERT_TRUE(set(fixture).ok()) << set(fixture).error();
    for (std::size_t n = 1; n < fixture.size(); n += 3) {
        const Result<std::string> got = set(std::string_view(fixture).substr(0, n));
        if (got.ok()) continue;
        const std::string& e = got.error();
        ASSERT_TRUE(e == kNothingToTypeset || e.starts_with("Can't typeset this: ")) << n << ": " << e;
        if (const std::size_t on = e.rfind(", on line "); on != std::string::npos) {
            const int line = std::stoi(e.substr(on + 10));
            EXPECT_GE(line, 1) << e;
            EXPECT_LE(line, lines) << e;
        }
    }
}

// Text made of the markup's own pieces, shuffled: always a picture or a refusal.
TEST(TypstBlocks, ShuffledMarkupIsSetOrRefused) {
    const std::string_view pieces[] = {"*", "_", "`", "```", "$", " $ ", "#", "#image(\"a\")", "\\", "\\ ",
                                       "\n", "\n\n", "= ", "- ", "+ ", "  ", "//", "/*", "*/", "(", ")", "^", "/",
                                       "&", "frac(", "sqrt(", ",", "pi", "x", "word", "\"", "\\u{41}", "\xc3\xa9", "\xff", "\xc3", "@", "<a>"};
    std::mt19937 random(62);
    for (int round = 0; round < 400; ++round) {
        std::string text;
        const int n = 1 + static_cast<int>(random() % 24);
        for (int i = 0; i < n; ++i) text += pieces[random() % std::size(pieces)];
        const Result<std::string> got = set(text);
        if (got.ok()) {
            EXPECT_TRUE(got->starts_with("<svg")) << text;
            EXPECT_TRUE(parse_svg_tree(*got).has_value()) << text;
        } else {
            EXPECT_TRUE(got.error() == kNothingToTypeset || got.error().starts_with("Can't typeset this")) << text;
        }
    }
}

}  // namespace
}  // namespace tavrik::typeset
