#pragma once
// The hover card's one facts slot, filled by a worker thread: the folder walk and the file
// reads never run on the UI thread. The card shows its header until the facts arrive; facts
// are kept 10 seconds for the same item, then rebuilt (the old ones stay shown meanwhile).
// They are rebuilt at once when the vault tree changes (its change count moves on: a move,
// rename, delete or new file anywhere, so below the item too).

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "ui/views/cards/card_facts.h"

namespace tavrik {

inline constexpr double card_facts_lifetime = 10.0;

class CardFactsCache {
public:
    // `wake` is called on the worker when facts are ready (a repaint request).
    explicit CardFactsCache(std::function<void()> wake = {});
    // Waits for the build in progress, if any.
    ~CardFactsCache();
    CardFactsCache(const CardFactsCache&) = delete;
    CardFactsCache& operator=(const CardFactsCache&) = delete;

    // UI thread: the facts to show for the item now, or null while its first build runs.
    // `tree_changes` is the change count of the tree the item is in (VaultTree::changes).
    const CardFacts* facts_for(const VaultTreeNode& item, std::uint64_t tree_changes, std::shared_ptr<Fs> fs,
                               const VaultIndex& index, double now);
    // Blocks until no build waits or runs (tests and benchmarks).
    void wait_idle();
    std::size_t builds_started() const { return builds_; }

private:
    struct Job {
        CardFactsRequest request;
        std::shared_ptr<Fs> fs;
        double now = 0.0;
        std::uint64_t tree_changes = 0;
    };
    // Facts and the change count of the tree they were made from.
    struct Built {
        CardFacts facts;
        std::uint64_t tree_changes = 0;
    };
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        std::optional<Job> pending;
        std::optional<Built> finished;
        bool busy = false;
        bool stop = false;
    };
    void run();
    void take_finished();

    std::function<void()> wake_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::thread worker_;
    std::optional<Built> slot_;
    std::optional<std::pair<std::filesystem::path, std::uint64_t>> in_flight_;
    std::size_t builds_ = 0;
};

}  // namespace tavrik
