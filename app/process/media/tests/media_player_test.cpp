// The media player over the real decoder and a vault on disk, with an output that keeps the
// Spool it is handed so the test plays it sample by sample.
#include "app/process/media/media_player.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "app/tests/app_test_util.h"
#include "fs/disk_fs.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;

// A mono 16-bit WAV at 8 kHz whose sample i is (i mod 100) / 200.
std::string wav_bytes(std::uint32_t frames) {
    auto put32 = [](std::string& s, std::uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [](std::string& s, std::uint16_t v) { s.append(reinterpret_cast<const char*>(&v), 2); };
    std::string s = "RIFF";
    put32(s, 36 + frames * 2);
    s += "WAVEfmt ";
    put32(s, 16);
    put16(s, 1);
    put16(s, 1);
    put32(s, 8000);
    put32(s, 16000);
    put16(s, 2);
    put16(s, 16);
    s += "data";
    put32(s, frames * 2);
    for (std::uint32_t i = 0; i < frames; ++i) put16(s, static_cast<std::uint16_t>(static_cast<std::int16_t>((i % 100) * 32768 / 200)));
    return s;
}

struct KeptOutput final : PlayerOutput {
    std::unique_ptr<audio::Source> source;
    std::shared_ptr<std::atomic<bool>> stop;
    int plays = 0;
    std::optional<std::string> error;
    std::optional<std::string> refuse;
    Result<void> play_source(std::unique_ptr<audio::Source> s, std::shared_ptr<std::atomic<bool>> flag) override {
        if (refuse) return make_error(*refuse);
        ++plays;
        source = std::move(s);
        stop = std::move(flag);
        return {};
    }
    std::optional<std::string> output_error() const override { return error; }
    std::size_t play(std::size_t n) {
        std::size_t got = 0;
        while (got < n && source && source->next_sample()) ++got;
        return got;
    }
};

struct Player : ::testing::Test {
    stdfs::path root = testing_app::make_temp_dir("tavrik-player");
    std::shared_ptr<Fs> fs = std::make_shared<DiskFs>(root);
    MediaPlayer player;
    KeptOutput output;
    void SetUp() override {
        testing_app::write_file(root / "a.wav", wav_bytes(8000));
        testing_app::write_file(root / "b.wav", wav_bytes(4000));
        testing_app::write_file(root / "words.wav", "not a sound");
    }
    void TearDown() override {
        player.active.reset();
        output.source.reset();
        std::error_code ec;
        stdfs::remove_all(root, ec);
    }
    void act(MediaRequest::Kind kind, const char* name = "a.wav", int ms = 0) {
        handle_media_action(player, MediaRequest{kind, root / name, std::chrono::milliseconds(ms)}, "Note.md", fs, output);
    }
    // Ticks until the load is over.
    PlayerState settle() {
        for (int i = 0; i < 300 && player.active && player.active->state == PlayerState::Loading; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            tick_player(player, output);
        }
        return player.active ? player.active->state : PlayerState::Stopped;
    }
    std::int64_t position() const { return player.active->position.count(); }
};

TEST_F(Player, PlaysPausesResumesAndEnds) {
    act(MediaRequest::Kind::Play);
    ASSERT_EQ(settle(), PlayerState::Playing);
    EXPECT_EQ(player.active->length, std::chrono::milliseconds(1000));
    act(MediaRequest::Kind::Play);
    EXPECT_EQ(output.plays, 1) << "play on the playing file changes nothing";

    EXPECT_EQ(output.play(4000), 4000u);
    act(MediaRequest::Kind::Pause);
    EXPECT_EQ(player.active->state, PlayerState::Paused);
    EXPECT_TRUE(output.stop->load());
    output.source.reset();  // the output fades the Spool out and drops it
    tick_player(player, output);
    EXPECT_EQ(position(), 500);
    EXPECT_EQ(player.active->state, PlayerState::Paused);

    act(MediaRequest::Kind::Play);
    EXPECT_EQ(player.active->state, PlayerState::Playing) << "the parked decoder plays on";
    EXPECT_EQ(output.plays, 2);
    EXPECT_EQ(output.play(10000), 4000u) << "the second half";
    tick_player(player, output);
    EXPECT_EQ(player.active->state, PlayerState::Stopped);
    EXPECT_EQ(position(), 0);

    // A seek on a file that played out loads it again from there.
    act(MediaRequest::Kind::Seek, "a.wav", 750);
    ASSERT_EQ(settle(), PlayerState::Playing);
    EXPECT_EQ(output.play(10000), 2000u);
}

TEST_F(Player, ASeekWhilePausedShowsAtOnceAndPlaysFromThere) {
    act(MediaRequest::Kind::Play);
    ASSERT_EQ(settle(), PlayerState::Playing);
    act(MediaRequest::Kind::Pause);
    output.source.reset();
    act(MediaRequest::Kind::Seek, "a.wav", 250);
    EXPECT_EQ(position(), 250);
    act(MediaRequest::Kind::Play);
    EXPECT_EQ(output.play(10000), 6000u);

    // The output's flag is the new file's once its load beats the act's own tick: the first's is
    // kept here.
    const std::shared_ptr<std::atomic<bool>> first = output.stop;
    act(MediaRequest::Kind::Play, "b.wav");
    EXPECT_TRUE(first->load()) << "another file stops the first";
    ASSERT_EQ(settle(), PlayerState::Playing);
    EXPECT_EQ(player.active->file.filename(), "b.wav");
    EXPECT_EQ(output.play(10000), 4000u);
}

TEST_F(Player, FailuresBecomeTheCardsMessage) {
    struct Case {
        const char* file;
        const char* starts;
    };
    for (const Case& c : {Case{"missing.wav", "Not found"}, Case{"words.wav", "Can't play it: "}}) {
        act(MediaRequest::Kind::Play, c.file);
        ASSERT_EQ(settle(), PlayerState::Failed) << c.file;
        EXPECT_TRUE(player.active->failure.starts_with(c.starts)) << player.active->failure;
    }
    output.refuse = "there's no sound device on this computer";
    act(MediaRequest::Kind::Play);
    ASSERT_EQ(settle(), PlayerState::Failed);
    EXPECT_EQ(player.active->failure, "there's no sound device on this computer");
    output.refuse.reset();

    // The output dropping the Spool unasked: its error, or a plain one.
    for (std::optional<std::string> error : {std::optional<std::string>("the sound device went away"),
                                             std::optional<std::string>()}) {
        act(MediaRequest::Kind::Restart);
        ASSERT_EQ(settle(), PlayerState::Playing);
        output.error = error;
        output.source.reset();
        tick_player(player, output);
        ASSERT_EQ(player.active->state, PlayerState::Failed);
        EXPECT_EQ(player.active->failure, error.value_or("The sound stopped"));
    }
}

TEST_F(Player, ClosingStopsTheSound) {
    act(MediaRequest::Kind::Play);
    ASSERT_EQ(settle(), PlayerState::Playing);
    close_player(player);
    EXPECT_FALSE(player.active);
    EXPECT_TRUE(output.stop->load());
}

}  // namespace
}  // namespace tavrik
