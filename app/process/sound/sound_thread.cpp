#include "app/process/sound/sound_thread.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/process/logging/log.h"

namespace tavrik {
namespace {

constexpr std::string_view kSoundLogTarget = "tavrik_app::sound::system";

std::optional<std::string> play_until_dry(std::unique_ptr<audio::MixerOutput> mixer, OutputShared& shared,
                                          audio::OutputDevice& device) {
    if (Result<void> has = device.has_default_device(); !has) return has.error();
    const audio::OutputConfig config{mixer->channels(), mixer->sample_rate()};
    auto slot = std::make_shared<StreamSlot>();
    slot->mixer = std::move(mixer);
    Result<std::unique_ptr<audio::OutputStream>> stream =
        device.open(config, [slot](std::span<float> buffer) { fill_output_buffer(*slot, buffer); });
    if (!stream) return "couldn't open the sound device: " + stream.error();
    if (Result<void> playing = (*stream)->play(); !playing) return "the sound device won't play: " + playing.error();
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!slot->idle.exchange(false)) continue;
        std::unique_ptr<audio::MixerOutput> taken;
        {
            std::lock_guard hold(slot->lock);
            taken = std::move(slot->mixer);
        }
        if (!taken) return std::nullopt;
        taken = park_if_idle(std::move(taken), shared);
        if (!taken) return std::nullopt;
        std::lock_guard hold(slot->lock);
        slot->mixer = std::move(taken);
    }
}

void keep_error(OutputShared& shared, std::string error) {
    log_at(LogLevel::Warn, kSoundLogTarget, "plugin sound: " + error);
    std::lock_guard hold(shared.error_lock);
    shared.last_error = std::move(error);
}

}  // namespace

void fill_output_buffer(StreamSlot& slot, std::span<float> buffer) {
    std::lock_guard hold(slot.lock);
    if (!slot.mixer) {
        std::fill(buffer.begin(), buffer.end(), 0.0f);
        return;
    }
    for (float& out : buffer) {
        const float sum = slot.mixer->next_sample();
        if (slot.mixer->has_voices()) {
            out = std::clamp(sum, -1.0f, 1.0f);
        } else {
            out = 0.0f;
            slot.idle.store(true, std::memory_order_relaxed);
        }
    }
}

std::unique_ptr<audio::MixerOutput> park_if_idle(std::unique_ptr<audio::MixerOutput> mixer, OutputShared& shared) {
    std::lock_guard hold(shared.parked_lock);
    for (std::uint16_t c = 0; c < mixer->channels(); ++c) (void)mixer->next_sample();
    if (mixer->has_voices()) return mixer;
    shared.parked = std::move(mixer);
    return nullptr;
}

void open_sound_output(std::unique_ptr<audio::MixerOutput> mixer, std::shared_ptr<OutputShared> shared,
                      std::shared_ptr<audio::OutputDevice> device) {
    if (std::optional<std::string> error = play_until_dry(std::move(mixer), *shared, *device))
        keep_error(*shared, std::move(*error));
}

void spawn_sound_thread(std::unique_ptr<audio::MixerOutput> mixer, std::shared_ptr<OutputShared> shared,
                        std::shared_ptr<audio::OutputDevice> device) {
    try {
        std::thread([mixer = std::move(mixer), shared, device]() mutable {
            pthread_setname_np(pthread_self(), "tavrik sound");
            open_sound_output(std::move(mixer), std::move(shared), std::move(device));
        }).detach();
    } catch (const std::system_error& e) {
        keep_error(*shared, std::string("couldn't start the sound thread: ") + e.what());
    }
}

}  // namespace tavrik
