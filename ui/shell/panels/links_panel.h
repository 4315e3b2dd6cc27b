#pragma once
// The links side panel: the notes that link to the note in front, the notes that name it
// without a link, and the links that leave it. The caller gathers the lists (cutting each
// mention's line with `mention_context`) and carries out the actions after the frame.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ui/kit/basics/kit_context.h"
#include "ui/kit/paint/color32.h"

namespace tavrik {

// One mention as shown under its note: the cut line with "…" where it was cut; the highlight
// is a byte range of `text` on character boundaries; `at` is where the mention starts in the
// mentioning note's text.
struct MentionLine {
    std::string text;
    std::size_t highlight_start = 0;
    std::size_t highlight_end = 0;
    std::size_t at = 0;
    friend bool operator==(const MentionLine&, const MentionLine&) = default;
};

struct LinkedNote {
    std::string path;  // vault path
    std::string title;
    std::string detail;  // empty: no second line
    std::vector<MentionLine> lines;
    std::optional<Color32> colour;
};

struct OutgoingLink {
    std::string label;
    std::string target;  // as written in the note
    std::optional<std::string> resolved;  // vault path; none when nothing matches
    std::optional<Color32> colour;
    bool embed = false;
};

struct LinksPanelData {
    std::vector<LinkedNote> backlinks;
    std::vector<LinkedNote> unlinked;
    std::vector<OutgoingLink> outgoing;
    bool reading = false;  // the search for unlinked mentions is still reading the notes
};

namespace links_panel_action {
struct Open {
    std::string path;
    std::optional<std::size_t> at;
    friend bool operator==(const Open&, const Open&) = default;
};
struct Create {
    std::string target;
    friend bool operator==(const Create&, const Create&) = default;
};
// Turn the plain-text mention at [start, end) of that note into a link to the note in front.
struct LinkIt {
    std::string path;
    std::size_t start = 0;
    std::size_t end = 0;
    friend bool operator==(const LinkIt&, const LinkIt&) = default;
};
}  // namespace links_panel_action
using LinksPanelAction =
    std::variant<links_panel_action::Open, links_panel_action::Create, links_panel_action::LinkIt>;

// "Link it" on a mention line: the mention's own range in that note, not the shown highlight.
links_panel_action::LinkIt link_it_for(const std::string& path, const MentionLine& line);

// Draws the three lists in the current region; at most one action per row per frame.
void backlinks_panel(const KitContext& kit, const LinksPanelData& data, std::vector<LinksPanelAction>& actions);

// The line of `text` around the mention [start, end), cut to about 160 bytes around it. A
// mention inside a wiki link or embed is highlighted through the whole link. The range is
// clamped to the text and widened to character boundaries, so a stale range never reads out
// of bounds or splits a character.
MentionLine mention_context(std::string_view text, std::size_t start, std::size_t end);

}  // namespace tavrik
