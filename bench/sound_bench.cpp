// The sound output's callback: one 10 ms buffer of 32 stereo voices at 48 kHz, mixed and
// clamped (goal: at most 0.5 ms), with voices that need no conversion and voices resampled from
// 44.1 kHz mono; and the vault watcher's filter for one event.

#include <benchmark/benchmark.h>

#include "app/process/sound/sample_list.h"
#include "app/process/sound/sound_thread.h"
#include "app/process/sound/voice.h"
#include "app/vaults/watch/vault_watch.h"

using namespace tavrik;

namespace {

void mix_32_voices(benchmark::State& state, std::uint16_t channels, std::uint32_t rate) {
    audio::Mixer mixer = audio::make_mixer(2, 48000);
    auto samples = std::make_shared<const std::vector<float>>(std::size_t{48000} * 2 * 600, 0.01f);
    auto master = std::make_shared<std::atomic<float>>(1.0f);
    for (int i = 0; i < 32; ++i)
        mixer.input->add(std::make_unique<Voice>(VoiceIdentity{}, std::make_unique<SampleList>(samples, rate, channels),
                                                 master, std::make_shared<std::atomic<bool>>(false), 0.5f));
    StreamSlot slot;
    slot.mixer = std::move(mixer.output);
    std::vector<float> buffer(480 * 2);
    for (auto _ : state) {
        fill_output_buffer(slot, buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
}

void BM_Mix32StereoVoices(benchmark::State& state) { mix_32_voices(state, 2, 48000); }
BENCHMARK(BM_Mix32StereoVoices)->Unit(benchmark::kMicrosecond);

void BM_Mix32ResampledMonoVoices(benchmark::State& state) { mix_32_voices(state, 1, 44100); }
BENCHMARK(BM_Mix32ResampledMonoVoices)->Unit(benchmark::kMicrosecond);

void BM_WatcherFilterPerEvent(benchmark::State& state) {
    const WatchSpec spec{"/home/someone/Notes", std::nullopt, true};
    const std::optional<std::filesystem::path> canonical = std::filesystem::path("/data/someone/Notes");
    const std::filesystem::path paths[] = {"/home/someone/Notes/Projects/plan.md",
                                           "/home/someone/Notes/.tavrik/index.tdx",
                                           "/home/someone/Notes/Projects/.tavrik-tmp-0123456789abcdef"};
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(is_vault_change(spec, canonical, paths[i++ % 3]));
}
BENCHMARK(BM_WatcherFilterPerEvent);

}  // namespace
