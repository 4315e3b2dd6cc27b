#pragma once
// The link menu's list: the vault's notes ranked by the text typed after "[[", the text that
// goes between the brackets, and the row that links to a new note.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/color.h"
#include "shared/units.h"

namespace tavrik {

struct VaultTreeNode;
struct VaultIndex;

struct LinkCandidate {
    std::filesystem::path path;
    std::string title;
    std::string folder;     // relative folder with "/" separators; empty at the root
    std::string link_text;  // the name, or the relative path when the name is shared
    std::optional<Color> color;
    std::uint8_t rank = 0;
};

enum class LinkMenuPhase : std::uint8_t { Open = 0, OpenScrollToSelected = 1, Closed = 2 };

struct LinkMenuState {
    CharIdx after_brackets;  // just after the "[["
    std::size_t selected = 0;
    LinkMenuPhase phase = LinkMenuPhase::Closed;
};

inline constexpr std::size_t link_menu_max_rows = 50;

// A note colour name as a colour: named colours first when the caller knows them, then hex.
using ColorFromName = std::function<std::optional<Color>(std::string_view)>;

// At most 50 rows, by rank, then shorter title, then title bytes, then the note nearer the
// root. An embed ("![[") offers the vault's pictures, PDFs, boards and drawings too, each by its
// whole file name.
std::vector<LinkCandidate> rank_link_candidates(std::string_view typed,
                                           const std::vector<VaultTreeNode>& tree,
                                           const VaultIndex& index,
                                           const std::filesystem::path& vault_root,
                                           const ColorFromName& color_from_name = {}, bool embed = false);

struct LinkRankContext {
    std::string query;  // trimmed, lower-cased
    const VaultIndex* index = nullptr;
    std::filesystem::path vault_root;
    // How many notes carry each lower-cased name.
    std::function<std::size_t(const std::string&)> name_count;
    ColorFromName color_from_name;
};
std::optional<LinkCandidate> rank_link_candidate(const LinkRankContext& context,
                                                 const VaultTreeNode& note);

// Every non-white-space character of the needle occurs in the haystack, in order.
bool chars_in_order(std::string_view haystack, std::string_view needle);

// The new-note row's name: the trimmed typed text when no row's title or link text equals it
// (ASCII letters without case).
std::optional<std::string> new_note_option(std::string_view typed,
                                         const std::vector<LinkCandidate>& rows);
// "Link to a new note “{}”".
std::string new_note_row_label(std::string_view name);

// The path relative to the vault root, "/" separators, without its file's extension.
std::string link_path_text(const std::filesystem::path& note, const std::filesystem::path& vault_root);

// The text of a wiki link to the note: its file stem, or its relative path when another note
// of the vault has the same name (compared lower-cased).
std::string link_target_text(const std::filesystem::path& note,
                             const std::vector<VaultTreeNode>& tree,
                             const std::filesystem::path& vault_root);

// The file name cut before its last "."; ".name" and ".." stay whole.
std::string link_file_stem(std::string_view file_name);

}  // namespace tavrik
