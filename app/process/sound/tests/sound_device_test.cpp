// The sound output on SDL's own drivers: the disk driver writes what the device would play to a
// file, as fast as it can; a driver that doesn't exist is a computer without sound.
#include <gtest/gtest.h>
#include <algorithm>

#include <cstdio>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/process/sound/sound_state.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;

std::vector<float> floats_in(const stdfs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

bool wait_for(const std::function<bool()>& done) {
    for (int i = 0; i < 300; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

bool parked(const SoundState& state) {
    std::lock_guard hold(state.output->shared->parked_lock);
    return state.output->shared->parked != nullptr;
}

TEST(SoundDevice, TheDiskDriverGetsTheMixAndTheOutputParksWhenDry) {
    const stdfs::path file = stdfs::temp_directory_path() / ("tavrik-sound-" + std::to_string(::getpid()) + ".raw");
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    ::setenv("SDL_DISKAUDIODELAY", "0", 1);
    SoundState state = make_sound_state(nullptr);
    std::vector<float> ramp(4800);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i) / 4800.0f - 0.5f;
    ASSERT_TRUE(play_sound(state, "p", 1, Samples{std::make_shared<const std::vector<float>>(ramp), 48000, 1},
                           false, 1.0f));
    ASSERT_TRUE(state.output);
    const std::uint16_t channels = state.output->input->channels();
    ASSERT_EQ(state.output->input->sample_rate(), 48000u) << "the disk driver's rate, so the ramp is not resampled";
    ASSERT_TRUE(wait_for([&] { return parked(state); })) << "the output parks once the mix has run dry";
    EXPECT_FALSE(output_error(state)) << *output_error(state);
    std::vector<float> written = floats_in(file);
    // SDL's device thread writes silence from the device's opening until it plays: the ramp
    // (whose first sample is not silence) follows it.
    const std::size_t start =
        static_cast<std::size_t>(std::find_if(written.begin(), written.end(), [](float v) { return v != 0.0f; }) - written.begin());
    ASSERT_GE(written.size() - start, ramp.size() * channels);
    for (std::size_t i = 0; i < ramp.size() * channels; ++i) ASSERT_EQ(written[start + i], ramp[i / channels]) << i;

    // The next sound starts a new thread, which opens the device (and its file) again.
    const std::vector<SoundEvent> first = take_sound_events(state);
    ASSERT_EQ(first.size(), 1u);
    stdfs::remove(file);
    ASSERT_TRUE(play_sound(state, "p", 2, Synth{440, 440, 20, 0, 0, 1}, false, 0.5f));
    ASSERT_TRUE(wait_for([&] { return stdfs::exists(file) && parked(state); }));
    written = floats_in(file);
    // A busy machine can let the new device ask for a buffer before the mix holds the sound:
    // that buffer is silence.
    const auto first_sound = std::find_if(written.begin(), written.end(), [](float v) { return v != 0.0f; });
    ASSERT_GE(written.end() - first_sound, static_cast<std::ptrdiff_t>(960u * channels));
    EXPECT_EQ(*first_sound, 0.5f) << "a square wave at half volume";
    EXPECT_EQ(take_sound_events(state).size(), 1u);
    stdfs::remove(file);
}

// SDL's audio starts once a process, so the missing driver is tried in a fresh process of its own
// (run after the disk driver's test, this one would otherwise find that driver still up).
TEST(SoundDevice, WithoutADriverThereIsNoSoundDevice) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
            SoundState state = make_sound_state(nullptr);
            const Result<void> played = play_sound(state, "p", 1, Synth{440, 440, 20, 0, 0, 0}, false, 1.0f);
            if (played) {
                std::fputs("the sound played\n", stderr);
                std::_Exit(1);
            }
            if (played.error() != "there's no sound device on this computer" || state.output) {
                std::fprintf(stderr, "refused with \"%s\"%s\n", played.error().c_str(),
                             state.output ? " and an output kept" : "");
                std::_Exit(1);
            }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tavrik
