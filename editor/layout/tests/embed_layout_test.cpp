#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/vault/link_lookup.h"
#include "core/vault/vault_tree.h"
#include "editor/embeds/embed_cache.h"
#include "editor/layout/embed_layout.h"
#include "editor/layout/tests/layout_fixture.h"
#include "editor/layout/line_figures.h"
#include "fs/mem_fs.h"
#include "ui/kit/paint/icon_names.h"

namespace tavrik::note_layout::test {
namespace {

// A small vault in memory, its link lookup and an embed cache, wired into the layout context.
struct EmbedVault : LayoutFixture {
    MemFs fs{"/v"};
    VaultTree tree;
    LinkLookup lookup;
    EmbedCache cache;

    explicit EmbedVault(std::initializer_list<std::pair<const char*, std::string>> files) {
        for (const auto& [path, text] : files) EXPECT_TRUE(fs.write(path, text).ok()) << path;
        tree = read_vault_tree(fs);
        lookup = build_link_lookup("/v", tree.nodes);
        ctx.links = &lookup;
        ctx.link_folder = "/v";
        ctx.embeds = &cache;
        ctx.fs = &fs;
        ctx.embed_cards = true;
    }

    EmbedLayout embed(std::string target, std::optional<std::string> fragment = std::nullopt) {
        return layout_embed(ctx, Embed{std::move(target), std::move(fragment)}, 0.0f, 0.0f);
    }
};

Icon icon(std::string_view name) { return builtin_icon(name).value(); }

std::string title_of(const EmbedLayout& e) { return e.title ? e.title->job->text : std::string(); }

std::vector<std::uint64_t> lines_of(const EmbedLayout& e) {
    std::vector<std::uint64_t> out;
    for (const PlacedLine& p : e.lines) out.push_back(p.line);
    return out;
}

std::string long_note(int lines) {
    std::string s;
    for (int i = 0; i < lines; ++i) s += "line " + std::to_string(i) + "\n";
    return s;
}

TEST(EmbedLayout, TargetsGiveTitlesIconsAndContent) {
    EmbedVault v({
        {"Other.md", "---\ntags: [a]\n---\nIntro\n\n## Plan\nstep one\nstep two\n## Next\nlast\n"},
        {"Blocks.md", "first para\nstill first ^p1\n\n- item a\n- item b ^li\n\n| a |\n|---|\n| 1 |\n^tb\n"},
        {"Empty.md", ""},
        {"script.py", "print('hi')\nx = 1\n"},
        {"archive.zip", "PK"},
        {"Plan.canvas", "{\"nodes\":[]}"},
    });
    struct Case {
        const char* what;
        const char* target;
        std::optional<std::string> fragment;
        const char* title;
        const char* icon;
        std::uint8_t empty;
        std::uint8_t found;
        std::vector<std::uint64_t> lines;
    };
    const Case cases[] = {
        {"a missing note", "Missing", {}, "Missing", "file", 1, 0, {}},
        {"a whole note skips its front matter", "Other", {}, "Other", "file", 0, 1, {3, 4, 5, 6, 7, 8, 9, 10}},
        {"a heading section", "Other", "Plan", "Other  \u203a  Plan", "file", 0, 1, {5, 6, 7}},
        {"a heading that isn't there", "Other", "Nope", "Other  \u203a  Nope", "file", 1, 0, {}},
        {"a paragraph by its block id", "Blocks", "^p1", "Blocks  \u203a  ^p1", "file", 0, 1, {0, 1}},
        {"a list item by its block id", "Blocks", "^li", "Blocks  \u203a  ^li", "file", 0, 1, {4}},
        {"a table by the id under it", "Blocks", "^tb", "Blocks  \u203a  ^tb", "file", 0, 1, {6, 7, 8, 9}},
        {"a block id that isn't there", "Blocks", "^zz", "Blocks  \u203a  ^zz", "file", 1, 0, {}},
        {"an empty note", "Empty", {}, "Empty", "file", 0, 1, {}},
        {"a code file", "script.py", {}, "script.py", "file-code", 0, 1, {0, 1, 2}},
        {"a file of no text kind", "archive.zip", {}, "archive.zip", "file", 1, 1, {}},
        {"a board card while boards aren't in this build", "Plan.canvas", "^abc", "Plan.canvas  \u203a  abc",
         "canvas", 1, 0, {}},
    };
    for (const Case& c : cases) {
        const EmbedLayout e = v.embed(c.target, c.fragment);
        EXPECT_EQ(title_of(e), c.title) << c.what;
        EXPECT_EQ(e.icon, icon(c.icon)) << c.what;
        EXPECT_EQ(e.empty, c.empty) << c.what;
        EXPECT_EQ(e.found, c.found) << c.what;
        EXPECT_EQ(lines_of(e), c.lines) << c.what;
        EXPECT_EQ(e.target, c.target) << c.what;
        EXPECT_FLOAT_EQ(e.width, 700.0f) << c.what;
        if (e.empty) {
            EXPECT_FLOAT_EQ(e.height, 82.0f) << c.what;
        }
    }
    // The first line of a heading section has no top space though it is a heading.
    const EmbedLayout plan = v.embed("Other", "Plan");
    ASSERT_FALSE(plan.lines.empty());
    EXPECT_FLOAT_EQ(plan.lines.front().layout.top_space, 0.0f);
    EXPECT_EQ(plan.lines.front().layout.kind, 1);
    // An embedded section with no lines is a 52-point card.
    EXPECT_FLOAT_EQ(v.embed("Empty").height, 52.0f);
}

TEST(EmbedLayout, OutsideAVaultEveryEmbedIsATitleOnlyCard) {
    EmbedVault v({{"Other.md", "text\n"}});
    v.ctx.links = nullptr;
    const EmbedLayout e = v.embed("Other");
    EXPECT_EQ(e.empty, 1);
    EXPECT_EQ(e.found, 0);
    EXPECT_EQ(e.icon, icon("file"));
    EXPECT_FLOAT_EQ(e.height, 82.0f);
}

TEST(EmbedLayout, LongNotesAreCutAfterTheLineThatPasses380Points) {
    EmbedVault v({{"Long.md", long_note(1000)}});
    const EmbedLayout e = v.embed("Long");
    EXPECT_EQ(e.truncated, 1);
    ASSERT_GT(e.lines.size(), 2u);
    EXPECT_LT(e.lines.size(), 100u);
    for (const PlacedLine& p : e.lines) EXPECT_LE(p.y, 380.0f);
    const PlacedLine& last = e.lines.back();
    EXPECT_GT(last.y + line_layout_height(last.layout).full, 380.0f);
    EXPECT_FLOAT_EQ(e.height, 432.0f);

    // A short note is not cut and its card grows with it.
    EmbedVault s({{"Short.md", long_note(3)}});
    const EmbedLayout short_card = s.embed("Short");
    EXPECT_EQ(short_card.truncated, 0);
    float y = 0.0f;
    for (const PlacedLine& p : short_card.lines) y += line_layout_height(p.layout).full;
    EXPECT_FLOAT_EQ(short_card.height, y + 52.0f);
}

TEST(EmbedLayout, SelfEmbedsAndCyclesStopAfterOneLevel) {
    EmbedVault v({
        {"Self.md", "# Self\ntext\n![[Self]]\n"},
        {"A.md", "from a\n![[B]]\n"},
        {"B.md", "from b\n![[A]]\n"},
    });
    const std::string self = "# Self\ntext\n![[Self]]\n";
    const LineLayout line = v.lay(self, 2);
    ASSERT_TRUE(line.embed);
    EXPECT_EQ(lines_of(*line.embed), (std::vector<std::uint64_t>{0, 1, 2, 3}));
    const LineLayout& inner = line.embed->lines[2].layout;
    ASSERT_TRUE(inner.embed);  // the embed inside the copy: a card without content
    EXPECT_EQ(inner.embed->empty, 1);
    EXPECT_TRUE(inner.embed->lines.empty());
    EXPECT_EQ(title_of(*inner.embed), "Self");

    const EmbedLayout a = v.embed("A");
    ASSERT_EQ(a.lines.size(), 3u);
    ASSERT_TRUE(a.lines[1].layout.embed);
    EXPECT_EQ(a.lines[1].layout.embed->empty, 1);
    EXPECT_EQ(title_of(*a.lines[1].layout.embed), "B");
}

TEST(EmbedLayout, EmbedLinesCarryTheirCardBelowTheirText) {
    EmbedVault v({{"Other.md", "one\ntwo\n"}});
    const std::string note = "intro\n![[Other]]\n";
    const LineLayout shown = v.lay(note, 1, true);
    ASSERT_TRUE(shown.embed);
    EXPECT_EQ(shown_text(shown), "");
    EXPECT_FLOAT_EQ(shown.text_height, 0.0f);
    EXPECT_FLOAT_EQ(shown.embed->top, 8.0f);
    EXPECT_FLOAT_EQ(line_layout_height(shown).full, shown.top_space + shown.embed->height + 16.0f);

    const LineLayout editing = v.lay(note, 1, false);
    ASSERT_TRUE(editing.embed);
    EXPECT_EQ(shown_text(editing), "![[Other]]");
    EXPECT_FLOAT_EQ(editing.embed->top, editing.text_height + 8.0f);

    // Without embed cards the line is text.
    v.ctx.embed_cards = false;
    EXPECT_FALSE(v.lay(note, 1, true).embed);
}

struct FixedPictures final : PictureSource {
    PictureState answer;
    std::string asked;
    PictureState picture(std::string_view path, std::optional<float>) override {
        asked = std::string(path);
        return answer;
    }
    PictureState video_thumbnail(std::string_view) override { return answer; }
};

TEST(EmbedLayout, PicturesAreSizedFromTheStoresAnswer) {
    using K = PictureState::Kind;
    struct Case {
        const char* what;
        PictureState answer;
        float width, height;
        std::optional<std::string> message;
    };
    const Case cases[] = {
        {"a wide picture", {K::Ready, 4000, 1000, ""}, 668, 167, std::nullopt},
        {"a tall picture", {K::Ready, 100, 2000, ""}, 26, 520, std::nullopt},
        {"a small picture keeps its size", {K::Ready, 50, 50, ""}, 50, 50, std::nullopt},
        {"on its way with a size", {K::Pending, 4000, 1000, ""}, 668, 167, "A picture, on its way\u2026"},
        {"on its way with no size", {K::Pending, 0, 0, ""}, 668, 160, std::nullopt},
        {"failed", {K::Failed, 0, 0, "Can't read this picture"}, 668, 44, "Can't read this picture"},
    };
    LayoutFixture f;
    FixedPictures pictures;
    f.ctx.pictures = &pictures;
    for (const Case& c : cases) {
        pictures.answer = c.answer;
        const EmbedLayout e = layout_picture(f.ctx, "pics/a.png", 0.0f, 0.0f);
        ASSERT_TRUE(e.figure) << c.what;
        EXPECT_NEAR(e.figure->width, c.width, 0.01) << c.what;
        EXPECT_NEAR(e.figure->height, c.height, 0.01) << c.what;
        EXPECT_EQ(e.figure->message, c.message) << c.what;
        EXPECT_FLOAT_EQ(e.figure->left, 16.0f) << c.what;
        EXPECT_EQ(e.figure->drawn, 0) << c.what;
        EXPECT_NEAR(e.height, c.height + 68.0f, 0.01) << c.what;
        EXPECT_FLOAT_EQ(e.width, 700.0f) << c.what;
        EXPECT_EQ(e.icon, icon("image")) << c.what;
        EXPECT_EQ(title_of(e), "pics/a.png") << c.what;
    }
    EXPECT_EQ(pictures.asked, "pics/a.png");
    EXPECT_EQ(layout_picture(f.ctx, "Plan.canvas", 0, 0).icon, icon("canvas"));
    EXPECT_EQ(layout_picture(f.ctx, "Plan.canvas#^x", 0, 0).icon, icon("image"));
    EXPECT_EQ(layout_picture(f.ctx, "sketch.excalidraw", 0, 0).icon, icon("pen"));
    // An inset narrows the card and its room.
    pictures.answer = {K::Ready, 4000, 1000, ""};
    const EmbedLayout inset = layout_picture(f.ctx, "a.png", 0, 100);
    EXPECT_FLOAT_EQ(inset.width, 600.0f);
    EXPECT_NEAR(inset.figure->width, 568.0f, 0.01);

    // Without a picture store the card says pictures aren't shown there; it never shows one.
    f.ctx.pictures = nullptr;
    const EmbedLayout none = layout_picture(f.ctx, "a.png", 0, 0);
    ASSERT_TRUE(none.figure);
    EXPECT_EQ(none.figure->message, std::string(no_picture_store));
    EXPECT_EQ(none.figure->picture.kind, K::Failed);
    EXPECT_FLOAT_EQ(none.height, 44.0f + 68.0f);
}

}  // namespace
}  // namespace tavrik::note_layout::test
