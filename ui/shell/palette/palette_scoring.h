#pragma once
// Matching and ranking in the command palette: the fuzzy score shared by every mode, the
// note and command scorers, and the name and folder a note row shows.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

struct VaultIndex;

// Full Unicode lower-casing, one character at a time, appended to `out`; `drop_blanks` leaves
// white space out.
void append_lower_chars(std::u32string& out, std::string_view text, bool drop_blanks);

// The fuzzy score of lower-cased query characters (no white space) against lower-cased
// candidate characters; none when the query's characters do not all occur in order.
std::optional<int> fuzzy_score(std::u32string_view query, std::u32string_view candidate);

// Without spaces, tabs and line breaks at either end: the query as every mode reads it.
std::string_view trim_query(std::string_view query);

// Any text against a query; an empty query (after dropping white space) matches everything.
std::optional<int> palette_matches(std::string_view query, std::string_view candidate);

struct NoteLabel {
    std::string name;
    std::optional<std::string> folder;
};
// Name (the index's title, else the file name without its extension) and parent folder,
// relative to the vault folder when the note lies inside it.
NoteLabel note_label_parts(const std::filesystem::path& path,
                           const std::filesystem::path& vault_folder, const VaultIndex& index);
struct NoteRowTexts {
    std::string title;
    std::string subtitle;  // the folder, or empty
};
NoteRowTexts note_row_texts(const std::filesystem::path& path,
                            const std::filesystem::path& vault_folder, const VaultIndex& index);

// A note's lower-cased candidate text (folder "/" name, then a blank and the tree's name when
// that differs), made once while the notes stay the same; the name is [name_start, name_end).
struct PreparedNote {
    std::u32string candidate;
    std::size_t name_start = 0;
    std::size_t name_end = 0;
};

// What scoring notes needs from the query and the vault. Make one per query; its buffers are
// reused for every candidate.
struct NoteScoring {
    NoteScoring(std::string_view query, std::span<const std::filesystem::path> recent,
                std::filesystem::path vault_folder, const VaultIndex& index);

    bool query_empty = true;
    std::span<const std::filesystem::path> recent;
    std::filesystem::path vault_folder;
    const VaultIndex& index;
    std::u32string query_typed;  // lower-cased, blanks kept
    std::u32string query_chars;  // lower-cased, white space removed
    std::u32string query_name;   // lower-cased, blanks at either end dropped: as a name is typed
    PreparedNote prepared_buffer;
};

// A note of the vault tree: its disk path's text (a std::filesystem::path would hold its
// components too, for every note of the vault) and the tree's name for it.
struct PaletteNote {
    std::string path;
    std::string tree_name;
};
std::optional<int> palette_score(NoteScoring& scoring, const PaletteNote& note);
// The same with the note's candidate text prepared beforehand (see prepare_note).
std::optional<int> palette_score(NoteScoring& scoring, const PaletteNote& note,
                                 const PreparedNote& prepared);
void prepare_note(PreparedNote& out, const PaletteNote& note, const std::filesystem::path& vault_folder,
                  const VaultIndex& index);

// How a note's name meets the query, which orders notes of equal score: the name is the query
// (ignoring case), starts with it, or neither.
enum class NameMatch : std::uint8_t { none, prefix, exact };
NameMatch name_match(const NoteScoring& scoring, const PreparedNote& prepared);

// A scored note of the palette's list: score first, then the name's match, then the tree's order.
struct RankedNote {
    int score = 0;
    NameMatch name = NameMatch::none;
    std::size_t note = 0;  // in the tree's order
};
bool note_ranked_before(const RankedNote& a, const RankedNote& b);

// A command as the palette lists it.
struct PaletteCommandEntry {
    std::string id;
    std::string section;
    std::string label;
    std::optional<std::string> chord;  // its chord text, when it has one
    std::string words;                 // more words it is found by, blank-separated; not shown
};

struct CommandScoring {
    CommandScoring(std::string_view query, std::span<const std::string> recent_ids);

    bool query_empty = true;
    std::string query_lower;  // trimmed, blanks kept
    std::span<const std::string> recent_ids;
    std::u32string query_chars;
    std::u32string candidate_buffer;
};
struct CommandScore {
    std::string text;  // "section: label", lower-cased
    int score = 0;
};
std::optional<CommandScore> command_score(CommandScoring& scoring,
                                          const PaletteCommandEntry& entry);

}  // namespace tavrik
