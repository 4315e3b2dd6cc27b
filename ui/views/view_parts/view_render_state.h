#pragma once
// What one drawing of a plugin view collects: the user's clicks, changed values, commands and
// typed queries, for the host to hand to the plugin's script; and the view's access to the
// highlighted code and suggestion answers the host holds.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/value/value.h"
#include "ui/kit/gui/id.h"
#include "ui/kit/widgets/code_spans.h"
#include "ui/views/view_parts/view_part.h"

namespace tavrik {

struct ValueChange {
    std::string target;
    PlainData value;
};

// The script's answer for one input: the query it answers and its entries (at most 50).
struct SuggestionAnswer {
    std::string query;
    std::vector<ListItem> items;
};

// One highlighted code text and the frame it was last drawn in.
struct ViewHighlight {
    CodeSpansPtr spans;
    std::uint64_t drawn = 0;
};

struct ViewHighlightRequest {
    std::string language;
    std::shared_ptr<const std::string> text;
    std::uint64_t key = 0;
};

// The typed texts of a view's secret and suggesting fields, kept between frames by field id
// and wiped when taken out or when the view goes.
struct ViewFieldTexts {
    struct Field {
        std::string text;
        std::string reported;  // the last query reported
        double changed = 0.0;  // when the text last changed
        bool dismissed = false;
        bool popup_hovered = false;
        std::size_t highlighted = 0;
    };
    std::unordered_map<Id, Field> fields;
    ViewFieldTexts() = default;
    ViewFieldTexts(const ViewFieldTexts&) = delete;
    ViewFieldTexts& operator=(const ViewFieldTexts&) = delete;
    ~ViewFieldTexts();
    // Wipes and forgets every field's text.
    void wipe();
};

// A text field's text the script hasn't been given (typed, not yet ended with Enter).
struct PendingField {
    Id id = 0;
    std::string target;
    std::string text;
};

// What a list of parts took when it was last laid out, by place in the list: its height (below
// zero until known) and the automatic ids it used, so that a part out of sight is passed over
// by its height alone and the ids after it stay the same.
struct ItemsLayout {
    std::vector<float> heights;
    std::vector<std::uint32_t> ids;
    double known_height = 0.0;  // the sum of the known heights
    std::size_t known = 0;
};
// A view's lists of parts by their address in the view's parts, which live as long as it.
using ViewLayouts = std::unordered_map<const void*, ItemsLayout>;

struct ViewRenderState {
    std::vector<ValueChange> values;
    // Given to the script before a click of this drawing, so that the button that took the
    // focus from a field reads what was typed there.
    std::vector<PendingField> pending_fields;
    std::vector<std::string> actions;
    std::vector<std::string> commands;
    std::vector<std::pair<std::string, std::string>> queries;  // target, text
    std::map<std::string, SuggestionAnswer, std::less<>> suggestions;
    std::vector<std::string> used;
    bool focused = false;
    bool pressed = false;
    Id base_id = 0;
    std::uint64_t counter = 0;

    // Highlighted code; none when the host holds no cache (a read-only card).
    std::unordered_map<std::uint64_t, ViewHighlight>* highlights = nullptr;
    const std::unordered_set<std::uint64_t>* highlight_pending = nullptr;
    std::vector<ViewHighlightRequest> highlight_requests;
    bool highlight = false;
    std::uint64_t frame = 0;

    // The view's layouts; a state without them lays out every part each time.
    ViewLayouts* layouts = nullptr;
    // Field texts; a state without them draws its fields with throwaway texts.
    ViewFieldTexts* fields = nullptr;
    // Seconds on the GUI clock, for typing pauses.
    double now = 0.0;
};

// The fields' pending texts as changes, ahead of this drawing's clicks; each field then
// counts its text as given. Nothing when no button was clicked.
void give_pending_fields(ViewRenderState& state);

// The cache key of a code text: SipHash-1-3 with a zero key over the language, 0xFF, the text,
// 0xFF.
std::uint64_t code_highlight_key(std::string_view language, std::string_view text);

// The highlighted form of the code when the host holds it; otherwise asks for it once (when
// the state may ask) and gives nothing, so the code is drawn plain this frame.
CodeSpansPtr highlight_lookup(ViewRenderState& state, std::string_view language, std::string_view text);

}  // namespace tavrik
