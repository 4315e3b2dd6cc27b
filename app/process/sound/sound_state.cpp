#include "app/process/sound/sound_state.h"

#include <algorithm>

#include "app/process/sound/sample_list.h"
#include "app/process/sound/sound_thread.h"
#include "app/process/sound/voice.h"
#include "audio/decoder.h"

namespace tavrik {

Result<audio::OutputConfig> query_output_config(audio::OutputDevice& device) {
    if (Result<void> has = device.has_default_device(); !has) return make_error(has.error());
    Result<audio::OutputConfig> config = device.default_config();
    if (!config) return make_error("couldn't ask the sound device how it plays: " + config.error());
    return config;
}
namespace {

Result<void> ensure_output(SoundState& state) {
    if (state.output) {
        std::optional<std::string> failed;
        {
            std::lock_guard hold(state.output->shared->error_lock);
            failed = state.output->shared->last_error;
        }
        if (!failed) return {};
        state.output.reset();
        return make_error(std::move(*failed));
    }
    Result<audio::OutputConfig> config = query_output_config(*state.device);
    if (!config) return make_error(config.error());
    audio::Mixer mixer = audio::make_mixer(std::max<std::uint16_t>(1, config->channels),
                                           std::max<std::uint32_t>(1, config->sample_rate));
    auto shared = std::make_shared<OutputShared>();
    shared->parked = std::move(mixer.output);
    state.output = SoundOutput{std::move(mixer.input), std::move(shared)};
    return {};
}

void start_output_if_parked(SoundState& state) {
    std::unique_ptr<audio::MixerOutput> taken;
    {
        std::lock_guard hold(state.output->shared->parked_lock);
        taken = std::move(state.output->shared->parked);
    }
    if (taken) spawn_sound_thread(std::move(taken), state.output->shared, state.device);
}

Result<std::unique_ptr<audio::Source>> source_of(SoundState& state, const std::string& plugin, std::uint64_t sound,
                                                 SoundSource& kind, bool looped, std::shared_ptr<FedBuffer>& feed) {
    if (auto* named = std::get_if<Named>(&kind)) return make_error("\u201c" + named->name + "\u201d wasn't read");
    if (auto* encoded = std::get_if<FileBytes>(&kind)) {
        Result<std::unique_ptr<audio::Source>> decoded =
            audio::decode_bytes(std::move(encoded->bytes), audio::DecodeOptions{looped});
        if (!decoded) return make_error("couldn't read it as a sound: " + decoded.error());
        return decoded;
    }
    if (auto* samples = std::get_if<Samples>(&kind)) {
        if (!samples->samples) samples->samples = std::make_shared<const std::vector<float>>();
        return std::unique_ptr<audio::Source>(
            std::make_unique<SampleList>(samples->samples, samples->rate, samples->channels));
    }
    if (auto* synth = std::get_if<Synth>(&kind))
        return std::unique_ptr<audio::Source>(std::make_unique<SynthNote>(*synth));
    const StreamSound& stream = std::get<StreamSound>(kind);
    feed = std::make_shared<FedBuffer>();
    feed->rate = stream.rate;
    feed->channels = stream.channels;
    return std::unique_ptr<audio::Source>(std::make_unique<FedStream>(plugin, sound, feed, state.events, state.waker));
}

}  // namespace

SoundState make_sound_state(std::shared_ptr<RepaintWaker> waker, std::shared_ptr<audio::OutputDevice> device) {
    SoundState state;
    state.waker = std::move(waker);
    state.device = std::move(device);
    return state;
}

Result<void> play_sound(SoundState& state, const std::string& plugin, std::uint64_t sound, SoundSource kind, bool looped,
                        float volume) {
    std::shared_ptr<FedBuffer> feed;
    Result<std::unique_ptr<audio::Source>> source = source_of(state, plugin, sound, kind, looped, feed);
    if (!source) return make_error(source.error());
    if (Result<void> ready = ensure_output(state); !ready) return ready;
    const auto own = [&](const VoiceEntry& e) { return e.plugin == plugin; };
    if (static_cast<std::size_t>(std::count_if(state.voices.begin(), state.voices.end(), own)) >= kVoicesPerPlugin)
        std::find_if(state.voices.begin(), state.voices.end(), own)->stop->store(true);
    auto stop = std::make_shared<std::atomic<bool>>(false);
    auto voice = std::make_unique<Voice>(VoiceIdentity{plugin, state.waker, sound, state.events}, std::move(*source),
                                         state.plugin_volume, stop, volume);
    state.voices.push_back(VoiceEntry{plugin, std::move(stop), sound, std::move(feed)});
    state.output->input->add(std::move(voice));
    start_output_if_parked(state);
    return {};
}

Result<void> push_samples(SoundState& state, const std::string& plugin, std::uint64_t sound,
                          const std::vector<float>& samples) {
    auto entry = std::find_if(state.voices.begin(), state.voices.end(),
                              [&](const VoiceEntry& e) { return e.plugin == plugin && e.sound == sound; });
    if (entry == state.voices.end() || !entry->feed)
        return make_error("sound " + std::to_string(sound) + " isn't a stream that's playing");
    FedBuffer& feed = *entry->feed;
    std::lock_guard hold(feed.lock);
    if (feed.queue.size() + samples.size() > ten_seconds_of(feed.rate, feed.channels))
        return make_error("stream " + std::to_string(sound) + " has 10 s waiting already");
    feed.queue.insert(feed.queue.end(), samples.begin(), samples.end());
    const std::uint64_t per_second = std::max<std::uint64_t>(1, std::uint64_t{feed.rate} * feed.channels);
    if (feed.queue.size() * 1000ull / per_second > 249) feed.asked.store(false);
    return {};
}

void stop_sound(SoundState& state, const std::string& plugin, std::uint64_t sound) {
    for (VoiceEntry& e : state.voices)
        if (e.plugin == plugin && e.sound == sound) e.stop->store(true);
}

void stop_plugin_sounds(SoundState& state, const std::string& plugin) {
    for (VoiceEntry& e : state.voices)
        if (e.plugin == plugin) e.stop->store(true);
}

std::vector<SoundEvent> take_sound_events(SoundState& state) {
    std::vector<SoundEvent> taken;
    {
        std::lock_guard hold(state.events->lock);
        taken.swap(state.events->list);
    }
    for (const SoundEvent& event : taken) {
        if (event.kind != SoundEvent::Kind::Ended) continue;
        std::erase_if(state.voices,
                      [&](const VoiceEntry& e) { return e.plugin == event.plugin && e.sound == event.sound; });
    }
    return taken;
}

Result<void> play_source(SoundState& state, std::unique_ptr<audio::Source> source,
                         std::shared_ptr<std::atomic<bool>> stop) {
    if (Result<void> ready = ensure_output(state); !ready) return ready;
    auto voice = std::make_unique<Voice>(VoiceIdentity{{}, state.waker, 0, nullptr}, std::move(source),
                                         state.player_volume, std::move(stop), 1.0f);
    state.output->input->add(std::move(voice));
    start_output_if_parked(state);
    return {};
}

std::optional<std::string> output_error(const SoundState& state) {
    if (!state.output) return std::nullopt;
    std::lock_guard hold(state.output->shared->error_lock);
    return state.output->shared->last_error;
}

}  // namespace tavrik
