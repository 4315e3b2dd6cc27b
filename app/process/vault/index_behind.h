#pragma once
// The index file's entries of a large vault, which the start-up reader decodes after handing
// the tree and the file's other parts over: the first frame shows the tree without them, a
// later frame takes them in, and only then is the vault scanned for what changed since.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "core/vault/vault_index.h"

namespace tavrik {

struct App;
class RepaintWaker;

// From this size of the entries' body (about 350,000 notes) they are decoded after the rest.
inline constexpr std::uint64_t kEntriesBehindBytes = std::uint64_t{64} << 20;

struct IndexBehind {
    std::mutex lock;
    std::optional<VaultIndex> index;      // under lock: the entries, once decoded
    bool done = false;                    // under lock: decoded, or given up with none
    std::shared_ptr<RepaintWaker> waker;  // under lock: woken once done
    std::condition_variable landed;       // told once done
};

// The reader's end: hands the entries over (none when it gave up) and wakes the window.
void finish_index_behind(IndexBehind& behind, std::optional<VaultIndex> index);
// The window's end: wakes it once the entries land (at once when they have).
void wake_on_index_behind(IndexBehind& behind, std::shared_ptr<RepaintWaker> waker);

// Makes `index` the landed one with the entries stored into `index` meanwhile (newer than the
// file's) put in place of the file's; its generation passes both.
void take_in_index_behind(VaultIndex& index, VaultIndex landed);

// Once the entries landed: takes them in, with the tag names, and starts the scan for what
// changed since the file was written. Nothing until then.
void take_index_behind(App& app, double now);
// Before work that must see every note's links (a rename's link rewrites, the unused
// attachments): waits up to kIndexBehindWait for the entries, then takes them in.
inline constexpr std::chrono::milliseconds kIndexBehindWait{10'000};
void wait_for_index_behind(App& app, double now);
// Quitting: waits up to `wait` for the entries and takes them in without a scan, so that the
// last save holds them with what was stored meanwhile; after the wait the file stays as it is.
void settle_index_behind(App& app, std::chrono::milliseconds wait);

}  // namespace tavrik
