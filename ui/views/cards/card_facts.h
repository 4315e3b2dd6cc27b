#pragma once
// What a sidebar hover card knows about its item: size and times, a note's dates and word
// count, a picture's pixel size read from its header, and for a folder a summary of what it
// holds with its folder note's description: every entry counted, the first 2000 walked for
// their times and tags.
//
// The walk and the reads touch the file system, so the cards build facts on a worker
// (CardFactsCache).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/vault/index_queries.h"
#include "core/vault/vault_tree.h"

namespace tavrik {

class Fs;
struct VaultIndex;

inline constexpr std::size_t card_walk_limit = 2000;
inline constexpr std::size_t card_recent_limit = 3;
inline constexpr std::size_t card_tag_limit = 6;

struct RecentNote {
    std::filesystem::path path;  // disk path
    std::int64_t modified = 0;   // Unix seconds
    friend bool operator==(const RecentNote&, const RecentNote&) = default;
};

struct FolderSummary {
    std::uint64_t notes = 0;
    std::uint64_t folders = 0;
    std::uint64_t files = 0;
    std::vector<RecentNote> recent;  // most recent first
    std::vector<TagCount> tags;      // name as first met, most used first
};

struct CardFacts {
    std::filesystem::path path;  // the disk path the facts were made for
    double made_at = 0.0;        // the toolkit's input time
    bool read = true;
    std::uint64_t size = 0;
    std::optional<std::int64_t> modified;
    std::optional<NoteDates> note;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> dimensions;
    std::optional<FolderSummary> folder;
    std::optional<std::string> description;
};

// The tags of the notes a walk will meet, by disk path: read from the index on the UI thread,
// so the worker never touches the index.
using CardTagTable = std::unordered_map<std::string, std::vector<std::string>>;

// The item with at most card_walk_limit entries below it, and the tags of its notes.
struct CardFactsRequest {
    VaultTreeNode item;
    // A folder's notes, folders and other files, all of them counted from the whole tree.
    std::uint64_t notes = 0;
    std::uint64_t folders = 0;
    std::uint64_t files = 0;
    CardTagTable tags;
    // The folder's folder note, looked for among all its children.
    std::optional<std::filesystem::path> folder_note;
};

CardFactsRequest card_facts_request(const VaultTreeNode& item, const VaultIndex& index);
CardFacts build_card_facts_from(const CardFactsRequest& request, Fs& fs, double now);

// The recursive walk; tag_table is keyed by lower-cased tag, holding the first form met.
void summarize_folder(const std::vector<VaultTreeNode>& children, Fs& fs, const CardTagTable& tags,
                      FolderSummary& summary, std::unordered_map<std::string, TagCount>& tag_table,
                      std::size_t& visited);

// Width and height from a picture's first bytes (PNG, JPEG, GIF, BMP); none otherwise.
std::optional<std::pair<std::uint32_t, std::uint32_t>> picture_dimensions(std::string_view header);

}  // namespace tavrik
