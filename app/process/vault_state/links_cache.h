#pragma once
// What the links panel shows for the note in front, cached on the application record: the notes
// that link to it, the notes that name it without a link, and its own links.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/markdown/links.h"
#include "core/text/rope.h"
#include "ui/kit/paint/color32.h"
#include "ui/shell/panels/links_panel.h"

namespace tavrik {

struct BacklinkRow {
    std::filesystem::path path;
    std::string relative;  // from the vault root, "/" separated
    std::string name;
    std::optional<Color32> color;
    std::vector<NoteLink> links;  // the links that name the note in front
    std::vector<MentionLine> lines;  // each link's line, cut as the panel shows it
};

struct MentionRow {
    std::filesystem::path path;
    std::string name;
    std::string relative;
    std::optional<Color32> color;
    std::vector<ByteRange> ranges;  // non-overlapping, in text order
    std::size_t count = 0;
    std::vector<MentionLine> lines;  // each range's line, cut as the panel shows it
};

struct OutgoingRow {
    std::string name;
    std::string target;
    std::optional<std::filesystem::path> resolved;
    std::optional<Color32> color;
    // Resolved: the target is not a note. Unresolved: the link is an embed ("Not found"
    // rather than "Not created").
    bool flag = false;
};

// An open tab's links as note_links reads them, and the tree of the rope they were read from.
struct OpenTabLinks {
    Rope::TreeToken text;
    std::vector<NoteLink> links;
};

struct LinksPanelCache {
    std::optional<std::filesystem::path> note;
    std::vector<std::string> names;
    std::vector<BacklinkRow> backlinks;
    std::vector<MentionRow> mentions;
    std::vector<OutgoingRow> outgoing;
    bool reading = false;
    std::uint64_t edit_version = 0;
    bool backlinks_stale = false;
    bool mentions_stale = false;
    // The lists as the panel draws them; made again after any of them changes.
    std::optional<LinksPanelData> shown;
    // The open tabs' links by their disk paths, kept across notes in front: a tab's are read
    // again only once its text has changed.
    std::unordered_map<std::string, OpenTabLinks> open_links;
};

}  // namespace tavrik
