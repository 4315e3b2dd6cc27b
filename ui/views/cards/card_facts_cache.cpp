#include "ui/views/cards/card_facts_cache.h"

#include <functional>
#include <string_view>

#include "core/vault/vault_tree.h"

namespace tavrik {
namespace {

void mix(std::uint64_t& stamp, std::uint64_t value) {
    stamp ^= value + 0x9e3779b97f4a7c15ULL + (stamp << 6) + (stamp >> 2);
}

// The entries below the node that a facts walk visits, in its order and within its limit.
void mix_walk(std::uint64_t& stamp, const VaultTreeNode& node, std::size_t& budget) {
    mix(stamp, std::hash<std::string_view>{}(node.path.native()));
    mix(stamp, node.is_folder() ? 2 : node.unreadable ? 1 : 0);
    if (!node.children) return;
    for (const VaultTreeNode& child : *node.children) {
        if (budget == 0) break;
        --budget;
        mix_walk(stamp, child, budget);
    }
}

// What the item's facts are made from, as far as the tree tells: its own path, the entries the
// walk visits and its folder note. Any move, rename, delete or new file among them changes it.
std::uint64_t walk_stamp(const VaultTreeNode& item) {
    std::uint64_t stamp = 0;
    std::size_t budget = card_walk_limit;
    mix_walk(stamp, item, budget);
    if (item.is_folder()) {
        const VaultTreeNode* note = folder_note_of(item);
        mix(stamp, note ? std::hash<std::string_view>{}(note->path.native()) : 0);
    }
    return stamp;
}

}  // namespace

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
        Built built{build_card_facts_from(job.request, *job.fs, job.now), job.walk};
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
        in_flight_->second == finished->walk)
        in_flight_.reset();
    slot_ = std::move(finished);
}

const CardFacts* CardFactsCache::facts_for(const VaultTreeNode& item, std::shared_ptr<Fs> fs,
                                           const VaultIndex& index, double now) {
    take_finished();
    const std::uint64_t walk = walk_stamp(item);
    const bool same_item = slot_ && vault::same_components(slot_->facts.path, item.path);
    if (same_item && slot_->walk == walk && now - slot_->facts.made_at < card_facts_lifetime) return &slot_->facts;
    const bool running = in_flight_ && vault::same_components(in_flight_->first, item.path) && in_flight_->second == walk;
    if (!running && fs) {
        Job job{card_facts_request(item, index), std::move(fs), now, walk};
        {
            std::lock_guard lock(shared_->mutex);
            shared_->pending = std::move(job);
        }
        if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
        shared_->changed.notify_all();
        in_flight_ = {item.path, walk};
        ++builds_;
    }
    return same_item ? &slot_->facts : nullptr;
}

void CardFactsCache::wait_idle() {
    std::unique_lock lock(shared_->mutex);
    shared_->changed.wait(lock, [&] { return !shared_->pending && !shared_->busy; });
}

}  // namespace tavrik
