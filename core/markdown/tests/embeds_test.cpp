#include "core/markdown/embeds.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

TEST(FileKinds, ExtensionTests) {
    EXPECT_EQ(media_kind("Song.MP3"), MediaKind::Audio);
    EXPECT_EQ(media_kind("clip.M4V"), MediaKind::Video);
    EXPECT_FALSE(media_kind("a.opus"));
    EXPECT_TRUE(is_image_path("a.png"));
    EXPECT_FALSE(is_image_path("a.PNG "));
    EXPECT_TRUE(is_pdf_path("a.pdf "));
    EXPECT_FALSE(is_image_path("my.folder/readme"));
    EXPECT_FALSE(is_pdf_path("my.folder/readme"));
    EXPECT_TRUE(is_board_embed_path("board.canvas"));
    EXPECT_FALSE(is_board_embed_path("board.canvas#x"));
    EXPECT_FALSE(is_board_embed_path("a#b/board.canvas"));
    EXPECT_TRUE(has_drawing_extension("x.Excalidraw"));
    EXPECT_FALSE(is_image_path("png"));
}

TEST(FileKinds, VaultPaths) {
    EXPECT_TRUE(is_same_or_inside("x", "x"));
    EXPECT_TRUE(is_same_or_inside("x/y", "x"));
    EXPECT_FALSE(is_same_or_inside("xy", "x"));
    EXPECT_TRUE(is_same_or_inside("notes/a", "notes"));
    EXPECT_FALSE(is_same_or_inside("notes2/a", "notes"));

    EXPECT_EQ(relative_to_vault("/v", "/v/a/b.md"), "a/b.md");
    EXPECT_EQ(relative_to_vault("/v/", "/v/a"), "a");
    EXPECT_FALSE(relative_to_vault("/v", "/v"));
    EXPECT_FALSE(relative_to_vault("/v", "/w/a"));
    EXPECT_FALSE(relative_to_vault("/v", "/vv/a"));
    EXPECT_FALSE(relative_to_vault("/v", "/v/../etc/passwd"));
    EXPECT_FALSE(relative_to_vault("/v", "/v/a:b"));
}

TEST(PictureEmbed, WikiAndImageForms) {
    auto p = parse_embed_line("![[photo.PNG|300x200]]");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->path, "photo.PNG");
    EXPECT_EQ(p->width, 300.0f);
    auto big = parse_embed_line("![[photo.png|big]]");
    ASSERT_TRUE(big);
    EXPECT_FALSE(big->width);
    EXPECT_FALSE(parse_embed_line("![[photo.png#x]]"));
    EXPECT_TRUE(parse_embed_line("![[board.canvas]]"));
    EXPECT_TRUE(parse_embed_line("  ![[draw.excalidraw]]  "));

    auto img = parse_embed_line("![a|250](x.png \"title\")");
    ASSERT_TRUE(img);
    EXPECT_EQ(img->path, "x.png");
    EXPECT_EQ(img->width, 250.0f);

    EXPECT_FALSE(parse_embed_line("![song](music/a.mp3)"));
    EXPECT_FALSE(parse_embed_line("![](doc.pdf)"));
    EXPECT_FALSE(parse_embed_line("![a](b)(c](d)"));
    EXPECT_TRUE(parse_embed_line("![a](https://x/y.png)"));
    EXPECT_FALSE(parse_embed_line("text ![a](x.png)"));
}

TEST(ImageLink, Shapes) {
    auto a = parse_image_link("![a](<x y.png>)");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->destination, "x y.png");
    EXPECT_FALSE(parse_image_link("![a]()"));
    EXPECT_FALSE(parse_image_link("![a](x.png"));
    EXPECT_FALSE(parse_image_link("[a](x.png)"));
}

TEST(MediaEmbed, AudioAndVideo) {
    auto a = parse_media_embed("![song](music/a.mp3)");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->kind, MediaKind::Audio);
    EXPECT_EQ(a->path, "music/a.mp3");
    auto v = parse_media_embed("![[clip.mp4#t=10]]");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->kind, MediaKind::Video);
    EXPECT_EQ(v->path, "clip.mp4#t=10");
    EXPECT_FALSE(parse_media_embed("![[x.png]]"));
    EXPECT_FALSE(parse_media_embed("![[]]"));
}

TEST(PdfEmbed, Pages) {
    struct Case {
        const char* line;
        std::uint32_t page;
    };
    const Case cases[] = {
        {"![[report.pdf#page=3]]", 3},  {"![[report.pdf#page=0]]", 1},
        {"![[report.pdf#page=-2]]", 1}, {"![[report.pdf#page=x]]", 1},
        {"![[report.pdf#page=+7]]", 7}, {"![[report.pdf#zoom=2&page=5]]", 5},
        {"![[report.pdf#page=99999999999]]", 1}, {"![](doc.pdf)", 1},
    };
    for (const Case& c : cases) {
        auto p = parse_pdf_embed(c.line);
        ASSERT_TRUE(p) << c.line;
        EXPECT_EQ(p->page, c.page) << c.line;
    }
    auto w = parse_pdf_embed("![[report.pdf|400]]");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->width, 400.0f);
    EXPECT_EQ(w->page, 1u);
    EXPECT_FALSE(parse_pdf_embed("![[report.txt]]"));
}

TEST(NoteEmbed, SectionsAndExclusions) {
    auto n = parse_note_embed("![[Other note#Heading]]");
    ASSERT_TRUE(n);
    EXPECT_EQ(n->path, "Other note");
    EXPECT_EQ(n->section, "Heading");
    EXPECT_FALSE(parse_note_embed("![[#Heading]]"));
    EXPECT_FALSE(parse_note_embed("![[board.canvas]]"));
    auto card = parse_note_embed("![[board.canvas#card]]");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->path, "board.canvas");
    EXPECT_EQ(card->section, "card");
    EXPECT_FALSE(parse_note_embed("![[pic.png]]"));
    EXPECT_FALSE(parse_note_embed("![[a.pdf]]"));
    auto plain = parse_note_embed("![[Note|alias]]");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->section);
}

TEST(VideoLinks, UrlShapes) {
    const std::string id = "dQw4w9WgXcQ";
    struct Case {
        std::string url;
        bool ok;
    };
    const Case cases[] = {
        {"https://www.youtube.com/watch?v=" + id + "&t=10", true},
        {"https://youtube.com/shorts/" + id, true},
        {"https://m.youtube.com/embed/" + id + "#x", true},
        {"http://youtu.be/" + id + "?t=3", true},
        {"https://www.youtube-nocookie.com/embed/" + id, true},
        {"https://youtube.com/watch?v=" + id.substr(0, 10), false},
        {"ftp://youtube.com/watch?v=" + id, false},
        {"https://example.com/watch?v=" + id, false},
        {"https://youtube.com/Watch?v=" + id, false},
        {"https://youtube.com/watch?t=1", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(video_id(c.url).has_value(), c.ok) << c.url;
        if (c.ok) {
            EXPECT_EQ(*video_id(c.url), id) << c.url;
        }
    }
    auto titled = parse_video_line("[My video](https://youtu.be/" + id + ")");
    ASSERT_TRUE(titled);
    EXPECT_EQ(titled->title, "My video");
    EXPECT_EQ(titled->url, "https://youtu.be/" + id);
    auto bare = parse_video_line("<https://youtu.be/" + id + ">");
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->title);
    EXPECT_FALSE(parse_video_line("https://youtu.be/" + id + " x"));
}

}  // namespace
}  // namespace tavrik
