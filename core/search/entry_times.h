#pragma once
// The search entries' file times by path_key, kept in shards that copies share: a copy costs a
// pointer per shard, and a change copies only its own shard, and only while a copy holds it.
// One thread changes it; copies handed to other threads are only read there, and may be
// dropped there at any time.

#include <array>
#include <atomic>
#include <cstdint>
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
    EntryTimes() = default;
    EntryTimes(const EntryTimes& other);
    EntryTimes(EntryTimes&& other) noexcept;
    EntryTimes& operator=(const EntryTimes& other);
    EntryTimes& operator=(EntryTimes&& other) noexcept;
    ~EntryTimes();

    // The time kept for the key (itself none when the entry has no file time); null when the
    // key has no entry.
    const std::optional<EntryTime>* find(const std::string& key) const;
    void set(const std::string& key, std::optional<EntryTime> time);
    void erase(const std::string& key);
    std::size_t size() const;
    // Lets go of the shards another copy holds too, so that a change there copies nothing; the
    // shards only this one holds stay, to be freed wherever it is. Their keys are then missing
    // here: for a copy nothing reads any more.
    void let_go_shared();

private:
    // A shard and the number of EntryTimes holding it. A holder that lets go on another
    // thread releases its reads with the count, and the changing thread acquires them before
    // it changes a shard it finds it holds alone.
    struct Shard {
        std::atomic<std::size_t> holders{1};
        std::unordered_map<std::string, std::optional<EntryTime>> times;
    };
    static constexpr std::size_t kShards = 256;
    static void hold(Shard* shard);
    static void let_go(Shard* shard);
    void let_go_all();
    std::unordered_map<std::string, std::optional<EntryTime>>& own(const std::string& key);

    std::array<Shard*, kShards> shards_{};
};

}  // namespace tavrik
