#pragma once
// Questions about the whole vault answered from the note index, without reading note files:
// notes by tag, the tag list, backlinks, attachments nothing links to, the link graph, linked
// names, notes by property; and the few small operations around the index (a note's dates and
// word count, link name parts, text edits, whether a path names a file).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/vault/link_lookup.h"
#include "core/vault/vault_index.h"
#include "core/vault/vault_tree.h"
#include "fs/fs.h"

namespace tavrik {

struct TagCount {
    std::string name;
    std::size_t notes = 0;

    friend bool operator==(const TagCount&, const TagCount&) = default;
};

struct NoteDates {
    std::optional<std::int64_t> modified;  // seconds since 1970
    std::optional<std::int64_t> created;
    std::optional<std::size_t> words;
    std::optional<std::string> created_property;
    std::optional<std::string> updated_property;
    std::uint64_t size = 0;

    friend bool operator==(const NoteDates&, const NoteDates&) = default;
};

struct TextEdit {
    std::size_t start = 0;
    std::size_t end = 0;
    std::string replacement;
};

// Notes carrying the tag or a tag nested under it; path order, each once.
std::vector<std::filesystem::path> notes_with_tag(const VaultIndex& index, std::string_view tag);
// Every tag with its note count, by tag key.
std::vector<TagCount> sorted_tags(const VaultIndex& index);
// Notes with a link that resolves to target; never target itself. Path order.
std::vector<std::filesystem::path> backlinks(const VaultIndex& index, const LinkLookup& lookup,
                                             const std::filesystem::path& target);
// Notes with a link whose percent-decoded, lower-cased target contains needle (a file's link
// key): the coarse first pass before the links are read one by one. Path order.
std::vector<std::filesystem::path> link_candidates(const VaultIndex& index, std::string_view needle);
std::vector<std::filesystem::path> notes_with_waypoint(const VaultIndex& index);
// Attachments whose link key no note link and no extra text (board texts) mentions; tree order.
std::vector<std::filesystem::path> unlinked_attachments(const VaultIndex& index,
                                                       const std::vector<VaultTreeNode>& tree,
                                                       std::span<const std::string> extra_texts);
// The lower-cased note name a link points at: the name part, percent-decoded, after the last
// folder, a final ".md" removed.
std::string linked_note_name(std::string_view link);
// The same into `out`, without a copy of its own for a plain ASCII name; `room` holds the
// percent-decoded link when it needs one (kept for the next).
void linked_note_name_into(std::string_view link, std::string& out, std::string& room);
// The name before it is lower-cased: in the link, or in `room` when it was percent-decoded.
std::string_view linked_note_name_part(std::string_view link, std::string& room);
// Notes whose first property named key (ASCII case folded) holds the value, or exists at all.
std::vector<std::filesystem::path> notes_with_property(const VaultIndex& index, std::string_view key,
                                                       std::optional<std::string_view> value);

std::optional<NoteDates> note_dates(Fs& fs, std::string_view vault_path);
std::optional<std::string> first_property_value(std::string_view text, std::span<const std::string_view> keys);
// Before the first "|" or "#", trimmed.
std::string_view link_name_part(std::string_view target);
// The edits are ascending, do not overlap and lie on character boundaries.
std::string apply_text_edits(std::string_view text, std::span<const TextEdit> edits);
// The edits in order with start and end both moved back by `offset` (the start of the span the
// edits are then applied to); the caller's offset lies at or before every edit.
std::vector<TextEdit> shift_edits(std::vector<TextEdit> edits, std::size_t offset);
// Only vault paths are looked at: a path outside the vault is not probed and gives false.
bool is_file(Fs& fs, const std::filesystem::path& path);

}  // namespace tavrik
