#pragma once
// The links panel's outgoing rows: for each link of the open note, what it points at, the label
// the row shows, the target note's colour and whether it is about a file that is not a note.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/markdown/links.h"
#include "ui/kit/paint/color32.h"

namespace tavrik {

struct App;
struct LinkLookup;
struct VaultIndex;

struct OutgoingLinkRow {
    std::string label;
    NoteLink link;
    std::optional<std::filesystem::path> target;  // none when it points at nothing in the vault
    std::optional<Color32> color;
    bool is_file = false;
    friend bool operator==(const OutgoingLinkRow&, const OutgoingLinkRow&) = default;
};

// One row per link, in the links' order (the caller hands each distinct target once). A note
// target shows its title, else its file name up to the last dot, with its colour property read
// as a colour word or hex colour; another file shows its file name and is a file row; nothing
// found shows the target with its %XX escapes decoded, a file row when the link is an embed or
// not a wiki link.
std::vector<OutgoingLinkRow> outgoing_link_rows(const LinkLookup& lookup, const VaultIndex& index,
                                                const std::filesystem::path& note, const std::vector<NoteLink>& links);
std::vector<OutgoingLinkRow> outgoing_link_rows(const App& app, const std::filesystem::path& note,
                                                const std::vector<NoteLink>& links);

}  // namespace tavrik
