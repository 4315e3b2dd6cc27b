// The sound output pulled offline: a device the test drains buffer by buffer, so every sample
// of fades, synthesized notes and streams can be held against the expected values.
#include "app/process/sound/sound_state.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <thread>

#include "app/process/sound/sound_thread.h"
#include "app/process/sound/tests/fake_device.h"

namespace tavrik {
namespace {

using testing_sound::PulledDevice;

struct Output {
    std::shared_ptr<PulledDevice> device;
    SoundState state;
    explicit Output(audio::OutputConfig config = {1, 48000})
        : device(std::make_shared<PulledDevice>(config)), state(make_sound_state(nullptr, device)) {}

    // Pulls n samples once the sound thread has the device open.
    std::vector<float> pull(std::size_t n) {
        std::vector<float> got;
        EXPECT_TRUE(device->wait_open());
        EXPECT_TRUE(device->pull(got, n));
        return got;
    }
    std::vector<SoundEvent> events() { return take_sound_events(state); }
};

std::shared_ptr<const std::vector<float>> ones(std::size_t n) {
    return std::make_shared<const std::vector<float>>(n, 1.0f);
}

SoundEvent ended(const char* plugin, std::uint64_t sound) { return SoundEvent{SoundEvent::Kind::Ended, plugin, sound, 0}; }

TEST(SoundState, AStoppedVoiceFadesOverSixMillisecondsOfItsOwnSamples) {
    struct Case {
        std::uint16_t channels;
        std::uint32_t rate;
        std::uint32_t fade;
    };
    for (const Case& c : {Case{1, 48000, 288}, Case{2, 44100, 528}}) {
        Output out({c.channels, c.rate});
        ASSERT_TRUE(play_sound(out.state, "p", 1, Samples{ones(100000), c.rate, c.channels}, false, 1.0f));
        EXPECT_EQ(out.pull(10), std::vector<float>(10, 1.0f));
        stop_sound(out.state, "p", 1);
        const std::vector<float> faded = out.pull(c.fade + 10);
        for (std::uint32_t i = 0; i < c.fade; ++i)
            ASSERT_FLOAT_EQ(faded[i], static_cast<float>(c.fade - i) / static_cast<float>(c.fade)) << i;
        for (std::uint32_t i = c.fade; i < faded.size(); ++i) ASSERT_EQ(faded[i], 0.0f) << i;
        EXPECT_EQ(out.events(), std::vector<SoundEvent>{ended("p", 1)});
        EXPECT_TRUE(out.state.voices.empty());
    }
}

std::vector<float> reference(const char* args) {
    std::vector<float> samples;
    FILE* pipe = ::popen((std::string("python3 app/process/sound/tests/tools/synth_reference.py ") + args).c_str(), "r");
    if (!pipe) return samples;
    char line[32];
    while (std::fgets(line, sizeof line, pipe)) {
        std::uint32_t le = 0;
        unsigned b[4];
        if (std::sscanf(line, "%2x%2x%2x%2x", &b[0], &b[1], &b[2], &b[3]) != 4) continue;
        le = b[0] | (b[1] << 8) | (b[2] << 16) | (b[3] << 24);
        float f;
        std::memcpy(&f, &le, sizeof f);
        samples.push_back(f);
    }
    ::pclose(pipe);
    return samples;
}

TEST(SoundState, SynthesizedNotesMatchTheFloat32Reference) {
    struct Case {
        std::uint8_t wave;
        const char* args;
    };
    // A glide with an attack and a release; a short note whose envelope takes half each way.
    const Case cases[] = {{0, "220 880 40 5 10 0"}, {1, "220 880 40 5 10 1"}, {2, "220 880 40 5 10 2"},
                          {3, "220 880 40 5 10 3"}, {4, "220 880 40 5 10 4"}, {7, "220 880 40 5 10 7"},
                          {0, "440 440 4 50 50 0"}};
    for (const Case& c : cases) {
        float start, end;
        unsigned ms, attack, release, wave;
        ASSERT_EQ(std::sscanf(c.args, "%f %f %u %u %u %u", &start, &end, &ms, &attack, &release, &wave), 6);
        const std::vector<float> want = reference(c.args);
        ASSERT_EQ(want.size(), ms * 48u) << c.args << ": python3 gave no reference";
        Output out;
        ASSERT_TRUE(play_sound(out.state, "p", 1, Synth{start, end, ms, attack, release, c.wave}, false, 1.0f));
        const std::vector<float> got = out.pull(want.size() + 4);
        for (std::size_t i = 0; i < want.size(); ++i) {
            if (c.wave == 0) {
                ASSERT_NEAR(got[i], want[i], 2e-7f) << c.args << " at " << i;  // sinf within an ulp
            } else {
                ASSERT_EQ(got[i], want[i]) << c.args << " at " << i;
            }
        }
        EXPECT_EQ(got[want.size()], 0.0f) << c.args;
        EXPECT_EQ(out.events(), std::vector<SoundEvent>{ended("p", 1)}) << c.args;
    }
}

TEST(SoundState, PluginSoundsEndOnceAndNeverMoreThanEightPlay) {
    Output out;
    // A note of 0 ms ends at once.
    ASSERT_TRUE(play_sound(out.state, "p", 1, Synth{440, 440, 0, 0, 0, 0}, false, 1.0f));
    (void)out.pull(4);
    EXPECT_EQ(out.events(), std::vector<SoundEvent>{ended("p", 1)});

    for (std::uint64_t id = 10; id < 18; ++id)
        ASSERT_TRUE(play_sound(out.state, "p", id, Samples{ones(1u << 20), 48000, 1}, false, 0.1f));
    ASSERT_TRUE(play_sound(out.state, "q", 1, Samples{ones(1u << 20), 48000, 1}, false, 0.1f));
    EXPECT_FALSE(out.state.voices[0].stop->load()) << "eight of one plugin are allowed";
    ASSERT_TRUE(play_sound(out.state, "p", 18, Samples{ones(1u << 20), 48000, 1}, false, 0.1f));
    EXPECT_TRUE(out.state.voices[0].stop->load()) << "a ninth stops the oldest";
    EXPECT_EQ(out.state.voices.size(), 10u);
    (void)out.pull(400);
    EXPECT_EQ(out.events(), std::vector<SoundEvent>{ended("p", 10)});
    EXPECT_EQ(out.state.voices.size(), 9u);

    stop_sound(out.state, "p", 99);  // nothing plays under that id: nothing happens
    stop_plugin_sounds(out.state, "p");
    stop_sound(out.state, "p", 11);
    (void)out.pull(400);
    const std::vector<SoundEvent> events = out.events();
    EXPECT_EQ(events.size(), 8u) << "each stopped sound reports its end once";
    ASSERT_EQ(out.state.voices.size(), 1u);
    EXPECT_EQ(out.state.voices[0].plugin, "q");
    out.state.output.reset();  // dropped unplayed: the last one still reports
}

TEST(SoundState, AStreamAsksOnceForSamplesAndEndsAfterTenSecondsStarved) {
    Output out({1, 100});
    ASSERT_TRUE(play_sound(out.state, "p", 5, StreamSound{100, 1}, false, 1.0f));
    EXPECT_TRUE(push_samples(out.state, "p", 5, std::vector<float>(1000, 0.5f)))
        << "exactly ten seconds is accepted";
    const Result<void> over = push_samples(out.state, "p", 5, {0.5f});
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error(), "stream 5 has 10 s waiting already");
    const std::vector<float> got = out.pull(1000);
    EXPECT_EQ(got, std::vector<float>(1000, 0.5f));
    EXPECT_TRUE(out.events().empty()) << "ten seconds were buffered";
    // Starved: one ask, ten seconds of silence, then the end.
    const std::vector<float> starved = out.pull(1010);
    EXPECT_EQ(starved, std::vector<float>(1010, 0.0f));
    const std::vector<SoundEvent> events = out.events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], (SoundEvent{SoundEvent::Kind::Wants, "p", 5, 0}));
    EXPECT_EQ(events[1], ended("p", 5));
    const Result<void> gone = push_samples(out.state, "p", 5, {0.5f});
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error(), "sound 5 isn't a stream that's playing");
}

TEST(SoundState, RequestsThatCantPlaySayWhy) {
    Output out;
    struct Case {
        SoundSource kind;
        const char* starts;
    };
    const Case cases[] = {{Named{"bell"}, "\u201c" "bell\u201d wasn't read"},
                          {FileBytes{"not a sound"}, "couldn't read it as a sound: "}};
    for (const Case& c : cases) {
        Result<void> played = play_sound(out.state, "p", 1, c.kind, false, 1.0f);
        ASSERT_FALSE(played);
        EXPECT_TRUE(played.error().starts_with(c.starts)) << played.error();
    }
    EXPECT_FALSE(push_samples(out.state, "p", 1, {0.1f}));
    ASSERT_TRUE(play_sound(out.state, "p", 2, Samples{ones(10), 48000, 1}, false, 1.0f));
    EXPECT_EQ(push_samples(out.state, "p", 2, {0.1f}).error(), "sound 2 isn't a stream that's playing");
}

TEST(SoundState, WithoutADeviceTheSoundThreadsErrorIsGivenOnceThenANewOutputIsTried) {
    Output out;
    ASSERT_TRUE(play_sound(out.state, "p", 1, Samples{ones(10), 48000, 1}, false, 1.0f));
    EXPECT_TRUE(out.device->wait_open());
    out.device->present = false;
    // The running thread parks once the mix is dry; the next sound's thread finds no device.
    (void)out.pull(64);
    for (int i = 0; i < 100 && out.device->is_open(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(out.device->is_open());
    ASSERT_TRUE(play_sound(out.state, "p", 2, Samples{ones(10), 48000, 1}, false, 1.0f));
    for (int i = 0; i < 200 && !output_error(out.state); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(output_error(out.state), std::string(audio::kNoSoundDevice));
    const Result<void> next = play_sound(out.state, "p", 3, Samples{ones(10), 48000, 1}, false, 1.0f);
    ASSERT_FALSE(next);
    EXPECT_EQ(next.error(), audio::kNoSoundDevice);
    EXPECT_FALSE(out.state.output) << "the failed output is forgotten";
    const Result<void> after = play_sound(out.state, "p", 4, Samples{ones(10), 48000, 1}, false, 1.0f);
    ASSERT_FALSE(after);
    EXPECT_EQ(after.error(), audio::kNoSoundDevice) << "a new output asks the device again";
    const std::vector<SoundEvent> events = out.events();
    EXPECT_EQ(std::count(events.begin(), events.end(), ended("p", 2)), 1) << "the dropped voice reported its end";
}

}  // namespace
}  // namespace tavrik
