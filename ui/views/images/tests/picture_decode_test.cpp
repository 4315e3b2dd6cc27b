#include <gtest/gtest.h>

#include <sys/resource.h>

#include <memory>

#include "fs/mem_fs.h"
#include "ui/views/images/fit_picture.h"
#include "ui/views/images/picture_animation.h"
#include "ui/views/images/picture_decode.h"
#include "ui/views/images/tests/picture_fixtures.h"

namespace tavrik {
namespace {

namespace fx = picture_fixtures;

DecodedPicture decode_bytes(const std::string& name, const std::string& bytes) {
    std::unique_ptr<MemFs> fs = MemFs::empty();
    EXPECT_TRUE(fs->write(name, bytes));
    return decode_picture_file(*fs, name);
}

std::optional<PictureSize> probe_bytes(const std::string& name, const std::string& bytes) {
    std::unique_ptr<MemFs> fs = MemFs::empty();
    EXPECT_TRUE(fs->write(name, bytes));
    return probe_picture_size(*fs, name);
}

// The pixel at (x, y) of the first frame, premultiplied RGBA.
std::array<int, 4> pixel(const DecodedPicture& d, std::uint32_t x, std::uint32_t y) {
    const RgbaPixels& p = d.frames.at(0).image;
    const std::size_t i = (static_cast<std::size_t>(y) * p.width + x) * 4;
    return {p.rgba[i], p.rgba[i + 1], p.rgba[i + 2], p.rgba[i + 3]};
}

TEST(PictureDecode, EachFormatGivesItsColours) {
    struct Row {
        const char* name;
        std::string bytes;
        std::array<int, 4> colour;
        int tolerance;
    };
    const Row rows[] = {
        {"red.png", fx::solid_png(40, 30, 255, 0, 0), {255, 0, 0, 255}, 0},
        {"half.png", fx::solid_png(40, 30, 200, 100, 0, 128), {100, 50, 0, 128}, 1},
        {"green.jpg", fx::solid_jpeg(40, 30, 0, 200, 0), {0, 200, 0, 255}, 4},
        {"steps.jpg", fx::solid_jpeg(40, 30, 0, 0, 220, true), {0, 0, 220, 255}, 4},
        {"blue.bmp", fx::solid_bmp(40, 30, 0, 0, 255), {0, 0, 255, 255}, 0},
        {"dib.ico", fx::solid_ico(40, 10, 20, 30, false), {10, 20, 30, 255}, 0},
        {"png.ico", fx::solid_ico(40, 40, 50, 60, true), {40, 50, 60, 255}, 0},
        // The content decides, not the extension.
        {"jpeg-inside.png", fx::solid_jpeg(40, 30, 0, 200, 0), {0, 200, 0, 255}, 4},
        {"no-extension", fx::solid_png(40, 30, 255, 0, 0), {255, 0, 0, 255}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DecodedPicture d = decode_bytes(row.name, row.bytes);
        ASSERT_EQ(d.kind, DecodedPicture::Kind::Frames) << d.message;
        ASSERT_EQ(d.frames.size(), 1u);
        EXPECT_EQ(d.frames[0].delay, 0.0);
        EXPECT_EQ(d.frames[0].image.width, 40u);
        const std::array<int, 4> got = pixel(d, 3, 3);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], row.colour[k], row.tolerance) << "channel " << k;
        ASSERT_TRUE(d.first_swatches);
        EXPECT_FALSE(d.first_swatches->colours.empty());
        const bool icon = std::string_view(row.name).ends_with(".ico");
        EXPECT_EQ(probe_bytes(row.name, row.bytes), (PictureSize{40, icon ? 40u : 30u})) << "probe";
    }
}

// Entities declared in an SVG's own DTD: it draws, and what the XML library keeps of them at
// exit is its own (the leak check of a run that showed one passes).
TEST(PictureDecode, AnSvgDeclaringEntitiesDraws) {
    const std::string svg =
        "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;\">]><svg "
        "xmlns='http://www.w3.org/2000/svg' width='40' height='30'><rect width='40' height='30' "
        "fill='#00a000'/><text>&b;</text></svg>";
    DecodedPicture d = decode_bytes("entities.svg", svg);
    ASSERT_EQ(d.kind, DecodedPicture::Kind::Frames) << d.message;
    const std::array<int, 4> got = pixel(d, 3, 3);
    EXPECT_EQ(got, (std::array<int, 4>{0, 160, 0, 255}));
}

// Hostile and damaged files end as a failure text, within the memory limits, and the process
// goes on.
TEST(PictureDecode, CraftedFilesFailWithTheirText) {
    const std::string png = fx::solid_png(64, 64, 1, 2, 3);
    const std::string jpeg = fx::solid_jpeg(64, 64, 1, 2, 3);
    const std::string bmp = fx::solid_bmp(64, 64, 1, 2, 3);
    const std::string ico = fx::solid_ico(32, 1, 2, 3, false);
    std::string ico_past_end = ico;
    ico_past_end[18] = '\x7f';  // the entry's offset points far past the end
    struct Row {
        std::string name;
        std::string bytes;
        std::string_view text;
        bool still_ok = false;  // stb_image reads a BMP cut inside its pixels as a still, zeros after the cut
    };
    std::vector<Row> rows = {
        {"zero.png", fx::png_claiming(16384, 16384), unsupported_image},
        {"wide.png", fx::png_claiming(20000, 100), unsupported_image},
        {"scans.jpg", fx::jpeg_with_scans(5000), unsupported_image},
        {"empty.png", "", unsupported_image},
        {"text.jpg", "just some words", unsupported_image},
        {"cut.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect", unsupported_image},
        {"past.ico", ico_past_end, unsupported_image},
        {"big.bmp", [] {
             std::string b = fx::solid_bmp(4, 4, 1, 2, 3);
             b[18] = b[19] = '\xff';  // width 65535
             return b;
         }(), unsupported_image},
        {"FILE.AVIF", "not really", couldnt_read_image},  // its name sends it to the AVIF decoder
    };
    for (const std::string* whole : {&png, &jpeg, &bmp, &ico})
        for (std::size_t cut : {std::size_t{1}, std::size_t{9}, std::size_t{40}, whole->size() / 2, whole->size() - 30})
            rows.push_back({(whole == &png ? "cut.png" : whole == &jpeg ? "cut.jpg" : whole == &bmp ? "cut.bmp" : "cut.ico"),
                            whole->substr(0, cut), unsupported_image, whole == &bmp && cut > 54});
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name + " of " + std::to_string(row.bytes.size()) + " bytes");
        DecodedPicture d = decode_bytes(row.name, row.bytes);
        if (row.still_ok && d.kind == DecodedPicture::Kind::Frames) {
            EXPECT_EQ(d.frames.size(), 1u);
            continue;
        }
        EXPECT_EQ(d.kind, DecodedPicture::Kind::Failed);
        EXPECT_EQ(d.message, row.text);
    }
    // No row came near a pixel buffer for its claimed size (a 16384 x 16384 one is 1 GiB).
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64L * 1024) << "kilobytes";
    EXPECT_FALSE(probe_bytes("wide.png", fx::png_claiming(20000, 100)));
    EXPECT_FALSE(probe_bytes("zero.png", fx::png_claiming(16384, 16384)));
}

TEST(PictureDecode, JpegScansUpToTheLimitStillDecode) {
    DecodedPicture d = decode_bytes("scans.jpg", fx::jpeg_with_scans(900));
    EXPECT_EQ(d.kind, DecodedPicture::Kind::Frames) << d.message;
}

TEST(PictureDecode, AvifIsToldByItsBrands) {
    auto head = [](std::string box) { return std::vector<std::uint8_t>(box.begin(), box.end()); };
    const std::string major = std::string("\0\0\0\x18" "ftypavif\0\0\0\0mif1", 20);
    const std::string compat = std::string("\0\0\0\x1c" "ftypmif1\0\0\0\0miafavis", 24);
    const std::string neither = std::string("\0\0\0\x18" "ftypisom\0\0\0\0mp41", 20);
    EXPECT_TRUE(is_avif_head(head(major)));
    EXPECT_TRUE(is_avif_head(head(compat)));
    EXPECT_FALSE(is_avif_head(head(neither)));
    EXPECT_FALSE(is_avif_head(head("ftyp")));
}

TEST(FitPicture, LongestSideIsAtMost1600) {
    struct Row {
        std::uint32_t w, h;
        FittedSize fitted;
    };
    const Row rows[] = {{1601, 10, {1600, 10}}, {5000, 1, {1600, 1}}, {1600, 1600, {1600, 1600}},
                        {3200, 2400, {1600, 1200}}, {1, 4000, {1, 1600}}};
    for (const Row& r : rows) EXPECT_EQ(fitted_size(r.w, r.h), r.fitted) << r.w << "x" << r.h;
}

TEST(FitPicture, BoxFilterAveragesStraightChannels) {
    // Two columns of 3200 x 1: left half black, right half white, with alpha 0 on the left.
    StraightPixels p{3200, 2, 4, std::vector<std::uint8_t>(3200 * 2 * 4)};
    for (std::uint32_t y = 0; y < 2; ++y)
        for (std::uint32_t x = 0; x < 3200; ++x) {
            std::uint8_t* d = p.bytes.data() + (y * 3200 + x) * 4;
            const std::uint8_t v = x % 2 ? 255 : 0;
            d[0] = d[1] = d[2] = v;
            d[3] = x % 2 ? 255 : 0;
        }
    StraightPixels s = fit_straight(p);
    ASSERT_EQ(s.width, 1600u);
    ASSERT_EQ(s.height, 1u);
    // Each block takes two source columns and both rows: the mean, rounded down, unweighted.
    EXPECT_EQ(s.bytes[0], 127);
    EXPECT_EQ(s.bytes[3], 127);
    RgbaPixels t = premultiplied(s);
    EXPECT_EQ(t.rgba[0], 63);  // 127 * 127 / 255, rounded
    EXPECT_EQ(t.rgba.size(), 1600u * 4);
}

}  // namespace
}  // namespace tavrik

namespace tavrik {
namespace {

TEST(GifPictures, FramesAreHeldWithinTheirLimits) {
    const std::vector<fx::GifColour> rgb = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    struct Row {
        const char* name;
        std::string bytes;
        std::size_t frames;
        double first_delay;
        DecodedPicture::Kind kind = DecodedPicture::Kind::Frames;
    };
    using enum DecodedPicture::Kind;
    const Row rows[] = {
        {"one.gif", fx::solid_gif(30, 20, 1, rgb, 5), 1, 0.0},
        {"three.gif", fx::solid_gif(30, 20, 3, rgb, 2), 3, 0.02},   // 20 ms plays as it is
        {"fast.gif", fx::solid_gif(30, 20, 3, rgb, 1), 3, 0.1},     // 10 ms plays as 0.1 s
        {"held.gif", fx::solid_gif(10, 10, 300, rgb, 5), 300, 0.05},
        {"long.gif", fx::solid_gif(10, 10, 301, rgb, 5), 1, 0.05, Streamed},  // too long: only its first frame held
        // Counted at the fitted 1600 x 1600: 6 frames are 15,360,000 pixels, 7 are 17,920,000.
        {"six.gif", fx::solid_gif(2000, 2000, 6, rgb, 5), 6, 0.05},
        {"seven.gif", fx::solid_gif(2000, 2000, 7, rgb, 5), 1, 0.05, Streamed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DecodedPicture d = decode_bytes(row.name, row.bytes);
        ASSERT_EQ(d.kind, row.kind) << d.message;
        ASSERT_EQ(d.frames.size(), row.frames);
        EXPECT_DOUBLE_EQ(d.frames[0].delay, row.first_delay);
        EXPECT_EQ(pixel(d, 1, 1), (std::array<int, 4>{255, 0, 0, 255}));
        if (row.frames >= 3) {
            const RgbaPixels& second = d.frames[1].image;
            EXPECT_EQ(second.rgba[1], 255);  // green
        }
    }
    EXPECT_EQ(probe_bytes("three.gif", fx::solid_gif(30, 20, 3, rgb, 2)), (PictureSize{30, 20}));
}

TEST(WebPPictures, AnimationsAreHeldFrameByFrame) {
    const std::string webp = fx::animated_webp(30, 20, 3, {{255, 0, 0}, {0, 0, 255}}, 50);
    DecodedPicture d = decode_bytes("moving.webp", webp);
    ASSERT_EQ(d.kind, DecodedPicture::Kind::Frames) << d.message;
    ASSERT_EQ(d.frames.size(), 3u);
    EXPECT_DOUBLE_EQ(d.frames[0].delay, 0.05);
    EXPECT_EQ(pixel(d, 2, 2), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(d.frames[1].image.rgba[2], 255);
    // Cut short, it is no animation and no still either.
    EXPECT_EQ(decode_bytes("cut.webp", webp.substr(0, webp.size() / 2)).kind, DecodedPicture::Kind::Failed);
}

TEST(GifPictures, HostileGifsFailOrStayStill) {
    const std::vector<fx::GifColour> red = {{255, 0, 0}};
    const std::string whole = fx::solid_gif(30, 20, 3, {{255, 0, 0}, {0, 255, 0}}, 5);
    // A 1 x 1 screen claiming a 16384 x 16384 frame: refused before its rows are read.
    EXPECT_EQ(decode_bytes("huge.gif", fx::solid_gif(1, 1, 1, red, 5, 16384)).message, unsupported_image);
    EXPECT_EQ(decode_bytes("head.gif", whole.substr(0, 20)).message, unsupported_image);
    // Cut after the first frame: the frames before the damage are kept.
    DecodedPicture cut = decode_bytes("cut.gif", whole.substr(0, whole.size() - 20));
    EXPECT_EQ(cut.kind, DecodedPicture::Kind::Frames);
}

}  // namespace
}  // namespace tavrik

namespace tavrik {
namespace {

TEST(AnimationRepaints, FallOnTheSharedGrid) {
    struct Row {
        double now, until, wait;
    };
    for (const Row& r : {Row{10.0, 0.01, 0.05}, Row{10.01, 0.2, 0.24}, Row{10.0, 0.1, 0.1}, Row{3.02, 0.0, 0.08}})
        EXPECT_NEAR(animation_repaint_wait(r.now, r.until), r.wait, 1e-9) << r.now << " + " << r.until;
    EXPECT_DOUBLE_EQ(frame_delay_seconds(0), 0.1);
    EXPECT_DOUBLE_EQ(frame_delay_seconds(19), 0.1);
    EXPECT_DOUBLE_EQ(frame_delay_seconds(20), 0.02);
}

}  // namespace
}  // namespace tavrik
