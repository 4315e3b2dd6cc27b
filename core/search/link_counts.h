#pragma once
// How many notes link to each note name, counted a part of the notes at a time on several
// threads: the names are made a part of the notes on each thread, then each thread counts the
// names of one share of the name hashes, so no two threads count the same name and the shares
// join without adding anything up; then the shares are joined a part at a time too. The same
// counts as inbound_link_counts.

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavrik {

struct VaultIndex;
struct SearchEntry;

struct LinkTally {
    // The shares joined, once counted; the caller may give it room for every name beforehand.
    std::unordered_map<std::string, std::uint32_t> counts;
    std::vector<std::unordered_map<std::string, std::uint32_t>> shares;  // by name hash
    std::size_t buckets = 0;  // the entries' bucket count the count runs over
    std::size_t next_bucket = 0;
    bool counted = false;
};

inline constexpr std::size_t kLinkTallyShares = 4;

// Counts up to about `budget` more notes, on up to `threads` threads (at most as many as there
// are shares) and on this one alone for one, or joins up to `budget` more
// names of the shares; true once `counts` holds them all. A rehash of the entries between
// the calls starts the count again; a note changed between them counts as it is when reached.
bool continue_link_tally(const VaultIndex& index, LinkTally& tally, std::size_t budget, std::size_t threads);

// A counted tally's shares joined into its counts all at once: continue_link_tally's last part,
// for a thread of its own, as it reads nothing of the notes' index.
void join_link_tally(LinkTally& tally);

// The names a note's text links to, each once, as linked_note_name makes them: the names its
// index entry counts for in inbound_link_counts.
void text_link_names(std::string_view text, std::vector<std::string>& out);

// The same counts made from the notes' texts while they are read, on the reading threads, so
// that a search whose corpus is every note needs nothing of the notes' index (the UI thread's):
// add() may run on several threads at once, each part's names going into the share of their
// hash under that share's lock; take() joins the shares once every part was added.
class TextLinkTally {
public:
    explicit TextLinkTally(std::size_t notes = 0);
    TextLinkTally(const TextLinkTally&) = delete;
    TextLinkTally& operator=(const TextLinkTally&) = delete;
    void add(std::span<const std::pair<std::string, SearchEntry>> part);
    std::unordered_map<std::string, std::uint32_t> take();

private:
    struct Share {
        std::mutex lock;
        std::unordered_map<std::string, std::uint32_t> counts;
    };
    std::array<Share, kLinkTallyShares> shares_;
};

}  // namespace tavrik
