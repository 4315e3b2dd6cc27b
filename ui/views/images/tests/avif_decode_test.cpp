// AVIF pictures made by avifenc from solid PNG pictures, decoded and compared with avifdec's own
// 8-bit reading of the same file, within 1 a channel.
#include <gtest/gtest.h>


#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fs/mem_fs.h"
#include "ui/views/images/avif/avif_decode.h"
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
    void compare(const std::string& name, const std::string& png, std::vector<std::string> options) {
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
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(px.rgba[i + c], want->bytes[i + c], 1) << "channel " << c;
        }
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

}  // namespace
}  // namespace tavrik
