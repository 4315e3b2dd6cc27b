#include "core/search/entry_times.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "core/search/search_chunks.h"

namespace tavrik {
namespace {

std::size_t shard_of(std::string_view key, std::size_t shards) { return std::hash<std::string_view>{}(key) % shards; }

}  // namespace

void EntryTimes::hold(Shard* shard) {
    if (shard) shard->holders.fetch_add(1, std::memory_order_relaxed);
}

void EntryTimes::let_go(Shard* shard) {
    if (shard && shard->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete shard;
}

void EntryTimes::let_go_all() {
    if (!shards_) return;
    for (Shard* shard : *shards_) let_go(shard);
    shards_.reset();
}

EntryTimes::EntryTimes(const EntryTimes& other) {
    if (!other.shards_) return;
    shards_ = std::make_unique<Table>(*other.shards_);
    for (Shard* shard : *shards_) hold(shard);
}

EntryTimes::EntryTimes(EntryTimes&& other) noexcept : shards_(std::move(other.shards_)) {}

EntryTimes& EntryTimes::operator=(const EntryTimes& other) {
    if (this == &other) return *this;
    std::unique_ptr<Table> copy = other.shards_ ? std::make_unique<Table>(*other.shards_) : nullptr;
    if (copy) {
        for (Shard* shard : *copy) hold(shard);
    }
    let_go_all();
    shards_ = std::move(copy);
    return *this;
}

EntryTimes& EntryTimes::operator=(EntryTimes&& other) noexcept {
    if (this == &other) return *this;
    let_go_all();
    shards_ = std::move(other.shards_);
    return *this;
}

EntryTimes::~EntryTimes() { let_go_all(); }

const std::optional<EntryTime>* EntryTimes::find(std::string_view key) const {
    if (!shards_) return nullptr;
    const Shard* shard = (*shards_)[shard_of(key, kShards)];
    if (!shard) return nullptr;
    auto it = shard->times.find(key);
    return it == shard->times.end() ? nullptr : &it->second;
}

EntryTimes::Times& EntryTimes::own(std::string_view key) {
    if (!shards_) shards_ = std::make_unique<Table>();
    return own_shard(shard_of(key, kShards));
}

EntryTimes::Times& EntryTimes::own_shard(std::size_t at) {
    Shard*& shard = (*shards_)[at];
    if (!shard) {
        shard = new Shard;
    } else if (shard->holders.load(std::memory_order_acquire) > 1) {
        // A copy still reads this shard: it keeps the old one.
        auto copy = std::make_unique<Shard>();
        copy->times = shard->times;
        let_go(shard);
        shard = copy.release();
    }
    return shard->times;
}

void EntryTimes::set(const SharedPath& key, std::optional<EntryTime> time) {
    Times& times = own(*key);
    if (auto it = times.find(std::string_view(*key)); it != times.end()) it->second = time;
    else times.emplace(key, time);
}

void EntryTimes::set(std::string_view key, std::optional<EntryTime> time) {
    Times& times = own(key);
    if (auto it = times.find(key); it != times.end()) it->second = time;
    else times.emplace(std::make_shared<const std::string>(key), time);
}

void EntryTimes::set_all(std::span<const KeyTime> items, std::size_t threads) {
    if (items.empty()) return;
    if (!shards_) shards_ = std::make_unique<Table>();
    const std::size_t parts = std::min(std::clamp<std::size_t>(threads, 1, 8), items.size());
    const std::size_t chunk = (items.size() + parts - 1) / parts;
    static_assert(kShards <= 65536);
    std::vector<std::uint16_t> shard_at(items.size());
    run_search_chunks(parts, parts, [&](std::size_t p) {
        const std::size_t end = std::min(items.size(), (p + 1) * chunk);
        for (std::size_t i = p * chunk; i < end; ++i)
            shard_at[i] = static_cast<std::uint16_t>(shard_of(**items[i].first, kShards));
    });
    // Each thread its own shards, every key of them in the given order.
    run_search_chunks(parts, parts, [&](std::size_t p) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (shard_at[i] % parts != p) continue;
            auto [it, added] = own_shard(shard_at[i]).try_emplace(*items[i].first, items[i].second);
            if (!added) it->second = items[i].second;
        }
    });
}

void EntryTimes::erase(std::string_view key) {
    if (!find(key)) return;
    Times& times = own(key);
    times.erase(times.find(key));
}

void EntryTimes::let_go_shared() {
    if (!shards_) return;
    for (Shard*& shard : *shards_) {
        if (!shard || shard->holders.load(std::memory_order_acquire) < 2) continue;
        let_go(shard);
        shard = nullptr;
    }
}

std::size_t EntryTimes::size() const {
    std::size_t n = 0;
    if (!shards_) return 0;
    for (const Shard* shard : *shards_) n += shard ? shard->times.size() : 0;
    return n;
}

}  // namespace tavrik
