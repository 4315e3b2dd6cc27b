#pragma once
// Link and footnote peeks: when the pointer rests on a link into the vault or on a footnote
// reference, a card with the target shows after a pause (at once with Ctrl, never within a
// second of typing), stays while the pointer crosses onto it, and closes a quarter second
// after the pointer leaves both. A click follows the link or moves the caret to the footnote.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "editor/model/derived_lists.h"
#include "shared/units.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {

class Rope;
struct NoteEditor;
struct EmbedContent;
struct ParseOptions;

enum class PeekKind : std::uint8_t { Link, Footnote };

// A laid-out card: its size and how to paint it with its top-left corner at a point.
struct PeekCardLayout {
    ImVec2 size{0, 0};
    std::function<void(ImDrawList*, ImVec2)> paint;
};

// Draws the peek's content into the card the editor sized, its top-left corner at `top_left`;
// the popup has painted the card's shadow first.
void paint_peek(ImDrawList* painter, const PeekCardLayout& peek, ImVec2 top_left);

struct LinkPeek {
    std::optional<PeekKind> kind;
    std::string target;
    bool leaving = false;
    double left_at = 0.0;
    // The footnote's text made into embedded-note content, assembled once per peek.
    std::shared_ptr<const EmbedContent> content;
    double started_at = 0.0;
    ImVec2 anchor{0, 0};
    bool card_shown = false;
    ImRect card_rect;
};

inline constexpr double peek_delay = 0.6;
inline constexpr double peek_quiet_after_typing = 1.0;
inline constexpr double peek_close_after = 0.25;
inline constexpr float peek_card_grace = 28.0f;
inline constexpr float peek_card_width = 460.0f;

struct FootnoteRef {
    std::string label;
    bool is_reference = false;
};
std::optional<FootnoteRef> footnote_ref_at_char(const NoteEditor& editor, CharIdx at);

// Equal as they stand, or after full lower-casing.
bool same_footnote_label(std::string_view a, std::string_view b);

// The text of the first definition whose label matches: the rest of its line after "]:", then
// the lines that continue it; none when there is no such definition or its text is empty.
std::optional<std::string> footnote_text(const Rope& rope, const std::vector<FootnoteDef>& defs,
                                         std::string_view label);

// A footnote's text as embedded-note content, shared so the peek keeps it between frames.
std::shared_ptr<const EmbedContent> footnote_content(const ParseOptions& options, std::string_view text);

// "There's no [^label]: under the note to say what this is".
std::string missing_footnote_text(std::string_view label);

// What the pointer is on this frame.
struct PeekHover {
    // hovering: a writable note, the pointer known and over the editor's extent.
    bool hovering = false;
    std::optional<ImVec2> pointer;
    // The peek the pointer's character gives, when it may be looked for at all.
    std::optional<PeekKind> found_kind;
    std::string found_target;
    // The pointer is outside the editor's own rectangle.
    bool outside_editor = false;
};

// Keeps, replaces or closes the peek; gives the repaint wanted while it is leaving.
std::optional<double> track_peek(LinkPeek& peek, const PeekHover& hover, double now);

// Whether the card shows this frame, and when to look again.
struct PeekWait {
    bool show = false;
    std::optional<double> repaint_after;
};
PeekWait peek_wait(const LinkPeek& peek, bool ctrl, double now, double last_edit);

// The card's content for a peek.
class PeekCards {
public:
    virtual ~PeekCards() = default;
    // `content`: the footnote's text, or none when it has no definition with text.
    virtual std::optional<PeekCardLayout> footnote_card(std::string_view label,
                                                        const std::shared_ptr<const EmbedContent>& content) = 0;
    // The linked picture or embed; none when the target reads as neither.
    virtual std::optional<PeekCardLayout> link_card(std::string_view target) = 0;
};

// One frame of the peek stage after tracking: shows the card when due and handles its click.
struct PeekFrameInput {
    std::uint64_t editor_id = 0;
    const Theme* theme = nullptr;
    bool ctrl = false;
    double now = 0.0;
    double last_edit = 0.0;
    PeekCards* cards = nullptr;
    const ParseOptions* parse_options = nullptr;  // none: the default options
};
struct PeekFrameResult {
    // The vault link to follow.
    std::optional<std::string> follow;
    std::optional<CharIdx> caret_to;
    std::optional<double> repaint_after;
};
PeekFrameResult show_link_peek(LinkPeek& peek, const Rope& rope, const std::vector<FootnoteDef>& defs,
                               const PeekFrameInput& in,
                               const std::function<std::optional<CharIdx>(std::string_view)>& definition_at);

}  // namespace tavrik
