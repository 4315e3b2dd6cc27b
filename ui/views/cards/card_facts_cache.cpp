#include "ui/views/cards/card_facts_cache.h"

#include "core/vault/vault_tree.h"

namespace tavrik {

CardFactsCache::CardFactsCache(std::function<void()> wake) : wake_(std::move(wake)) {}

CardFactsCache::~CardFactsCache() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stop = true;
        shared_->pending.reset();
    }
    shared_->changed.notify_all();
    if (worker_.joinable()) worker_.join();
}

void CardFactsCache::run() {
    std::unique_lock lock(shared_->mutex);
    for (;;) {
        shared_->changed.wait(lock, [&] { return shared_->stop || shared_->pending.has_value(); });
        if (shared_->stop) return;
        Job job = std::move(*shared_->pending);
        shared_->pending.reset();
        shared_->busy = true;
        lock.unlock();
        CardFacts facts = build_card_facts_from(job.request, *job.fs, job.now);
        job = {};
        lock.lock();
        shared_->finished = std::move(facts);
        shared_->busy = false;
        shared_->changed.notify_all();
        if (wake_) wake_();
    }
}

void CardFactsCache::take_finished() {
    std::optional<CardFacts> finished;
    {
        std::lock_guard lock(shared_->mutex);
        finished.swap(shared_->finished);
    }
    if (!finished) return;
    if (in_flight_ && vault::same_components(*in_flight_, finished->path)) in_flight_.reset();
    slot_ = std::move(finished);
}

const CardFacts* CardFactsCache::facts_for(const VaultTreeNode& item, std::shared_ptr<Fs> fs,
                                           const VaultIndex& index, double now) {
    take_finished();
    const bool same_item = slot_ && vault::same_components(slot_->path, item.path);
    if (same_item && now - slot_->made_at < card_facts_lifetime) return &*slot_;
    const bool running = in_flight_ && vault::same_components(*in_flight_, item.path);
    if (!running && fs) {
        Job job{card_facts_request(item, index), std::move(fs), now};
        {
            std::lock_guard lock(shared_->mutex);
            shared_->pending = std::move(job);
        }
        if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
        shared_->changed.notify_all();
        in_flight_ = item.path;
        ++builds_;
    }
    return same_item ? &*slot_ : nullptr;
}

void CardFactsCache::wait_idle() {
    std::unique_lock lock(shared_->mutex);
    shared_->changed.wait(lock, [&] { return !shared_->pending && !shared_->busy; });
}

}  // namespace tavrik
