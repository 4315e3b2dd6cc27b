// The media loader: vault files only, its messages, and the format hint it hands the decoder.

#include <gtest/gtest.h>

#include <pthread.h>

#include <chrono>
#include <memory>
#include <thread>

#include "app/frame/stages/sound_jobs.h"
#include "app/process/logging/log.h"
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

// Answers a decoded file without a length, from whichever thread it runs on.
class LengthlessDecoder final : public MediaDecoder {
public:
    Result<DecodedMedia> decode(std::vector<std::uint8_t>, std::optional<std::string>) override {
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        thread_name = name;
        return DecodedMedia{std::nullopt};
    }
    std::string thread_name;
};

TEST_F(Player, AFileWithoutALengthLeavesTheLengthAloneAndLoadsOnItsOwnThread) {
    testing_app::write_file(root / "loop.wav", "RIFF");
    auto decoder = std::make_shared<LengthlessDecoder>();
    auto record = std::make_shared<PlayerRecord>();
    record->path = root / "loop.wav";
    record->length_ms = 77;
    spawn_player(fs, record, decoder);
    for (int i = 0; i < 1000; ++i) {
        {
            std::lock_guard<std::mutex> hold(record->loaded_lock);
            if (record->loaded) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard<std::mutex> hold(record->loaded_lock);
    ASSERT_TRUE(record->loaded);
    EXPECT_EQ(record->length_ms.load(), 77u);
    EXPECT_EQ(decoder->thread_name, "tavrik player");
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

TEST(SoundOutputJob, StreamErrorsAndAStoppedOutputAreLoggedAsWarnings) {
    capture_log_for_tests(true);
    sound_stream_error_callback("the device went away");
    auto state = std::make_shared<SoundState>();
    state->error = "an older reason";
    auto [sender, receiver] = make_channel<SoundRequest>();
    spawn_sound_thread(std::move(receiver), state, sound_output_not_in_build());
    for (int i = 0; i < 1000; ++i) {
        {
            std::lock_guard<std::mutex> hold(state->error_lock);
            if (state->error != "an older reason") break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    {
        std::lock_guard<std::mutex> hold(state->error_lock);
        EXPECT_EQ(state->error, "sound isn't in this build") << "the newest reason replaces the older";
    }
    EXPECT_EQ(take_captured_log(),
              "WARN tavrik_app::sound::system: plugin sound: the device went away\n"
              "WARN tavrik_app::sound::system: plugin sound: sound isn't in this build\n");
    capture_log_for_tests(false);
}

}  // namespace
}  // namespace tavrik
