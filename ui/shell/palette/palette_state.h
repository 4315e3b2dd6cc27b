#pragma once
// The open palette's state, its result rows, what a chosen row carries and what the overlay
// hands back each frame.

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "ui/kit/paint/color32.h"
#include "ui/kit/paint/icon.h"
#include "ui/shell/palette/palette_scoring.h"

namespace tavrik {

struct SearchRun;

enum class PaletteMode : std::uint8_t { Notes = 0, Text = 1, Tags = 2, Commands = 3 };

inline constexpr std::size_t palette_window_rows = 10;

// Four colours a theme picker row shows as a small swatch.
struct ColourPreview {
    Color32 fill;
    Color32 strip;
    Color32 dot;
    Color32 lines;
    friend bool operator==(const ColourPreview&, const ColourPreview&) = default;
};

struct PickerItem {
    std::string key;
    std::string title;
    std::string subtitle;
    std::optional<ColourPreview> preview;
    bool in_use = false;
    friend bool operator==(const PickerItem&, const PickerItem&) = default;
};

// A list another part of the application offers in the palette.
struct PalettePicker {
    std::string id;
    std::string heading;
    std::string placeholder;
    Icon icon;
    std::vector<PickerItem> items;
};

namespace palette_row {
struct Note {
    std::filesystem::path path;
    std::string title;
    std::string subtitle;
    std::optional<Color32> colour;
    std::vector<std::string> tags;
    friend bool operator==(const Note&, const Note&) = default;
};
struct Create {
    std::string name;
    friend bool operator==(const Create&, const Create&) = default;
};
struct Command {
    std::string id;
    std::string label;
    std::string section;
    std::optional<std::string> chord;
    friend bool operator==(const Command&, const Command&) = default;
};
struct HitLine {
    std::uint32_t line = 0;  // 0 for the note's first line
    std::string text;
    std::vector<std::pair<std::size_t, std::size_t>> ranges;  // byte ranges [start, end) in text
    friend bool operator==(const HitLine&, const HitLine&) = default;
};
struct TextHit {
    std::filesystem::path path;
    std::string title;
    std::string subtitle;
    std::optional<Color32> colour;
    std::optional<HitLine> line;
    std::uint64_t matches = 0;
    friend bool operator==(const TextHit&, const TextHit&) = default;
};
struct Picker {
    std::string key;
    std::string title;
    std::string subtitle;
    std::optional<ColourPreview> preview;
    bool in_use = false;
    friend bool operator==(const Picker&, const Picker&) = default;
};
}  // namespace palette_row

using PaletteItem = std::variant<palette_row::Note, palette_row::Create, palette_row::Command,
                                 palette_row::TextHit, palette_row::Picker>;

// 28 points; 44 for a text hit.
float palette_row_height(const PaletteItem& item);

namespace palette_choice {
struct OpenNote {
    std::filesystem::path path;
    friend bool operator==(const OpenNote&, const OpenNote&) = default;
};
struct OpenNoteAt {
    std::filesystem::path path;
    std::uint32_t line = 0;
    friend bool operator==(const OpenNoteAt&, const OpenNoteAt&) = default;
};
struct CreateNote {
    std::string name;
    friend bool operator==(const CreateNote&, const CreateNote&) = default;
};
struct RunCommand {
    std::string id;
    friend bool operator==(const RunCommand&, const RunCommand&) = default;
};
struct Picked {
    std::string picker_id;
    std::string key;
    friend bool operator==(const Picked&, const Picked&) = default;
};
}  // namespace palette_choice

using PaletteChoice =
    std::variant<palette_choice::OpenNote, palette_choice::OpenNoteAt, palette_choice::CreateNote,
                 palette_choice::RunCommand, palette_choice::Picked>;

PaletteChoice build_palette_choice(std::string_view picker_id, const PaletteItem& item);

namespace palette_outcome {
struct Preview {
    std::string picker_id;
    std::string key;
    friend bool operator==(const Preview&, const Preview&) = default;
};
struct Close {
    friend bool operator==(const Close&, const Close&) = default;
};
}  // namespace palette_outcome

// Nothing, a chosen row, a preview of a picker item, or close.
using PaletteResult =
    std::variant<std::monostate, PaletteChoice, palette_outcome::Preview, palette_outcome::Close>;

// Rows built for a query under the given stamps.
struct PaletteQueryRows {
    std::string query;
    std::uint64_t notes_stamp = 0;
    std::uint64_t recent_stamp = 0;
    std::vector<PaletteItem> rows;
};

// The notes a run scores, in order: those listed (a list an earlier query's matches may share),
// or every note of the vault unlisted (a list of a million notes was 8 MB written in the frame of
// the first key).
struct PaletteCandidates {
    std::shared_ptr<const std::vector<std::size_t>> listed;
    std::optional<std::size_t> every;  // notes [0, *every) when set

    std::size_t size() const { return every ? *every : listed ? listed->size() : 0; }
    std::size_t operator[](std::size_t k) const { return every ? k : (*listed)[k]; }
};

// A query's notes scored a slice per frame, so a frame's cost does not grow with the vault: the
// best rows so far show until every candidate is scored.
struct PaletteScoringRun {
    bool active = false;
    std::string query;
    std::uint64_t notes_stamp = 0;
    std::uint64_t recent_stamp = 0;
    std::string scoring_query;        // the text the candidates are scored against
    std::u32string chars;             // its characters, lower-cased, white space removed
    bool remember = false;            // its matches go into the prepared cache once complete
    bool offers_create = false;       // a Notes query: a "create" row follows the notes
    PaletteCandidates candidates;
    std::size_t next = 0;             // candidates before this one are scored
    std::vector<RankedNote> best;     // best first, at most ten
    std::vector<std::size_t> matched;  // every scored candidate that matched, in order
};

struct PaletteResultCache {
    bool valid = false;
    // Rows shown are of a run not finished yet; another frame goes on scoring.
    bool scoring = false;
    PaletteScoringRun run;
    std::string query;
    std::uint64_t notes_stamp = 0;
    std::uint64_t recent_stamp = 0;
    std::vector<PaletteItem> rows;
    // The Notes and Tags rows of the last few other queries, so going back to one (a
    // backspace) shows its rows again without scoring.
    std::vector<PaletteQueryRows> earlier;
};

// The hits of the text search's query `rest`; a query searched over several frames runs in
// `run` (for `run_rest`) meanwhile, its best hits so far shown.
struct TextSearchCache {
    bool valid = false;
    std::string rest;
    std::vector<PaletteItem> hits;
    std::shared_ptr<SearchRun> run;
    std::string run_rest;
};

// The notes a query's characters matched. A note that misses those characters misses every
// query holding them in the same order, so such a query scores only these notes.
struct QueryNoteMatches {
    std::u32string chars;            // lower-cased, white space removed
    std::shared_ptr<const std::vector<std::size_t>> notes;  // indices into the notes, ascending
};

// The candidate texts of 1,024 notes running, each made when its note is first scored.
struct PreparedNotesBlock {
    static constexpr std::size_t size = 1024;
    std::array<PreparedNote, size> notes;
    std::bitset<size> made;
};

// The notes' candidate texts, made again when the notes' change stamp moves, and the matches of
// the last few queries over them. A block of texts is allocated when one of its notes is first
// scored: a palette opened on a million notes neither builds nor frees a million empty texts.
struct PreparedNotesCache {
    bool valid = false;
    std::uint64_t notes_stamp = 0;
    std::size_t count = 0;  // the notes the blocks cover
    std::vector<std::unique_ptr<PreparedNotesBlock>> blocks;
    std::vector<QueryNoteMatches> matches;  // the latest last

    PreparedNotesCache() = default;
    PreparedNotesCache(PreparedNotesCache&&) = default;
    PreparedNotesCache& operator=(PreparedNotesCache&&) = default;
    // Many blocks (a text for each of many notes) are freed on a thread of their own, so that
    // closing the palette on a large vault takes no long frame.
    ~PreparedNotesCache();
};

// The blocks taken out of the cache and freed as its destructor frees them.
void let_go_of_blocks(std::vector<std::unique_ptr<PreparedNotesBlock>>& blocks);

struct PaletteState {
    std::optional<double> opened_at;  // set on the first frame
    std::string query;
    TextSearchCache text_search;
    std::optional<PalettePicker> picker;
    std::optional<std::string> previewed_key;
    PaletteResultCache results;
    PreparedNotesCache prepared;
    std::size_t selected = 0;
    std::size_t first_visible = 0;
    bool caret_placed = false;
    bool keyboard_moved = false;
    // Return was pressed while the rows were still coming (notes being listed or scored): the
    // row it picks is picked once they are all in, unless the query or the selection moves.
    bool enter_waiting = false;
};

// The first visible row that keeps the selected row inside the ten-row window.
std::size_t palette_window_first(std::size_t first, std::size_t selected, std::size_t rows);

}  // namespace tavrik
