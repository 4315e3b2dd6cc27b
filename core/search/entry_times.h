#pragma once
// The search entries' file times by path_key, kept in shards that copies share: a copy costs a
// pointer per shard, and a change copies only its own shard, and only while a copy holds it.
// One thread changes it; copies handed to other threads are only read there.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace tavrik {

struct EntryTime {
    std::uint64_t modified = 0;  // nanoseconds since 1970
    std::uint64_t size = 0;

    friend bool operator==(const EntryTime&, const EntryTime&) = default;
};

class EntryTimes {
public:
    // The time kept for the key (itself none when the entry has no file time); null when the
    // key has no entry.
    const std::optional<EntryTime>* find(const std::string& key) const;
    void set(const std::string& key, std::optional<EntryTime> time);
    void erase(const std::string& key);
    std::size_t size() const;

private:
    using Shard = std::unordered_map<std::string, std::optional<EntryTime>>;
    static constexpr std::size_t kShards = 256;
    Shard& own(const std::string& key);

    std::array<std::shared_ptr<Shard>, kShards> shards_;
};

}  // namespace tavrik
