#include "audio/device.h"

#include <SDL2/SDL.h>

#include <mutex>

namespace tavrik::audio {
namespace {

std::string sdl_error() { return SDL_GetError(); }

// SDL's audio subsystem, started once for the process: it counts its users itself, and
// starting it again per sound would ask the sound server anew each time.
Result<void> start_sdl_audio() {
    static std::once_flag once;
    static std::string failed;
    std::call_once(once, [] {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) failed = sdl_error();
    });
    if (!failed.empty()) return make_error(failed);
    return {};
}

class SdlStream final : public OutputStream {
public:
    SdlStream(FillBuffer fill) : fill_(std::move(fill)) {}
    ~SdlStream() override {
        if (device_ != 0) SDL_CloseAudioDevice(device_);
    }
    Result<void> open(OutputConfig config) {
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(config.sample_rate);
        want.format = AUDIO_F32SYS;
        want.channels = static_cast<Uint8>(config.channels);
        want.samples = 0;  // the device's own buffer size
        want.callback = &SdlStream::callback;
        want.userdata = this;
        SDL_AudioSpec got{};
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
        if (device_ == 0) return make_error(sdl_error());
        return {};
    }
    Result<void> play() override {
        SDL_PauseAudioDevice(device_, 0);
        if (SDL_GetAudioDeviceStatus(device_) != SDL_AUDIO_PLAYING) return make_error(sdl_error());
        return {};
    }

private:
    static void callback(void* user, Uint8* bytes, int length) {
        auto* self = static_cast<SdlStream*>(user);
        self->fill_(std::span<float>(reinterpret_cast<float*>(bytes), static_cast<std::size_t>(length) / sizeof(float)));
    }

    FillBuffer fill_;
    SDL_AudioDeviceID device_ = 0;
};

class SdlDevice final : public OutputDevice {
public:
    Result<void> has_default_device() override {
        if (!start_sdl_audio()) return make_error(kNoSoundDevice);
        if (SDL_GetNumAudioDevices(0) <= 0) return make_error(kNoSoundDevice);
        return {};
    }
    Result<OutputConfig> default_config() override {
        if (Result<void> started = start_sdl_audio(); !started) return make_error(started.error());
        SDL_AudioSpec spec{};
        char* name = nullptr;
        if (SDL_GetDefaultAudioInfo(&name, &spec, 0) != 0 && SDL_GetAudioDeviceSpec(0, 0, &spec) != 0)
            return make_error(sdl_error());
        SDL_free(name);
        OutputConfig config;
        if (spec.channels > 0) config.channels = spec.channels;
        if (spec.freq > 0) config.sample_rate = static_cast<std::uint32_t>(spec.freq);
        return config;
    }
    Result<std::unique_ptr<OutputStream>> open(OutputConfig config, FillBuffer fill) override {
        if (Result<void> started = start_sdl_audio(); !started) return make_error(started.error());
        auto stream = std::make_unique<SdlStream>(std::move(fill));
        if (Result<void> opened = stream->open(config); !opened) return make_error(opened.error());
        return std::unique_ptr<OutputStream>(std::move(stream));
    }
};

}  // namespace

std::shared_ptr<OutputDevice> system_output_device() {
    static auto device = std::make_shared<SdlDevice>();
    return device;
}

}  // namespace tavrik::audio
