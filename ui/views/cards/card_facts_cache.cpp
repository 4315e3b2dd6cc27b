#include "ui/views/cards/card_facts_cache.h"

#include "core/vault/vault_tree.h"
#include "shared/thread_start.h"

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
        Built built{{}, job.tree_changes};
        // With no memory for the facts the card says it couldn't read the item.
        if (run_job(FaultSite::card_facts, [&] { built.facts = build_card_facts_from(job.request, *job.fs, job.now); }))
            built.facts = CardFacts{job.request.item.path, job.now, false};
        job = {};
        lock.lock();
        shared_->finished = std::move(built);
        shared_->busy = false;
        shared_->changed.notify_all();
        if (wake_) wake_();
    }
}

void CardFactsCache::take_finished() {
    std::optional<Built> finished;
    {
        std::lock_guard lock(shared_->mutex);
        finished.swap(shared_->finished);
    }
    if (!finished) return;
    if (in_flight_ && vault::same_components(in_flight_->first, finished->facts.path) &&
        in_flight_->second == finished->tree_changes)
        in_flight_.reset();
    slot_ = std::move(finished);
}

const CardFacts* CardFactsCache::facts_for(const VaultTreeNode& item, std::uint64_t tree_changes,
                                           std::shared_ptr<Fs> fs, const VaultIndex& index, double now) {
    take_finished();
    const bool same_item = slot_ && vault::same_components(slot_->facts.path, item.path);
    if (same_item && slot_->tree_changes == tree_changes && now - slot_->facts.made_at < card_facts_lifetime)
        return &slot_->facts;
    const bool running =
        in_flight_ && vault::same_components(in_flight_->first, item.path) && in_flight_->second == tree_changes;
    if (!running && fs) {
        Job job{card_facts_request(item, index), std::move(fs), now, tree_changes};
        {
            std::lock_guard lock(shared_->mutex);
            shared_->pending = std::move(job);
        }
        if (!worker_.joinable()) {
            if (std::optional<std::thread> worker = try_start_thread(FaultSite::card_facts, [this] { run(); }))
                worker_ = std::move(*worker);
        }
        if (!worker_.joinable()) {
            // No thread: the card says it couldn't read the item, as it would a failed read.
            std::lock_guard lock(shared_->mutex);
            shared_->pending.reset();
            shared_->finished = Built{CardFacts{item.path, now, false}, tree_changes};
            return same_item ? &slot_->facts : nullptr;
        }
        shared_->changed.notify_all();
        in_flight_ = {item.path, tree_changes};
        ++builds_;
    }
    return same_item ? &slot_->facts : nullptr;
}

void CardFactsCache::wait_idle() {
    std::unique_lock lock(shared_->mutex);
    shared_->changed.wait(lock, [&] { return !shared_->pending && !shared_->busy; });
}

}  // namespace tavrik
