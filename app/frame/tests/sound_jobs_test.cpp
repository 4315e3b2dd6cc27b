// The media loader: vault files only, its messages, and the format hint it hands the decoder.

#include <gtest/gtest.h>

#include <memory>

#include "app/frame/sound_jobs.h"
#include "app/tests/app_test_util.h"
#include "fs/disk_fs.h"

namespace tavrik {
namespace {

// Records what it was given and answers as told.
class RecordingDecoder final : public MediaDecoder {
public:
    Result<DecodedMedia> decode(std::vector<std::uint8_t> bytes, std::optional<std::string> hint) override {
        seen_bytes = bytes.size();
        seen_hint = hint;
        return DecodedMedia{1500};
    }
    std::size_t seen_bytes = 0;
    std::optional<std::string> seen_hint;
};

struct Player : ::testing::Test {
    std::filesystem::path root = testing_app::make_temp_dir("tavrik-player");
    std::shared_ptr<Fs> fs = std::make_shared<DiskFs>(root);
    ~Player() override { std::filesystem::remove_all(root); }

    std::shared_ptr<PlayerRecord> load(const std::filesystem::path& path, std::shared_ptr<MediaDecoder> decoder) {
        auto record = std::make_shared<PlayerRecord>();
        record->path = path;
        player_job(fs, record, std::move(decoder));
        return record;
    }
};

TEST_F(Player, LoadsVaultFilesOnlyAndSaysWhyNot) {
    testing_app::write_file(root / "song.MP3", "abc");
    auto decoder = std::make_shared<RecordingDecoder>();
    std::shared_ptr<PlayerRecord> loaded = load(root / "song.MP3", decoder);
    EXPECT_FALSE(loaded->error);
    EXPECT_TRUE(loaded->loaded);
    EXPECT_EQ(loaded->length_ms.load(), 1500u);
    EXPECT_EQ(decoder->seen_bytes, 3u);
    EXPECT_EQ(decoder->seen_hint, "mp3");

    EXPECT_EQ(load(root / "gone.ogg", decoder)->error, "Not found");
    const std::filesystem::path outside = root.parent_path() / "elsewhere.ogg";
    EXPECT_EQ(load(outside, decoder)->error, "Can't read it: it's outside the vault");
    EXPECT_EQ(load(root / "song.MP3", media_decoder_not_in_build())->error,
              "Can't play it: media playback isn't in this build");
}

TEST(MediaHint, TheLastExtensionLowerCased) {
    EXPECT_EQ(media_format_hint("a/b.FLAC"), "flac");
    EXPECT_EQ(media_format_hint("a/b.tar.OGG"), "ogg");
    EXPECT_FALSE(media_format_hint("a/.wav"));
    EXPECT_FALSE(media_format_hint("a/noext"));
    EXPECT_FALSE(media_format_hint(".."));
}

TEST(SoundOutputJob, AnOutputThatStopsLeavesItsReason) {
    auto state = std::make_shared<SoundState>();
    auto [sender, receiver] = make_channel<SoundRequest>();
    sound_output_job(std::move(receiver), state, sound_output_not_in_build());
    EXPECT_EQ(state->error, "sound isn't in this build");
}

}  // namespace
}  // namespace tavrik
