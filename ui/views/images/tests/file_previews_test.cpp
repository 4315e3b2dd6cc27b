#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "fs/mem_fs.h"
#include "ui/kit/paint/png_encode.h"
#include "ui/views/images/file_previews.h"
#include "ui/views/images/picture_decode.h"

namespace tavrik {
namespace {

std::string svg_of(double w, double h, const char* fill = "#ff0000", const char* opacity = "1") {
    return "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(w) + "' height='" + std::to_string(h) +
           "'><rect width='100%' height='100%' fill='" + fill + "' fill-opacity='" + opacity + "'/></svg>";
}

struct PngFacts {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

PngFacts read_png(const std::string& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    PngFacts out;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return out;
    image.format = PNG_FORMAT_RGBA;
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) return {};
    out.width = image.width;
    out.height = image.height;
    return out;
}

TEST(FilePreviews, SvgIsDrawnAtMostTwiceItsSizeAndWithin1600) {
    struct Row {
        double w, h;
        std::uint32_t pw, ph;
    };
    for (const Row& r : {Row{100, 50, 200, 100}, Row{4000, 1000, 1600, 400}, Row{1600, 1600, 1600, 1600}}) {
        DecodedPicture d = rasterize_svg(svg_of(r.w, r.h));
        ASSERT_EQ(d.kind, DecodedPicture::Kind::Frames);
        EXPECT_EQ(d.frames[0].image.width, r.pw);
        EXPECT_EQ(d.frames[0].image.height, r.ph);
        EXPECT_EQ(d.frames[0].image.rgba[0], 255);
    }
    EXPECT_EQ(rasterize_svg("not svg at all").kind, DecodedPicture::Kind::Failed);
}

TEST(FilePreviews, SvgToPngScalesWithinItsBoundsAndStraightensAlpha) {
    PngFacts small = read_png(svg_to_png(svg_of(1000, 500), 0.0f).value());
    EXPECT_EQ(small.width, 10u);  // scale 0 draws at 0.01
    EXPECT_EQ(small.height, 5u);
    PngFacts half = read_png(svg_to_png(svg_of(20, 10, "#ff0000", "0.5"), 1.0f).value());
    ASSERT_EQ(half.width, 20u);
    EXPECT_EQ(half.rgba[0], 255);  // premultiplied 128, 0, 0, 128 exports as 255, 0, 0, 128
    EXPECT_NEAR(half.rgba[3], 128, 1);
    PngFacts clear = read_png(svg_to_png("<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>", 1.0f).value());
    EXPECT_EQ(clear.rgba, std::vector<std::uint8_t>(4 * 4 * 4, 0));
    EXPECT_FALSE(svg_to_png("<svg", 1.0f));
}

// An SVG picture in a note is drawn from its own text: a picture it names on the disk or at an
// address loads nothing, and text that is no SVG is an unsupported format.
TEST(FilePreviews, SvgPictureFilesAreDrawnFromTheirOwnTextOnly) {
    const std::filesystem::path outside = std::filesystem::temp_directory_path() / "tavrik-svg-outside-red.png";
    const std::vector<std::uint8_t> red = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    {
        std::optional<std::string> png = encode_png(2, 2, red);
        ASSERT_TRUE(png);
        std::ofstream(outside, std::ios::binary) << *png;
    }
    std::unique_ptr<MemFs> fs = MemFs::empty();
    ASSERT_TRUE(fs->write("green.svg", svg_of(40, 20, "#00ff00")));
    ASSERT_TRUE(fs->write("Plain.SVG", svg_of(40, 20, "#00ff00")));
    ASSERT_TRUE(fs->write("refers.svg", "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                                        "width='20' height='20'><image width='10' height='20' href='file://" +
                                            outside.string() + "'/><image x='10' width='10' height='20' xlink:href='" +
                                            outside.string() + "'/><image width='20' height='20' "
                                            "href='https://example.com/red.png'/></svg>"));
    ASSERT_TRUE(fs->write("words.svg", "just some words"));
    for (const char* name : {"green.svg", "Plain.SVG"}) {
        DecodedPicture d = decode_picture_file(*fs, name);
        ASSERT_EQ(d.kind, DecodedPicture::Kind::Frames) << name << ": " << d.message;
        EXPECT_EQ(d.frames[0].image.width, 80u);
        EXPECT_EQ(d.frames[0].image.height, 40u);
        EXPECT_EQ(d.frames[0].image.rgba[0], 0);
        EXPECT_EQ(d.frames[0].image.rgba[1], 255);
    }
    DecodedPicture refers = decode_picture_file(*fs, "refers.svg");
    ASSERT_EQ(refers.kind, DecodedPicture::Kind::Frames) << refers.message;
    const std::vector<std::uint8_t>& px = refers.frames[0].image.rgba;
    EXPECT_TRUE(std::all_of(px.begin(), px.end(), [](std::uint8_t b) { return b == 0; })) << "an outside picture was drawn";
    EXPECT_EQ(decode_picture_file(*fs, "words.svg").message, unsupported_image);
    EXPECT_EQ(decode_picture_file(*fs, "missing.svg").message, couldnt_read_image);
    std::filesystem::remove(outside);
}

// An SVG picture is shown at its own size, as a PNG is at its pixels; its pixels are drawn finer.
TEST(FilePreviews, SvgPicturesAreShownAtTheirOwnSize) {
    const std::string ns = "<svg xmlns='http://www.w3.org/2000/svg' ";
    const struct {
        const char* name;
        std::string text;
        ShownSize shown;
        std::uint32_t pixels_wide;
    } cases[] = {
        {"width and height", ns + "width='200' height='120'><rect width='10' height='10'/></svg>", {200, 120}, 400},
        {"a view box alone", ns + "viewBox='0 0 90 30'><rect width='10' height='10'/></svg>", {90, 30}, 180},
        {"width and height over the view box", ns + "width='50' height='50' viewBox='0 0 500 500'/>", {50, 50}, 100},
        {"larger than the pixels drawn", ns + "width='3200' height='800'/>", {3200, 800}, 1600},
    };
    std::unique_ptr<MemFs> fs = MemFs::empty();
    for (const auto& c : cases) {
        ASSERT_TRUE(fs->write("p.svg", c.text));
        const DecodedPicture d = decode_picture_file(*fs, "p.svg");
        ASSERT_EQ(d.kind, DecodedPicture::Kind::Frames) << c.name << ": " << d.message;
        EXPECT_EQ(d.shown, std::optional(c.shown)) << c.name;
        EXPECT_EQ(d.frames[0].image.width, c.pixels_wide) << c.name;
    }
    const std::vector<std::uint8_t> red(240 * 140 * 4, 255);
    ASSERT_TRUE(fs->write("p.png", encode_png(240, 140, red).value()));
    EXPECT_EQ(decode_picture_file(*fs, "p.png").shown, std::nullopt);  // a PNG is shown at its pixels
}

// Until the board and drawing renderers are installed their files say so; the size and blank
// checks come first.
TEST(FilePreviews, BoardsAndDrawingsBeforeTheirRenderers) {
    std::unique_ptr<MemFs> fs = MemFs::empty();
    ASSERT_TRUE(fs->write("Plan.CANVAS", "{\"nodes\":[]}"));
    ASSERT_TRUE(fs->write("blank.excalidraw", "  \n\t\n"));
    ASSERT_TRUE(fs->write("sketch.excalidraw", "{\"elements\":[]}"));
    ASSERT_TRUE(fs->write("big.canvas", std::string(preview_file_limit + 1, ' ')));
    ASSERT_TRUE(fs->write("big.excalidraw", std::string(preview_file_limit + 1, ' ')));
    ASSERT_TRUE(fs->write("bad.excalidraw", std::string("\xff\xfe", 2)));
    const std::pair<const char*, std::string_view> rows[] = {
        {"Plan.CANVAS", couldnt_show_board},
        {"big.canvas", board_too_large},
        {"blank.excalidraw", nothing_drawn_yet},
        {"sketch.excalidraw", drawing_previews_not_built},
        {"big.excalidraw", drawing_too_large},
        {"bad.excalidraw", couldnt_read_drawing},
        {"missing.excalidraw", couldnt_read_drawing},
    };
    for (const auto& [path, text] : rows) EXPECT_EQ(decode_picture_file(*fs, path).message, text) << path;
}

// After the renderers are installed (once for the process: this test runs after the one above).
TEST(FilePreviews, InstalledRenderersDrawTheirSvg) {
    set_board_svg_hook([](Fs& fs, std::string_view path, bool dark) -> std::optional<std::string> {
        FsResult<std::string> text = fs.read(path);
        if (!text || text->find("card") == std::string::npos) return std::nullopt;
        return svg_of(100, 50, dark ? "#000080" : "#ffff00");
    });
    set_board_svg_hook([](Fs&, std::string_view, bool) -> std::optional<std::string> { return "ignored"; });
    set_drawing_svg_hook([](std::string_view text, bool) {
        if (text.find("none") != std::string_view::npos) return DrawingSvg{DrawingSvg::Kind::Empty, {}};
        if (text.find("junk") != std::string_view::npos) return DrawingSvg{DrawingSvg::Kind::Unreadable, {}};
        if (text.find("broken") != std::string_view::npos) return DrawingSvg{DrawingSvg::Kind::Svg, "<svg"};
        return DrawingSvg{DrawingSvg::Kind::Svg, svg_of(30, 30)};
    });
    std::unique_ptr<MemFs> fs = MemFs::empty();
    ASSERT_TRUE(fs->write("a.canvas", "a card"));
    ASSERT_TRUE(fs->write("empty.canvas", "{}"));
    ASSERT_TRUE(fs->write("d.excalidraw", "drawn"));
    ASSERT_TRUE(fs->write("none.excalidraw", "none"));
    ASSERT_TRUE(fs->write("junk.excalidraw", "junk"));
    ASSERT_TRUE(fs->write("broken.excalidraw", "broken"));
    set_previews_dark(true);
    DecodedPicture dark = decode_picture_file(*fs, "a.canvas");
    ASSERT_EQ(dark.kind, DecodedPicture::Kind::Frames);
    EXPECT_EQ(dark.frames[0].image.width, 200u);
    EXPECT_EQ(dark.frames[0].image.rgba[2], 128);  // the dark look's navy
    set_previews_dark(false);
    EXPECT_EQ(decode_picture_file(*fs, "a.canvas").frames.at(0).image.rgba[1], 255);  // the light look's yellow
    EXPECT_EQ(decode_picture_file(*fs, "empty.canvas").message, nothing_on_board);
    EXPECT_EQ(decode_picture_file(*fs, "d.excalidraw").frames.at(0).image.width, 60u);
    EXPECT_EQ(decode_picture_file(*fs, "none.excalidraw").message, nothing_drawn_yet);
    EXPECT_EQ(decode_picture_file(*fs, "junk.excalidraw").message, couldnt_read_drawing);
    EXPECT_EQ(decode_picture_file(*fs, "broken.excalidraw").message, couldnt_read_drawing);
}

}  // namespace
}  // namespace tavrik
