#pragma once
// A sound device that plays nothing by itself: the test pulls buffers from the stream the
// sound thread opened, as the audio layer's callback would.

#include <memory>
#include <mutex>
#include <vector>

#include "audio/device.h"

namespace tavrik::testing_sound {

class PulledDevice final : public audio::OutputDevice {
public:
    explicit PulledDevice(audio::OutputConfig config) : config_(config) {}

    Result<void> has_default_device() override {
        if (!present) return make_error(audio::kNoSoundDevice);
        return {};
    }
    Result<audio::OutputConfig> default_config() override { return config_; }
    Result<std::unique_ptr<audio::OutputStream>> open(audio::OutputConfig, audio::FillBuffer fill) override {
        std::lock_guard hold(lock_);
        fill_ = std::move(fill);
        ++opened;
        return std::unique_ptr<audio::OutputStream>(std::make_unique<Stream>(*this));
    }

    // One buffer of n samples from the open stream; false while none is open.
    bool pull(std::vector<float>& into, std::size_t n) {
        std::lock_guard hold(lock_);
        if (!fill_) return false;
        const std::size_t at = into.size();
        into.resize(at + n);
        fill_(std::span<float>(into.data() + at, n));
        return true;
    }
    // Waits up to two seconds for a stream to be open.
    bool wait_open() {
        for (int i = 0; i < 200; ++i) {
            {
                std::lock_guard hold(lock_);
                if (fill_) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    bool is_open() {
        std::lock_guard hold(lock_);
        return static_cast<bool>(fill_);
    }

    bool present = true;
    std::atomic<int> opened{0};

private:
    struct Stream final : audio::OutputStream {
        explicit Stream(PulledDevice& device) : device_(device) {}
        ~Stream() override {
            std::lock_guard hold(device_.lock_);
            device_.fill_ = nullptr;
        }
        Result<void> play() override { return {}; }
        PulledDevice& device_;
    };

    audio::OutputConfig config_;
    std::mutex lock_;
    audio::FillBuffer fill_;
};

}  // namespace tavrik::testing_sound
