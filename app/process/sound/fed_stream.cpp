#include "app/process/sound/fed_stream.h"

#include <algorithm>

#include "app/process/repaint_waker.h"

namespace tavrik {

std::uint64_t ten_seconds_of(std::uint32_t rate, std::uint16_t channels) {
    return 10ull * rate * channels;
}

FedStream::FedStream(std::string plugin, std::uint64_t sound, std::shared_ptr<FedBuffer> buffer,
                     std::shared_ptr<SoundEvents> events, std::shared_ptr<RepaintWaker> waker)
    : plugin_(std::move(plugin)), buffer_(std::move(buffer)), events_(std::move(events)), waker_(std::move(waker)),
      sound_(sound), channels_(std::max<std::uint16_t>(1, buffer_->channels)),
      rate_(std::max<std::uint32_t>(1, buffer_->rate)) {}

std::optional<float> FedStream::next_sample() {
    if (local_at_ == local_end_) {
        local_at_ = local_end_ = 0;
        std::size_t shared_left = 0;
        {
            std::lock_guard hold(buffer_->lock);
            const std::size_t n = std::min(kChunk, buffer_->queue.size());
            std::copy_n(buffer_->queue.begin(), n, local_);
            buffer_->queue.erase(buffer_->queue.begin(), buffer_->queue.begin() + static_cast<std::ptrdiff_t>(n));
            local_end_ = n;
            shared_left = buffer_->queue.size();
        }
        const std::uint64_t per_second = std::max<std::uint64_t>(1, std::uint64_t{buffer_->rate} * buffer_->channels);
        const std::uint64_t ms = (local_end_ + shared_left) * 1000ull / per_second;
        if (ms < 250 && !buffer_->asked.exchange(true)) {
            {
                std::lock_guard hold(events_->lock);
                events_->list.push_back(
                    SoundEvent{SoundEvent::Kind::Wants, plugin_, sound_, static_cast<std::uint32_t>(ms)});
            }
            if (waker_) waker_->wake();
        }
        if (local_end_ == 0) {
            ++starved_;
            if (starved_ < ten_seconds_of(rate_, channels_)) return 0.0f;
            return std::nullopt;
        }
    }
    starved_ = 0;
    return local_[local_at_++];
}

}  // namespace tavrik
