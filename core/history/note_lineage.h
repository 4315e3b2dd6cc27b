#pragma once
// Moves logs and note lineage. A rename, move or trashing is one line appended to this
// device's moves log; a note's earlier paths, each with the time window in which the note
// lived there, are found by following those lines back from its current path.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/history/history_store.h"

namespace tavrik {

struct MoveRecord {
    std::string old;
    std::uint64_t time = 0;
    std::string new_path;

    friend bool operator==(const MoveRecord&, const MoveRecord&) = default;
};

struct LineageItem {
    std::string path;
    std::uint64_t from = 0;  // exclusive
    std::uint64_t to = 0;    // inclusive

    friend bool operator==(const LineageItem&, const LineageItem&) = default;
};

// Lineage items gathered before expansion stops.
inline constexpr std::size_t kMaxLineageItems = 64;

// "time\told\tnew"; none for a line without a numeric time or without its second TAB.
std::optional<MoveRecord> parse_move_line(std::string_view line);
std::string format_move_line(const MoveRecord& record);

// The path as text with every backslash turned into "/".
std::string slash_path(std::string_view path);

// Converts the old path's single-file history first, then records the move.
Result<void> record_rename(const HistoryStore& store, std::string_view old_path,
                           std::string_view new_path, std::uint64_t time);

// The note's own path first, then every earlier path with its window.
std::vector<LineageItem> note_lineage(const HistoryStore& store, std::string_view note);

}  // namespace tavrik
