// AVIF pictures made by avifenc from solid PNG pictures, decoded and compared with avifdec's own
// 8-bit reading of the same file, within 1 a channel.
#include <gtest/gtest.h>


#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fs/mem_fs.h"
#include "ui/views/images/avif/avif_container.h"
#include "ui/views/images/avif/avif_decode.h"
#include "ui/kit/paint/png_encode.h"
#include "ui/views/images/file_previews.h"
#include "ui/views/images/picture_codecs.h"
#include "ui/views/images/picture_decode.h"
#include "ui/views/images/tests/picture_fixtures.h"


namespace tavrik {
namespace {

namespace sfs = std::filesystem;

using picture_fixtures::have_tool;
using picture_fixtures::read_file;
using picture_fixtures::run_tool;

class AvifTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!have_tool("avifenc") || !have_tool("avifdec")) {
            if (const char* ci = std::getenv("CI"); ci && std::string(ci) == "true")
                FAIL() << "avifenc and avifdec (libavif-bin) are needed";
            GTEST_SKIP() << "avifenc or avifdec (libavif-bin) is missing";
        }
        dir = sfs::temp_directory_path() / ("tavrik-avif-" + std::to_string(::getpid()));
        sfs::create_directories(dir);
    }
    void TearDown() override { sfs::remove_all(dir); }

    // The PNG made into AVIF with the options, decoded by us and by avifdec.
    void compare(const std::string& name, const std::string& png, std::vector<std::string> options, int tolerance = 1) {
        SCOPED_TRACE(name);
        std::ofstream(dir / (name + ".png"), std::ios::binary) << png;
        std::vector<std::string> enc = {"avifenc", "-j", "1", "-s", "10"};
        enc.insert(enc.end(), options.begin(), options.end());
        enc.push_back((dir / (name + ".png")).string());
        enc.push_back((dir / (name + ".avif")).string());
        ASSERT_TRUE(run_tool(enc)) << "avifenc";
        ASSERT_TRUE(run_tool({"avifdec", "-j", "1", "--depth", "8", (dir / (name + ".avif")).string(),
                         (dir / (name + "-back.png")).string()}))
            << "avifdec";
        std::istringstream back(read_file(dir / (name + "-back.png")));
        std::optional<StraightPixels> want = decode_png(back);
        ASSERT_TRUE(want);
        const DecodedPicture got = decode_avif(read_file(dir / (name + ".avif")));
        ASSERT_EQ(got.kind, DecodedPicture::Kind::Frames) << got.message;
        const RgbaPixels& px = got.frames.at(0).image;
        ASSERT_EQ(px.width, want->width);
        ASSERT_EQ(px.height, want->height);
        // Ours are premultiplied: compare opaque pixels channel by channel, alpha everywhere.
        for (std::size_t i = 0; i < px.rgba.size(); i += 4 * 97) {
            EXPECT_NEAR(px.rgba[i + 3], want->bytes[i + 3], 1) << "alpha at " << i / 4;
            if (want->bytes[i + 3] != 255) continue;
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(px.rgba[i + c], want->bytes[i + c], tolerance) << "channel " << c;
        }
    }
    // The PNGs made into one AVIF (a sequence when there are several) with the options.
    std::string encode(const std::string& name, const std::vector<std::string>& pngs, std::vector<std::string> options) {
        std::vector<std::string> enc = {"avifenc", "-j", "1", "-s", "10"};
        enc.insert(enc.end(), options.begin(), options.end());
        for (std::size_t i = 0; i < pngs.size(); ++i) {
            const sfs::path png = dir / (name + "-" + std::to_string(i) + ".png");
            std::ofstream(png, std::ios::binary) << pngs[i];
            enc.push_back(png.string());
        }
        enc.push_back((dir / (name + ".avif")).string());
        EXPECT_TRUE(run_tool(enc)) << "avifenc";
        return read_file(dir / (name + ".avif"));
    }
    sfs::path dir;
};

TEST_F(AvifTest, DepthsLayoutsRangesAndMatricesMatchAvifdec) {
    namespace fx = picture_fixtures;
    const std::string teal = fx::solid_png(48, 32, 20, 160, 150);
    compare("444-8", teal, {"-d", "8", "-y", "444", "-r", "full"});
    compare("420-10-limited", teal, {"-d", "10", "-y", "420", "-r", "limited"});
    compare("422-12", teal, {"-d", "12", "-y", "422"});
    compare("400", teal, {"-d", "8", "-y", "400"});
    compare("identity", teal, {"-d", "8", "-y", "444", "--cicp", "1/13/0"});
    compare("bt709", teal, {"-d", "10", "-y", "444", "--cicp", "1/1/1"});
    compare("alpha", fx::solid_png(48, 32, 200, 40, 40, 128), {"-d", "8", "-y", "444"});
    // Smooth gradients: 4:4:4 at every depth within 1; subsampled 8-bit chroma is blended
    // between its samples, so within a few levels of avifdec's own blend.
    std::vector<std::uint8_t> ramp(96 * 64 * 4, 255);
    for (std::uint32_t y = 0; y < 64; ++y)
        for (std::uint32_t x = 0; x < 96; ++x) {
            std::uint8_t* p = ramp.data() + (y * 96 + x) * 4;
            p[0] = static_cast<std::uint8_t>(x * 255 / 95);
            p[1] = static_cast<std::uint8_t>(y * 255 / 63);
            p[2] = static_cast<std::uint8_t>(255 - x * 2);
        }
    const std::string gradient = *encode_png(96, 64, ramp);
    compare("ramp-444-8", gradient, {"-d", "8", "-y", "444"});
    compare("ramp-444-10", gradient, {"-d", "10", "-y", "444", "-r", "limited"});
    compare("ramp-420-8", gradient, {"-d", "8", "-y", "420"}, 4);
    compare("ramp-422-8", gradient, {"-d", "8", "-y", "422"}, 4);
}

TEST_F(AvifTest, DamagedFilesFailWithTheirText) {
    const std::string teal = picture_fixtures::solid_png(16, 16, 20, 160, 150);
    std::ofstream(dir / "t.png", std::ios::binary) << teal;
    ASSERT_TRUE(run_tool({"avifenc", "-j", "1", "-s", "10", (dir / "t.png").string(), (dir / "t.avif").string()}));
    const std::string whole = read_file(dir / "t.avif");
    for (std::size_t cut : {std::size_t{12}, std::size_t{40}, whole.size() / 2, whole.size() - 8}) {
        const DecodedPicture d = decode_avif(whole.substr(0, cut));
        EXPECT_EQ(d.kind, DecodedPicture::Kind::Failed) << cut;
        EXPECT_FALSE(d.message.empty());
    }
    // Through the dispatcher, by content whatever the name.
    std::unique_ptr<MemFs> fs = MemFs::empty();
    ASSERT_TRUE(fs->write("picture.png", whole));
    EXPECT_EQ(decode_picture_file(*fs, "picture.png").kind, DecodedPicture::Kind::Frames);
}


TEST_F(AvifTest, SequencesPlayTheirColourTrackWithItsTimes) {
    namespace fx = picture_fixtures;
    const std::string red = fx::solid_png(32, 16, 255, 0, 0), blue = fx::solid_png(32, 16, 0, 0, 255);
    const std::string two = encode("two", {red, blue}, {"-y", "444", "-k", "1", "--timescale", "100", "--duration", "10"});
    const std::optional<AvifContainer> c = parse_avif_container(two);
    ASSERT_TRUE(c);
    ASSERT_FALSE(c->tracks.empty());
    EXPECT_EQ(c->tracks[0].timescale, 100u);
    const DecodedPicture d = decode_avif(two);
    ASSERT_EQ(d.kind, DecodedPicture::Kind::Frames) << d.message;
    ASSERT_EQ(d.frames.size(), 2u);
    EXPECT_NEAR(d.frames[0].delay, 0.1, 1e-9);
    EXPECT_NEAR(d.frames[0].image.rgba[0], 255, 4);
    EXPECT_NEAR(d.frames[1].image.rgba[2], 255, 4);
    EXPECT_NEAR(d.frames[1].image.rgba[0], 0, 4);

    // The same file with one field of its track changed at a time.
    auto patched = [&](const char* box, std::size_t offset, std::uint32_t value) {
        std::string out = two;
        const std::size_t at = out.find(box);
        EXPECT_NE(at, std::string::npos) << box;
        for (int k = 0; k < 4; ++k) out[at + 4 + offset + k] = static_cast<char>(value >> (24 - 8 * k));
        return out;
    };
    const std::size_t mdhd = two.find("mdhd");
    ASSERT_NE(mdhd, std::string::npos);
    const std::size_t timescale_at = two[mdhd + 4] == 1 ? 20 : 12;  // after 64-bit or 32-bit times
    const DecodedPicture no_timescale = decode_avif(patched("mdhd", timescale_at, 0));  // 10 ticks of 1000 a second
    ASSERT_EQ(no_timescale.frames.size(), 2u) << no_timescale.message;
    EXPECT_NEAR(no_timescale.frames[0].delay, 0.01, 1e-9);
    const DecodedPicture no_duration = decode_avif(patched("stts", 12, 0));
    ASSERT_EQ(no_duration.frames.size(), 2u) << no_duration.message;
    EXPECT_NEAR(no_duration.frames[1].delay, 0.1, 1e-9);
    EXPECT_EQ(decode_avif(patched("stco", 8, 0xFFFFFF00u)).message, "Couldn't read image");  // past the end

    // A sequence with alpha: its auxiliary track gives each frame's alpha.
    const std::string see_through = fx::solid_png(16, 16, 0, 200, 0, 128);
    const std::string alpha_seq = encode("alpha-seq", {see_through, see_through}, {"-y", "444", "-k", "1"});
    const DecodedPicture a = decode_avif(alpha_seq);
    ASSERT_EQ(a.frames.size(), 2u) << a.message;
    for (const PictureFrame& f : a.frames) EXPECT_NEAR(f.image.rgba[3], 128, 1);
    // Its alpha track cut to one sample: the second frame is opaque.
    std::string short_alpha = alpha_seq;
    const std::size_t alpha_sizes = short_alpha.find("stsz", short_alpha.find("stsz") + 4);
    ASSERT_NE(alpha_sizes, std::string::npos);
    short_alpha.replace(alpha_sizes + 12, 4, std::string("\0\0\0\1", 4));
    const DecodedPicture shorter = decode_avif(short_alpha);
    ASSERT_EQ(shorter.frames.size(), 2u) << shorter.message;
    EXPECT_NEAR(shorter.frames[0].image.rgba[3], 128, 1);
    EXPECT_EQ(shorter.frames[1].image.rgba[3], 255);

    // Past 300 samples: the first frame alone, still.
    const std::string dot = fx::solid_png(8, 8, 10, 20, 30);
    const DecodedPicture many = decode_avif(encode("many", std::vector<std::string>(301, dot), {"-y", "444", "-k", "1"}));
    ASSERT_EQ(many.kind, DecodedPicture::Kind::Frames) << many.message;
    ASSERT_EQ(many.frames.size(), 1u);
    EXPECT_EQ(many.frames[0].delay, 0.0);
}

TEST_F(AvifTest, AlphaItemsAndPremultipliedColours) {
    namespace fx = picture_fixtures;
    const std::string half = fx::solid_png(16, 16, 200, 100, 40, 128);
    const std::string straight = encode("straight", {half}, {"-y", "444", "-d", "8"});
    const std::string premul = encode("premul", {half}, {"-y", "444", "-d", "8", "-p"});
    const std::optional<AvifContainer> s = parse_avif_container(straight), p = parse_avif_container(premul);
    ASSERT_TRUE(s && p);
    EXPECT_TRUE(s->has_alpha_item && s->alpha_data);
    EXPECT_FALSE(s->premultiplied);
    EXPECT_TRUE(p->premultiplied);
    // Both show the same picture (ours is premultiplied for the screen).
    for (const std::string* file : {&straight, &premul}) {
        const DecodedPicture d = decode_avif(*file);
        ASSERT_EQ(d.kind, DecodedPicture::Kind::Frames) << d.message;
        const std::uint8_t* px = d.frames[0].image.rgba.data();
        EXPECT_NEAR(px[3], 128, 1);
        EXPECT_NEAR(px[0], 200 * 128 / 255, 3);
        EXPECT_NEAR(px[1], 100 * 128 / 255, 3);
    }
    // An alpha item whose data can't be found (its type made unknown) shows the picture opaque.
    std::string lost = straight;
    const std::size_t colour_type = lost.find("av01"), alpha_type = lost.find("av01", colour_type + 4);
    ASSERT_NE(alpha_type, std::string::npos);
    lost.replace(alpha_type, 4, "xxxx");
    const DecodedPicture opaque = decode_avif(lost);
    ASSERT_EQ(opaque.kind, DecodedPicture::Kind::Frames) << opaque.message;
    EXPECT_EQ(opaque.frames[0].image.rgba[3], 255);
    EXPECT_NEAR(opaque.frames[0].image.rgba[0], 200, 3);
    // Alpha data that doesn't decode fails the picture.
    std::string broken = straight;
    const std::size_t at = broken.find(*s->alpha_data);
    ASSERT_NE(at, std::string::npos);
    broken.replace(at, s->alpha_data->size(), std::string(s->alpha_data->size(), '\xff'));
    EXPECT_EQ(decode_avif(broken).message, "Couldn't read image");
}

// One-pixel pictures built by hand, each plane one sample.
struct Planes {
    std::vector<std::uint8_t> y, u, v;
    Av1Picture picture(Av1Picture::Layout layout, std::uint8_t hbd, std::uint8_t matrix, bool full) {
        Av1Picture p;
        p.width = p.height = 1;
        p.layout = layout;
        p.high_bit_depth = hbd;
        p.wide_samples = hbd > 0;
        p.matrix = matrix;
        p.full_range = full;
        p.plane[0] = y.data();
        p.plane[1] = u.empty() ? nullptr : u.data();
        p.plane[2] = v.empty() ? nullptr : v.data();
        p.luma_stride = y.size();
        p.chroma_stride = u.size();
        return p;
    }
};

std::vector<std::uint8_t> wide(std::uint32_t v) { return {static_cast<std::uint8_t>(v & 255), static_cast<std::uint8_t>(v >> 8)}; }

TEST(Av1Conversion, RangesDepthsMatricesAndAlpha) {
    using L = Av1Picture::Layout;
    struct Case {
        const char* name;
        Planes planes;
        L layout;
        std::uint8_t hbd, matrix;
        bool full;
        std::array<int, 3> rgb;
    };
    const Case cases[] = {
        {"limited mono 16 is black", {{16}, {}, {}}, L::Monochrome, 0, 1, false, {0, 0, 0}},
        {"limited mono 235 is white", {{235}, {}, {}}, L::Monochrome, 0, 1, false, {255, 255, 255}},
        {"limited mono under 16 is black", {{10}, {}, {}}, L::Monochrome, 0, 1, false, {0, 0, 0}},
        {"10-bit full mono top", {wide(1023), {}, {}}, L::Monochrome, 1, 1, true, {255, 255, 255}},
        {"10-bit full mono middle", {wide(512), {}, {}}, L::Monochrome, 1, 1, true, {128, 128, 128}},
        {"identity ignores the range", {{16}, {40}, {90}}, L::Yuv444, 0, 0, false, {90, 16, 40}},
        {"identity monochrome is grey", {{100}, {}, {}}, L::Monochrome, 0, 0, true, {100, 100, 100}},
        {"12-bit identity", {wide(4095), wide(0), wide(2048)}, L::Yuv444, 2, 0, true, {128, 255, 0}},
        {"BT.709 full grey", {{128}, {128}, {128}}, L::Yuv444, 0, 1, true, {128, 128, 128}},
        {"BT.601 full red", {{76}, {85}, {255}}, L::Yuv444, 0, 6, true, {254, 0, 0}},
        {"ICtCp as BT.601", {{76}, {85}, {255}}, L::Yuv444, 0, 14, true, {254, 0, 0}},
        {"reserved code 3 as BT.601", {{76}, {85}, {255}}, L::Yuv444, 0, 3, true, {254, 0, 0}},
        {"BT.709 on the same planes differs", {{76}, {85}, {255}}, L::Yuv444, 0, 1, true, {255, 25, 0}},
        {"limited 10-bit black", {wide(64), wide(512), wide(512)}, L::Yuv444, 1, 1, false, {0, 0, 0}},
        {"limited 10-bit white", {wide(940), wide(512), wide(512)}, L::Yuv444, 1, 1, false, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        Planes planes = c.planes;
        const Result<StraightPixels> out = convert_av1_picture(planes.picture(c.layout, c.hbd, c.matrix, c.full), nullptr, false);
        ASSERT_TRUE(out) << c.name;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(out->bytes[k], c.rgb[k], 1) << c.name << " channel " << k;
        EXPECT_EQ(out->bytes[3], 255) << c.name;
    }
}

TEST(Av1Conversion, AlphaPlanesAndPremultipliedColours) {
    using L = Av1Picture::Layout;
    struct Case {
        std::uint8_t red, alpha;
        bool premultiplied;
        int want_red;
    };
    for (const Case& c : {Case{64, 128, true, 128}, Case{1, 1, true, 255}, Case{90, 0, true, 90}, Case{64, 128, false, 64}}) {
        Planes colour{{0}, {0}, {c.red}}, alpha{{c.alpha}, {}, {}};
        const Av1Picture a = alpha.picture(L::Monochrome, 0, 1, true);
        const Result<StraightPixels> out = convert_av1_picture(colour.picture(L::Yuv444, 0, 0, true), &a, c.premultiplied);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->bytes[0], c.want_red) << int(c.red) << "/" << int(c.alpha);
        EXPECT_EQ(out->bytes[3], c.alpha);
    }
    // A limited-range alpha plane is expanded with its own depth.
    Planes colour{{128}, {128}, {128}}, limited{wide(64), {}, {}};
    const Av1Picture a10 = limited.picture(L::Monochrome, 1, 1, false);
    EXPECT_EQ(convert_av1_picture(colour.picture(L::Yuv444, 0, 1, true), &a10, false)->bytes[3], 0);
    // An alpha picture of another size is refused.
    Av1Picture other = a10;
    other.width = 2;
    const Result<StraightPixels> refused = convert_av1_picture(colour.picture(L::Yuv444, 0, 1, true), &other, false);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Couldn't read image");
}

TEST(Av1Conversion, SubsampledChromaIsReadOnlyWhereItExists) {
    // A 3 x 3 picture with 2 x 2 chroma, the rows packed tight: every read stays inside.
    for (const std::uint8_t matrix : {std::uint8_t{0}, std::uint8_t{1}})
        for (const bool is_wide : {false, true}) {
            const std::size_t b = is_wide ? 2 : 1;
            std::vector<std::uint8_t> y(9 * b, 0), u(4 * b, 0), v(4 * b, 0);
            for (std::size_t i = 0; i < 4; ++i) v[i * b] = 200;
            Av1Picture p;
            p.width = p.height = 3;
            p.layout = Av1Picture::Layout::Yuv420;
            p.wide_samples = is_wide;
            p.high_bit_depth = is_wide ? 1 : 0;
            p.matrix = matrix;
            p.plane[0] = y.data(), p.plane[1] = u.data(), p.plane[2] = v.data();
            p.luma_stride = 3 * b;
            p.chroma_stride = 2 * b;
            const Result<StraightPixels> out = convert_av1_picture(p, nullptr, false);
            ASSERT_TRUE(out);
            EXPECT_EQ(out->bytes.size(), 36u);
        }
}

TEST(AvifContainer, DamagedContainersAreUnreadable) {
    // ftyp, then a box that claims more bytes than the file has.
    std::string ftyp("\0\0\0\x10" "ftypavif\0\0\0\0", 16);
    EXPECT_TRUE(parse_avif_container(ftyp));
    EXPECT_FALSE(parse_avif_container(ftyp + std::string("\0\0\0\x40" "meta\0\0\0\0", 12)));
    EXPECT_FALSE(parse_avif_container(std::string("\0\0\0\x10" "moovxxxxxxxx", 16)));  // no ftyp first
    EXPECT_FALSE(parse_avif_container(ftyp + std::string("\0\0\0\x01" "mdat\xff\xff\xff\xff\xff\xff\xff\xff", 16)));
    // A file with only an ftyp has neither a sequence nor a primary item.
    EXPECT_EQ(decode_avif(ftyp).message, "Unsupported image format");
    EXPECT_EQ(decode_avif("not a picture").message, "Couldn't read image");
}

TEST(AvifContainer, SampleTablesCheckTheirCountsAndKeepTheFirst) {
    auto full = [](std::string body) { return std::string(4, '\0') + body; };
    auto be = [](std::uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
    };
    AvifTrack t;
    const std::string stsz = full(be(10) + be(4'000'000'000u));  // every sample 10 bytes, four billion of them
    const std::string stsc = full(be(1) + be(1) + be(1000) + be(1));
    const std::string stco = full(be(1) + be(100));
    const std::string stts = full(be(1) + be(3) + be(40));
    t.stsz = stsz, t.stsc = stsc, t.stco = stco, t.stts = stts;
    // One chunk of 1000 samples covers the 301 kept.
    std::optional<AvifSampleTable> table = avif_sample_table(t, 301);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->count, 4'000'000'000u);
    ASSERT_EQ(table->samples.size(), 301u);
    EXPECT_EQ(table->samples[1].start, 110u);
    EXPECT_EQ(table->samples[1].end, 120u);
    EXPECT_EQ(table->samples[2].composition_start, 80);
    EXPECT_EQ(table->samples[3].composition_end, 0);  // past the times: no duration
    // Per-sample sizes must fit their box; chunks must hold the samples kept.
    const std::string short_sizes = full(be(0) + be(5) + be(1));
    t.stsz = short_sizes;
    EXPECT_FALSE(avif_sample_table(t, 301));
    const std::string few = full(be(1) + be(1) + be(2) + be(1));
    t.stsz = stsz, t.stsc = few;
    EXPECT_FALSE(avif_sample_table(t, 301));
    EXPECT_TRUE(avif_sample_table(t, 2));
}

std::string be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}
std::string box(const char* type, const std::string& body) { return be32(static_cast<std::uint32_t>(8 + body.size())) + type + body; }
std::string full_box(const char* type, std::uint8_t version, const std::string& body) {
    return box(type, std::string(1, static_cast<char>(version)) + std::string(3, '\0') + body);
}

// A still AVIF whose primary item (id 1) is the AV1 data given, placed in an mdat.
std::string still_avif(const std::string& av1) {
    const std::string ftyp = box("ftyp", std::string("avif") + be32(0) + "avifmif1");
    auto meta_with = [&](std::uint32_t data_at) {
        const std::string iloc = full_box("iloc", 0, std::string("\x44\x00", 2) + std::string("\0\1", 2) + std::string("\0\1", 2) +
                                                         std::string("\0\0", 2) + std::string("\0\1", 2) + be32(data_at) +
                                                         be32(static_cast<std::uint32_t>(av1.size())));
        const std::string infe = full_box("infe", 2, std::string("\0\1\0\0", 4) + "av01" + std::string(1, '\0'));
        return full_box("meta", 0,
                        full_box("hdlr", 0, be32(0) + "pict" + std::string(13, '\0')) +
                            full_box("pitm", 0, std::string("\0\1", 2)) + iloc +
                            full_box("iinf", 0, std::string("\0\1", 2) + infe));
    };
    const std::size_t head = ftyp.size() + meta_with(0).size() + 8;
    return ftyp + meta_with(static_cast<std::uint32_t>(head)) + box("mdat", av1);
}

TEST(AvifCrafted, AFrameOverTheDecoderLimitFailsBeforeAnyPixels) {
    // A reduced still-picture sequence header and frame header claiming 65536 x 65536.
    const std::string av1("\x0a\x09\x1f\xff\xff\xff\xff\xff\xc0\x00\x80\x1a\x07\x10\x00\x32\x00\x00\x00\x40", 20);
    const Result<Av1Picture> still = decode_av1_still(av1);
    ASSERT_FALSE(still);
    EXPECT_EQ(still.error(), "Couldn't read image");
    const std::string file = still_avif(av1);
    const std::optional<AvifContainer> c = parse_avif_container(file);
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->primary_data);
    EXPECT_EQ(*c->primary_data, av1);
    EXPECT_EQ(decode_avif(file).message, "Couldn't read image");
    // Its item's extent made longer than the file: no data to decode.
    std::string past = file;
    past.replace(past.find("iloc") + 22, 4, be32(0x1000));
    ASSERT_TRUE(parse_avif_container(past));
    EXPECT_FALSE(parse_avif_container(past)->primary_data);
    EXPECT_EQ(decode_avif(past).message, "Unsupported image format");
}

}  // namespace
}  // namespace tavrik
