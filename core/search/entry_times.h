#pragma once
// The search entries' file times by path_key, kept in shards that copies share: a copy costs a
// pointer per shard, and a change copies only its own shard, and only while a copy holds it.
// The shards are many and small, so that a save made while a search's read holds a copy (a
// second or more in a large vault) copies a few hundred times rather than thousands.
// The keys are the index's own shared key texts, so neither a note nor a shard's copy holds
// another copy of its path. One thread changes it; copies handed to other threads are only read
// there, and may be dropped there at any time.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/vault/path_compare.h"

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
    const std::optional<EntryTime>* find(std::string_view key) const;
    // A key not kept yet is kept as this text itself.
    void set(const SharedPath& key, std::optional<EntryTime> time);
    void set(std::string_view key, std::optional<EntryTime> time);
    // set() of each key in turn (the last time of a key given twice stays), on up to `threads`
    // threads, each filling shards of its own: a million notes' times took most of a second on
    // one thread.
    using KeyTime = std::pair<const SharedPath*, std::optional<EntryTime>>;
    void set_all(std::span<const KeyTime> items, std::size_t threads);
    void erase(std::string_view key);
    std::size_t size() const;
    // Lets go of the shards another copy holds too, so that a change there copies nothing; the
    // shards only this one holds stay, to be freed wherever it is. Their keys are then missing
    // here: for a copy nothing reads any more.
    void let_go_shared();

private:
    // Keys compared and hashed as their texts, byte for byte.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
        std::size_t operator()(const SharedPath& key) const { return (*this)(std::string_view(*key)); }
    };
    struct KeyEqual {
        using is_transparent = void;
        template <typename A, typename B>
        bool operator()(const A& a, const B& b) const {
            return path_text(a) == path_text(b);
        }
    };
    using Times = std::unordered_map<SharedPath, std::optional<EntryTime>, KeyHash, KeyEqual>;
    // A shard and the number of EntryTimes holding it. A holder that lets go on another
    // thread releases its reads with the count, and the changing thread acquires them before
    // it changes a shard it finds it holds alone.
    struct Shard {
        std::atomic<std::size_t> holders{1};
        Times times;
    };
    // About 250 times each at a million notes: a copy of one takes some 0.05 ms.
    static constexpr std::size_t kShards = 4096;
    using Table = std::array<Shard*, kShards>;
    static void hold(Shard* shard);
    static void let_go(Shard* shard);
    void let_go_all();
    Times& own(std::string_view key);
    Times& own_shard(std::size_t at);

    // None until a time is kept: a moved-from or empty one holds no table.
    std::unique_ptr<Table> shards_;
};

}  // namespace tavrik
