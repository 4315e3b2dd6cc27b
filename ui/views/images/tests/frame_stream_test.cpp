#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "fs/disk_fs.h"
#include "fs/mem_fs.h"
#include "ui/views/images/image_store.h"
#include "ui/views/images/picture_animation.h"
#include "ui/views/images/picture_decode.h"
#include "ui/views/images/tests/picture_fixtures.h"

namespace tavrik {
namespace {

namespace fx = picture_fixtures;
namespace sfs = std::filesystem;

const std::vector<fx::GifColour> stream_rgb = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

// The colour of a frame's first pixel as one letter: r, g, b, or ? for anything else.
char colour_of(const PictureFrame& f) {
    const auto* p = f.image.rgba.data();
    if (p[0] == 255 && p[1] == 0 && p[2] == 0) return 'r';
    if (p[0] == 0 && p[1] == 255 && p[2] == 0) return 'g';
    if (p[0] == 0 && p[1] == 0 && p[2] == 255) return 'b';
    return '?';
}

// Takes `count` frames from the stream (waiting for each), as colour letters.
std::string take(FrameReceiver& in, std::size_t count) {
    std::string out;
    for (int spins = 0; out.size() < count && spins < 20000; ++spins) {
        if (std::optional<PictureFrame> f = in.try_recv()) {
            out += colour_of(*f);
            continue;
        }
        if (in.over()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return out;
}

std::shared_ptr<MemFs> vault_with(const std::string& name, const std::string& bytes) {
    std::shared_ptr<MemFs> fs = MemFs::empty();
    EXPECT_TRUE(fs->write(name, bytes));
    return fs;
}

TEST(AnimationCounts, ComeFromTheBlockStructure) {
    const std::string three = fx::solid_gif(30, 20, 3, stream_rgb, 5);
    const std::string webp = fx::animated_webp(30, 20, 4, stream_rgb, 50);
    struct Row {
        const char* name;
        std::string bytes;
        AnimationFormat format;
        std::optional<AnimationCount> count;
    };
    const Row rows[] = {
        {"gif", three, AnimationFormat::Gif, AnimationCount{3, 30, 20}},
        {"one frame", fx::solid_gif(7, 5, 1, stream_rgb, 5), AnimationFormat::Gif, AnimationCount{1, 7, 5}},
        {"gif cut before its trailer", three.substr(0, three.size() - 1), AnimationFormat::Gif, std::nullopt},
        {"gif cut in a block", three.substr(0, three.size() / 2), AnimationFormat::Gif, std::nullopt},
        {"gif header only", three.substr(0, 12), AnimationFormat::Gif, std::nullopt},
        {"webp", webp, AnimationFormat::WebP, AnimationCount{4, 30, 20}},
        {"still webp, no VP8X", fx::solid_webp(8, 8, 0, 0, 255), AnimationFormat::WebP, std::nullopt},
        {"not a riff", std::string(40, 'x'), AnimationFormat::WebP, std::nullopt},
    };
    for (const Row& r : rows) EXPECT_EQ(count_animation(r.bytes, r.format), r.count) << r.name;
}

TEST(AnimationDecode, FallsBackToAStillWhenNotAnimated) {
    // A still WebP is refused by the frame decoder; a damaged GIF meets its error mid-frames.
    const std::string three = fx::solid_gif(30, 20, 3, stream_rgb, 5);
    std::shared_ptr<MemFs> fs = vault_with("still.webp", fx::solid_webp(8, 8, 0, 0, 255));
    EXPECT_TRUE(std::holds_alternative<NotAnimated>(decode_animation(*fs, "still.webp", AnimationFormat::WebP)));
    EXPECT_EQ(open_frame_decoder(*fs, "still.webp", AnimationFormat::WebP), nullptr);
    ASSERT_TRUE(fs->write("cut.gif", three.substr(0, three.size() - 20)));
    EXPECT_TRUE(std::holds_alternative<NotAnimated>(decode_animation(*fs, "cut.gif", AnimationFormat::Gif)));
    ASSERT_TRUE(fs->write("one.gif", fx::solid_gif(30, 20, 1, stream_rgb, 5)));
    EXPECT_TRUE(std::holds_alternative<NotAnimated>(decode_animation(*fs, "one.gif", AnimationFormat::Gif)));
    // A screen past 16,777,216 pixels is no animation to the frame decoder.
    ASSERT_TRUE(fs->write("wide.gif", fx::solid_gif(16384, 1025, 2, stream_rgb, 5, 1)));
    EXPECT_EQ(open_frame_decoder(*fs, "wide.gif", AnimationFormat::Gif), nullptr);
}

TEST(AnimationDecode, AHugeWebPCanvasIsRefusedBeforeAnyPixels) {
    // A small animation whose extended header claims a 16384 x 16384 canvas.
    std::string webp = fx::animated_webp(12, 8, 3, stream_rgb, 50);
    const std::size_t vp8x = webp.find("VP8X");
    ASSERT_NE(vp8x, std::string::npos);
    for (std::size_t at : {vp8x + 12, vp8x + 15}) webp[at] = '\xff', webp[at + 1] = '\x3f', webp[at + 2] = '\0';
    EXPECT_EQ(count_animation(webp, AnimationFormat::WebP), (AnimationCount{3, 16384, 16384}));
    std::shared_ptr<MemFs> fs = vault_with("huge.webp", webp);
    EXPECT_EQ(open_frame_decoder(*fs, "huge.webp", AnimationFormat::WebP), nullptr);
    EXPECT_TRUE(std::holds_alternative<NotAnimated>(decode_animation(*fs, "huge.webp", AnimationFormat::WebP)));
    const DecodedPicture still = decode_picture_file(*fs, "huge.webp");
    EXPECT_EQ(still.kind, DecodedPicture::Kind::Failed);
    EXPECT_EQ(still.message, unsupported_image);
}

TEST(FrameStream, RepeatsFromTheFirstFrameAfterSkippingTheShownOne) {
    for (AnimationFormat format : {AnimationFormat::Gif, AnimationFormat::WebP}) {
        const bool gif = format == AnimationFormat::Gif;
        const std::string name = gif ? "a.gif" : "a.webp";
        std::shared_ptr<MemFs> fs =
            vault_with(name, gif ? fx::solid_gif(12, 8, 3, stream_rgb, 5) : fx::animated_webp(12, 8, 3, stream_rgb, 50));
        auto [out, in] = make_frame_channel();
        std::thread stream(frame_stream_thread, fs, name, format, std::move(out));
        EXPECT_EQ(take(in, 8), "gbrgbrgb") << name;
        // Dropping the receiver ends the thread at its next send.
        in = FrameReceiver();
        stream.join();
    }
}

TEST(FrameChannel, HoldsTwoFramesAndLetsTheSenderGoWhenTheReceiverDoes) {
    auto [out, in] = make_frame_channel();
    std::atomic<int> sent{0};
    std::atomic<bool> refused{false};
    std::thread sender([&, out = std::move(out)]() mutable {
        for (int i = 0; i < 3; ++i) {
            if (!out.send(PictureFrame{})) {
                refused = true;
                return;
            }
            ++sent;
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(sent.load(), 2);  // the third send waits for room
    ASSERT_TRUE(in.try_recv());
    for (int i = 0; i < 2000 && sent.load() < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(sent.load(), 3);
    sender.join();
    EXPECT_TRUE(in.try_recv() && in.try_recv());
    EXPECT_TRUE(in.over());

    // A sender waiting on a full channel is let go when the receiver is dropped.
    auto [full_out, full_in] = make_frame_channel();
    ASSERT_TRUE(full_out.send(PictureFrame{}) && full_out.send(PictureFrame{}));
    std::thread waiting([&] { refused = !full_out.send(PictureFrame{}); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    full_in = FrameReceiver();
    waiting.join();
    EXPECT_TRUE(refused.load());
}

TEST(FrameStream, HoldsAtMostTwoFramesAndEndsOnDamage) {
    const std::string three = fx::solid_gif(12, 8, 3, stream_rgb, 5);
    std::shared_ptr<MemFs> fs = vault_with("a.gif", three);
    auto [out, in] = make_frame_channel();
    std::thread stream(frame_stream_thread, fs, std::string("a.gif"), AnimationFormat::Gif, std::move(out));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(take(in, 3), "gbr");  // two were waiting, the third sent once room was made
    in = FrameReceiver();
    stream.join();

    // Cut inside its third frame: the second is sent, then the damage ends the stream.
    ASSERT_TRUE(fs->write("cut.gif", three.substr(0, three.size() - 8)));
    auto [cut_out, cut_in] = make_frame_channel();
    stream_frames(*fs, "cut.gif", AnimationFormat::Gif, cut_out);
    cut_out = FrameSender();
    EXPECT_EQ(take(cut_in, 5), "g");
    EXPECT_TRUE(cut_in.over());
}

// Counts the textures made.
class FrameTextureMaker final : public TextureMaker {
public:
    int made = 0;
    ImTextureID make(std::string_view, const RgbaPixels&) override {
        return reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(++made));
    }
    void release(ImTextureID) override {}
};

TEST(StreamedPictures, PlayFrameByFrameInTheStore) {
    const sfs::path root = sfs::temp_directory_path() / ("tavrik-stream-" + std::to_string(::getpid()));
    sfs::remove_all(root);
    sfs::create_directories(root);
    std::ofstream(root / "long.gif", std::ios::binary) << fx::solid_gif(10, 10, 301, stream_rgb, 5);
    auto maker = std::make_shared<FrameTextureMaker>();
    set_texture_maker(maker);
    {
        ImageStore store;
        store.fs = std::make_shared<DiskFs>(root);
        double now = 0.0;
        PictureLook look = request_image(store, "long.gif", std::nullopt, root, false);
        for (int i = 0; i < 2000 && look.kind != PictureLook::Kind::Ready; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            upload_pictures(store, now, true);
            look = request_image(store, "long.gif", std::nullopt, root, false);
        }
        ASSERT_EQ(look.kind, PictureLook::Kind::Ready);
        EXPECT_TRUE(look.animated);
        EXPECT_NEAR(look.wait, 0.05, 1e-9);
        const PictureEntry& e = store.pictures.at((root / "long.gif").string());
        ASSERT_TRUE(e.stream);
        EXPECT_EQ(e.textures.size(), 1u);  // one frame held, however long the animation
        // Each 0.05 s of the clock shows the next streamed frame.
        for (int i = 0; i < 2000 && e.frames_taken < 4; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            now += 0.05;
            upload_pictures(store, now, true);
        }
        EXPECT_EQ(e.frames_taken, 4u);
        EXPECT_EQ(e.textures.size(), 1u);
        // A frame taken a little late keeps the cadence: the next is due one delay after the
        // time this one was due, not after the time it was taken.
        for (int i = 0; i < 200 && store.animation_clock >= e.next_frame_at; ++i) {  // caught up first
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            upload_pictures(store, now, true);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::uint64_t before = e.frames_taken;
        const double due = e.next_frame_at;
        now += due - store.animation_clock + 0.03;
        upload_pictures(store, now, true);
        EXPECT_EQ(e.frames_taken, before + 1);
        EXPECT_NEAR(e.next_frame_at, due + 0.05, 1e-9);
        EXPECT_NEAR(request_image(store, "long.gif", std::nullopt, root, false).wait, 0.02, 1e-9);
        // Under "never" the shown frame stays.
        store.animate = AnimateMode::Never;
        const std::uint64_t taken = e.frames_taken;
        for (int i = 0; i < 10; ++i) upload_pictures(store, now += 0.05, true);
        EXPECT_EQ(e.frames_taken, taken);
        EXPECT_FALSE(request_image(store, "long.gif", std::nullopt, root, false).animated);
        // Forgetting the picture drops the receiver; its thread ends on its own.
        forget_picture(store, (root / "long.gif").string());
    }
    set_texture_maker(nullptr);
    sfs::remove_all(root);
}

}  // namespace
}  // namespace tavrik
