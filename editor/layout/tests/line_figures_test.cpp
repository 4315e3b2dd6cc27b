#include "editor/layout/line_figures.h"

#include <gtest/gtest.h>

#include "core/vault/link_lookup.h"
#include "core/vault/vault_tree.h"
#include "editor/embeds/embed_cache.h"
#include "editor/layout/tests/layout_fixture.h"
#include "fs/mem_fs.h"

namespace tavrik::note_layout {
namespace {

using Kind = PictureState::Kind;

TEST(LineFigures, PictureSizes) {
    struct Case {
        PictureState answer;
        std::optional<float> width;
        float w, h;
        const char* message;
    } cases[] = {
        {{Kind::Ready, 2000, 1000, ""}, {}, 700, 350, nullptr},
        {{Kind::Ready, 400, 2000, ""}, {}, 104, 520, nullptr},
        {{Kind::Ready, 100, 50, ""}, 8.0f, 16, 8, nullptr},  // a width under 16 counts as 16
        {{Kind::Ready, 100, 50, ""}, 300.0f, 300, 150, nullptr},
        {{Kind::Pending, 2000, 1000, ""}, {}, 700, 350, "A picture, on its way\u2026"},
        {{Kind::Pending, 0, 0, ""}, {}, 700, 160, "A picture, on its way\u2026"},
        {{Kind::Pending, 0, 0, ""}, 200.0f, 200, 160, "A picture, on its way\u2026"},
        {{Kind::Failed, 0, 0, "No such file"}, {}, 380, 44, "No such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.answer.width << "x" << c.answer.height);
        FigureLayout f = picture_figure(c.answer, c.width, 700.0f);
        EXPECT_NEAR(f.width, c.w, 0.01f);
        EXPECT_NEAR(f.height, c.h, 0.01f);
        if (c.message) EXPECT_EQ(f.message, std::string(c.message));
        else EXPECT_FALSE(f.message);
    }
    EXPECT_FLOAT_EQ(picture_figure({Kind::Failed, 0, 0, "x"}, {}, 300.0f).width, 300.0f);
}

TEST(LineFigures, VideoThumbnails) {
    FigureLayout loading = video_figure({Kind::Pending, 0, 0, ""}, "https://youtu.be/x", 1000.0f);
    EXPECT_FLOAT_EQ(loading.width, 480.0f);
    EXPECT_FLOAT_EQ(loading.height, 270.0f);
    EXPECT_EQ(loading.link, "https://youtu.be/x");
    FigureLayout ready = video_figure({Kind::Ready, 320, 180, ""}, "u", 400.0f);
    EXPECT_FLOAT_EQ(ready.height, 225.0f);
    FigureLayout failed = video_figure({Kind::Failed, 0, 0, "e"}, "u", 1000.0f);
    EXPECT_FLOAT_EQ(failed.width, 380.0f);
    EXPECT_FLOAT_EQ(failed.height, 44.0f);
    EXPECT_EQ(failed.message, "A YouTube video: click to watch it");
}

TEST(LineFigures, OnlySafeVideoIdsAreRequested) {
    struct Case {
        const char* id;
        bool safe;
    } cases[] = {
        {"dQw4w9WgXcQ", true}, {"a_b-c_d-e_f", true}, {"dQw4w9WgXc", false},
        {"dQw4w9WgXcQQ", false}, {"../../etc/p", false}, {"abc%2Fdefgh", false},
        {"abcdefghij?", false}, {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_safe_video_id(c.id), c.safe) << c.id;

    // A source that records what was asked for.
    struct Recorder final : PictureSource {
        std::vector<std::string> asked;
        PictureState picture(std::string_view p, std::optional<float>) override {
            asked.emplace_back(p);
            return {};
        }
        PictureState video_thumbnail(std::string_view id) override {
            asked.emplace_back(id);
            return {};
        }
        PdfPageAnswer pdf_page(std::string_view p, std::uint32_t, float) override {
            asked.emplace_back(p);
            return {};
        }
    };
    test::LayoutFixture fx;
    Recorder rec;
    fx.ctx.pictures = &rec;
    LineLayout video = fx.lay("x\nhttps://www.youtube.com/watch?v=dQw4w9WgXcQ", 1);
    ASSERT_TRUE(video.figure);
    EXPECT_EQ(rec.asked, std::vector<std::string>{"dQw4w9WgXcQ"});
    EXPECT_FALSE(test::shown_text(video).empty());  // the link stays readable above it
    EXPECT_FLOAT_EQ(video.figure->top, video.text_height + 8.0f);
    rec.asked.clear();
    LineLayout odd = fx.lay("x\nhttps://www.youtube.com/watch?v=../../x/y/z", 1);
    EXPECT_FALSE(odd.figure);
    EXPECT_TRUE(rec.asked.empty());
}

// A store whose PDF pages all give one answer, keeping the pages and pixel widths asked for.
struct PdfPages final : PictureSource {
    PdfPageAnswer answer;
    std::vector<std::pair<std::uint32_t, float>> asked;
    PictureState picture(std::string_view, std::optional<float>) override { return {}; }
    PictureState video_thumbnail(std::string_view) override { return {}; }
    PdfPageAnswer pdf_page(std::string_view, std::uint32_t index, float pixels) override {
        asked.emplace_back(index, pixels);
        return answer;
    }
};

TEST(LineFigures, PdfPagesAreSizedFromTheStore) {
    const PdfPageAnswer ready{{Kind::Ready, 0, 0, ""}, 1.5f, 5};
    struct Case {
        const char* line;
        PdfPageAnswer answer;
        bool cache;
        float width, height;
        std::uint32_t page;
        std::size_t asks;
        const char* message;
    } cases[] = {
        {"![[doc.pdf#page=2]]", ready, false, 800, 1200, 1, 1, nullptr},
        {"![[doc.pdf#page=2]]", ready, true, 800, 1236, 1, 1, nullptr},  // with the page bar
        {"![[doc.pdf#page=2]]", {{Kind::Ready, 0, 0, ""}, 4.0f, 5}, false, 400, 1600, 1, 2, nullptr},
        {"![[doc.pdf#page=1]]", {{Kind::Pending, 0, 0, ""}, 0.0f, 0}, false, 800, 800 * 1.2941177f, 0, 1, nullptr},
        {"![[doc.pdf#page=1]]", {{Kind::Failed, 0, 0, "No such file"}, 0.0f, 0}, false, 380, 44, 0, 1, "No such file"},
        {"![[doc.pdf#page=9]]", {{Kind::Ready, 0, 0, ""}, 1.0f, 3}, false, 800, 800, 2, 2, nullptr},
        {"![[doc.pdf#page=1|60]]", {{Kind::Ready, 0, 0, ""}, 1.0f, 3}, false, 120, 120, 0, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.line << " ratio " << c.answer.ratio);
        test::LayoutFixture fx;
        fx.ctx.available_width = 800.0f;
        fx.ctx.pixels_per_point = 2.0f;
        PdfPages store;
        store.answer = c.answer;
        fx.ctx.pictures = &store;
        EmbedCache cache;
        if (c.cache) fx.ctx.embeds = &cache;
        LineLayout l = fx.lay(std::string("x\n") + c.line, 1);
        ASSERT_TRUE(l.pdf_page);
        const PdfPageLayout& p = *l.pdf_page;
        EXPECT_NEAR(p.width, c.width, 0.01f);
        EXPECT_NEAR(p.height, c.height, 0.01f);
        EXPECT_EQ(p.header, c.cache ? 1 : 0);
        EXPECT_EQ(p.page_index, c.page);
        EXPECT_EQ(p.path, "doc.pdf");
        EXPECT_EQ(store.asked.size(), c.asks);
        // Asked at the drawn pixel size.
        EXPECT_FLOAT_EQ(store.asked.back().second, (c.message ? 800.0f : c.width) * 2.0f);
        if (c.message) EXPECT_EQ(p.message, std::string(c.message));
        else EXPECT_FALSE(p.message);
        EXPECT_EQ(test::shown_text(l), "");
        EXPECT_FLOAT_EQ(p.top, 8.0f);
        EXPECT_NEAR(line_layout_height(l).full, c.height + 16.0f, 0.01f);
    }

    // Markers shown: the source stays above the page.
    test::LayoutFixture fx;
    PdfPages store;
    store.answer = ready;
    fx.ctx.pictures = &store;
    LineLayout source = fx.lay("x\n![[doc.pdf#page=2]]", 1, false);
    EXPECT_EQ(test::shown_text(source), "![[doc.pdf#page=2]]");
    ASSERT_TRUE(source.pdf_page);
    EXPECT_FLOAT_EQ(source.pdf_page->top, source.text_height + 8.0f);
}

TEST(LineFigures, SoundAndVideoFilesGetAPlayerStrip) {
    test::LayoutFixture fx;
    EmbedCache cache;
    fx.ctx.embeds = &cache;
    for (const char* line : {"![[song one.mp3]]", "![clip](my%20clip.mp4)"}) {
        LineLayout l = fx.lay(std::string("x\n") + line, 1);
        ASSERT_TRUE(l.player) << line;
        EXPECT_FLOAT_EQ(l.player->width, 560.0f) << line;
        EXPECT_FLOAT_EQ(l.player->height, 64.0f) << line;
        EXPECT_FLOAT_EQ(l.player->top, 8.0f) << line;
        EXPECT_EQ(test::shown_text(l), "") << line;
        EXPECT_NEAR(line_layout_height(l).full, 80.0f, 0.01f) << line;
    }

    // At most 560 points wide, more only above zoom 1.
    struct Case {
        float zoom, available, width;
    } cases[] = {{0.8f, 700, 560}, {1.0f, 300, 300}, {2.0f, 700, 700}, {2.0f, 2000, 1120}};
    for (const Case& c : cases) {
        fx.ctx.zoom = c.zoom;
        fx.ctx.available_width = c.available;
        LineLayout l = fx.lay("x\n![[song one.mp3]]", 1);
        ASSERT_TRUE(l.player);
        EXPECT_FLOAT_EQ(l.player->width, c.width) << c.zoom << " " << c.available;
    }

    // Markers shown: the link stays above the strip. Without embeds shown the line is text.
    fx.ctx.zoom = 1.0f;
    LineLayout source = fx.lay("x\n![[song one.mp3]]", 1, false);
    ASSERT_TRUE(source.player);
    EXPECT_FLOAT_EQ(source.player->top, source.text_height + 8.0f);
    fx.ctx.embeds = nullptr;
    EXPECT_FALSE(fx.lay("x\n![[song one.mp3]]", 1).player);
}

TEST(LineFigures, PlayerStripsNameOnlyFilesTheVaultResolves) {
    test::LayoutFixture fx;
    MemFs fs{"/v"};
    ASSERT_TRUE(fs.create_dir_all("sounds").ok());
    ASSERT_TRUE(fs.write("sounds/song one.mp3", std::string(500, 'x')).ok());
    ASSERT_TRUE(fs.write("clip.mp4", "abc").ok());
    const VaultTree tree = read_vault_tree(fs);
    const LinkLookup lookup = build_link_lookup("/v", tree.nodes);
    EmbedCache cache;
    fx.ctx.embeds = &cache;
    fx.ctx.fs = &fs;
    fx.ctx.links = &lookup;
    fx.ctx.link_folder = "/v";

    struct Case {
        const char* line;
        const char* title;
        std::optional<std::string> path;
        std::optional<std::uint64_t> size;
        bool video;
    } cases[] = {
        {"![[song one.mp3]]", "song one.mp3", "sounds/song one.mp3", 500, false},
        {"![[sounds/song one.mp3#t=10]]", "song one.mp3", "sounds/song one.mp3", 500, false},
        {"![a clip](clip.mp4)", "clip.mp4", "clip.mp4", 3, true},
        {"![a clip](my%20clip.mp4)", "my clip.mp4", std::nullopt, std::nullopt, true},
        {"![[gone.ogg]]", "gone.ogg", std::nullopt, std::nullopt, false},
        // A web address is never taken for the vault file of the same name.
        {"![web](https://example.com/clip.mp4)", "clip.mp4", std::nullopt, std::nullopt, true},
    };
    for (const Case& c : cases) {
        LineLayout l = fx.lay(std::string("x\n") + c.line, 1);
        ASSERT_TRUE(l.player) << c.line;
        EXPECT_EQ(l.player->title, c.title) << c.line;
        EXPECT_EQ(l.player->path, c.path) << c.line;
        EXPECT_EQ(l.player->size, c.size) << c.line;
        EXPECT_EQ(l.player->video, c.video) << c.line;
    }

    // Outside a vault nothing resolves, but the strip still shows the file's name.
    fx.ctx.links = nullptr;
    LineLayout outside = fx.lay("x\n![[song one.mp3]]", 1);
    ASSERT_TRUE(outside.player);
    EXPECT_EQ(outside.player->title, "song one.mp3");
    EXPECT_FALSE(outside.player->path);
}

}  // namespace
}  // namespace tavrik::note_layout
