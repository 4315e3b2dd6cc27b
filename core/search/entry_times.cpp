#include "core/search/entry_times.h"

#include <functional>
#include <memory>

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
    Shard*& shard = (*shards_)[shard_of(key, kShards)];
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
