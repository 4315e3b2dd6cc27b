#include "app/process/media/spool.h"

#include <algorithm>

#include "app/process/repaint_waker.h"

namespace tavrik {

void wake(const PlayerShared& shared) {
    if (shared.waker) shared.waker->wake();
}

Spool::Spool(std::shared_ptr<PlayerShared> shared, std::shared_ptr<std::atomic<bool>> stop,
             std::unique_ptr<audio::Source> decoded)
    : shared_(std::move(shared)), stop_(std::move(stop)), decoded_(std::move(decoded)) {
    base_ms_ = shared_->position_ms.load();
    take_format();
}

void Spool::take_format() {
    channels_ = std::max<std::uint16_t>(1, decoded_->channels());
    rate_ = std::max<std::uint32_t>(1, decoded_->sample_rate());
    const std::uint64_t per_second = std::uint64_t{channels_} * rate_;
    per_second_ = per_second < 2 ? 1 : per_second;
}

std::uint64_t Spool::position_now() const { return base_ms_ + count_ * 1000 / per_second_; }

std::optional<std::chrono::nanoseconds> Spool::total_duration() const {
    return decoded_ ? decoded_->total_duration() : std::nullopt;
}

std::optional<float> Spool::next_sample() {
    if (!decoded_) return std::nullopt;
    if (at_ == 0) {
        const std::uint64_t seek = shared_->seek_ms.exchange(kNoMs);
        if (seek != kNoMs) {
            if (decoded_->seek(std::chrono::milliseconds(seek))) {
                take_format();
                base_ms_ = seek;
                count_ = 0;
            } else {
                shared_->seek_failed.store(true);
                wake(*shared_);
            }
            shared_->position_ms.store(position_now());
        }
    }
    if (std::optional<float> s = decoded_->next_sample()) {
        ++count_;
        at_ = static_cast<std::uint16_t>((at_ + 1) % channels_);
        if (count_ % 1024 == 0 && shared_->seek_ms.load() == kNoMs) shared_->position_ms.store(position_now());
        return s;
    }
    decoded_.reset();
    shared_->finished.store(true);
    wake(*shared_);
    return std::nullopt;
}

Spool::~Spool() {
    if (!decoded_) return;
    if (shared_->seek_ms.load() == kNoMs) shared_->position_ms.store(position_now());
    if (!stop_->load()) shared_->interrupted.store(true);
    {
        std::lock_guard hold(shared_->source_lock);
        shared_->source = std::move(decoded_);
    }
    wake(*shared_);
}

}  // namespace tavrik
