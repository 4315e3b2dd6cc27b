#include "core/search/entry_times.h"

#include <functional>

namespace tavrik {
namespace {

std::size_t shard_of(const std::string& key, std::size_t shards) { return std::hash<std::string>{}(key) % shards; }

}  // namespace

const std::optional<EntryTime>* EntryTimes::find(const std::string& key) const {
    const std::shared_ptr<Shard>& shard = shards_[shard_of(key, kShards)];
    if (!shard) return nullptr;
    auto it = shard->find(key);
    return it == shard->end() ? nullptr : &it->second;
}

EntryTimes::Shard& EntryTimes::own(const std::string& key) {
    std::shared_ptr<Shard>& shard = shards_[shard_of(key, kShards)];
    if (!shard) {
        shard = std::make_shared<Shard>();
    } else if (shard.use_count() > 1) {
        // A copy still reads this shard: it keeps the old one.
        shard = std::make_shared<Shard>(*shard);
    }
    return *shard;
}

void EntryTimes::set(const std::string& key, std::optional<EntryTime> time) { own(key).insert_or_assign(key, time); }

void EntryTimes::erase(const std::string& key) {
    if (find(key)) own(key).erase(key);
}

std::size_t EntryTimes::size() const {
    std::size_t n = 0;
    for (const auto& shard : shards_) n += shard ? shard->size() : 0;
    return n;
}

}  // namespace tavrik
