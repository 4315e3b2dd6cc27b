#pragma once
// The palette's modes and the result rows of each: notes, tags, commands, text hits and the
// items of an open picker.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/shell/palette/palette_scoring.h"
#include "core/search/scan_hits.h"
#include "ui/shell/palette/palette_state.h"

namespace tavrik {

class SearchIndex;

// How many text hits the palette shows.
inline constexpr std::size_t palette_text_hit_limit = 6;

// What the frame loop hands the palette each frame.
struct PaletteSources {
    std::span<const std::filesystem::path> recent_notes;  // most recent first
    std::span<const PaletteNote> notes;                   // the vault tree's notes, in tree order
    const VaultIndex& index;
    std::filesystem::path vault_folder;
    std::span<const PaletteCommandEntry>
        commands;                                  // collected only while the query starts with ">"
    std::span<const std::string> recent_commands;  // most recent first
    SearchIndex* search = nullptr;
    bool search_reading = false;  // the search entries are still being read
    std::uint64_t notes_stamp = 0;
    std::uint64_t recent_stamp = 0;
    // `notes` is not the tree's list as it stands (a large vault's is still being made): a name
    // not among them may yet be a note's.
    bool notes_listing = false;
    std::string_view search_failure;  // why the search entries couldn't be read, when they couldn't
    // Hits of `first_hits_query` found in the entries just read, before the index holds them:
    // shown while the entries are taken in, and while the index's answer has fewer hits.
    const ScanHits* first_hits = nullptr;
    std::string_view first_hits_query;
    // The whole answer to `whole_answer_query`, found by the corpus's worker in what the index
    // holds: shown as the query's answer, without checking the index again.
    const ScanHits* whole_answer = nullptr;
    std::string_view whole_answer_query;
};

// A note as the palette shows it: its path, title and folder, its colour property read as a
// colour word or hex (none when neither reads it) and its tags.
palette_row::Note palette_note_entry(const PaletteNote& note, const PaletteSources& sources);

PaletteMode palette_mode_of(std::string_view query);
// The query without the mode's prefix, trimmed.
std::string_view palette_rest(std::string_view query, PaletteMode mode);
// The query a click on another mode's button leaves.
std::string palette_query_for_mode(std::string_view query, PaletteMode target);

// This frame's rows. Notes and Tags rows come from the state's cache while the query and both
// stamps are unchanged; text hits are searched again only when the rest changed. A query over
// many notes is scored a slice per frame: until it is complete the rows are the best so far and
// the cache's `scoring` is set, as it is while the first hits are shown.
const std::vector<PaletteItem>& palette_results(PaletteState& state, const PaletteSources& sources);

// Picker items that match the query: title matches first, then those matching by subtitle and
// title, each group by score; every item in order for an empty query.
std::vector<PaletteItem> picker_results(const PalettePicker& picker, std::string_view query);

}  // namespace tavrik
