#include "app/notes/rewrite/replace_all_dialog.h"

#include <algorithm>
#include <vector>

#include "app/notes/dialogs/dialog_bodies.h"
#include "app/process/area_state/first_shown.h"
#include "app/process/record/app.h"
#include "ui/kit/dialog/dialog_host.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/kit/gui/region.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/labels.h"
#include "ui/kit/widgets/note_link_card.h"
#include "ui/kit/widgets/setting_rows.h"
#include "ui/kit/widgets/text_input.h"

namespace tavrik {
namespace {

constexpr float kListHeight = 260.0f;
constexpr float kRowGap = 4.0f;

// One preview line: the inserted spans in the accent colour, the rest muted.
CardLine card_line(const KitContext& kit, const MatchLine& line) {
    CardLine out;
    std::size_t at = 0;
    for (const auto& [a, b] : line.highlights) {
        if (a > at) out.spans.push_back({std::string_view(line.text).substr(at, a - at), kit.theme.text_muted});
        if (b > a) out.spans.push_back({std::string_view(line.text).substr(a, b - a), kit.theme.accent});
        at = std::max(at, b);
    }
    if (at < line.text.size()) out.spans.push_back({std::string_view(line.text).substr(at), kit.theme.text_muted});
    return out;
}

}  // namespace

Id rewrite_dialog_id() { return make_id("rewrite"); }

void matches_list(const KitContext& kit, const ReplaceAllDialog& d) {
    const std::size_t shown = std::min(d.matches.size(), kListedNotes);
    if (shown == 0) return;
    const float w = available_width();
    const float wanted = static_cast<float>(shown) * 64.0f;
    const ImRect area = allocate_rect(w, std::min(wanted, kListHeight));
    child_region(area, id_with(rewrite_dialog_id(), "list"), RegionOptions{.scroll_y = true}, [&] {
        for (std::size_t i = 0; i < shown; ++i) {
            const NoteMatches& m = d.matches[i];
            NoteCard card{.kit = kit, .id = id_with(id_with(rewrite_dialog_id(), "note"), i)};
            card.title = m.title;
            card.subtitle = m.path_text;
            for (const MatchLine& line : m.lines) card.lines.push_back(card_line(kit, line));
            note_link_row(std::move(card));
            vertical_gap(kRowGap);
        }
    });
    if (d.matches.size() > kListedNotes)
        hint_text(kit, "And " + std::to_string(d.matches.size() - kListedNotes) + " more.", kit.theme.text_faint, {});
}

void replace_all_body(const App& app, const KitContext& kit, ReplaceAllDialog& d) {
    const Id dialog = rewrite_dialog_id();
    if (dialog_shown_before(dialog)) {
        mark_shown(gui(), dialog);
        gui().request_focus(dialog);
    }
    text_input(TextInputParams{.icon = builtin_icon_or_none(d.replace_mode ? "search" : "tag"),
                               .kit = kit,
                               .id = dialog,
                               .buffer = d.query,
                               .placeholder = d.replace_mode ? "What to find" : "Its new name",
                               .height = 30.0f});
    if (d.replace_mode) {
        vertical_gap(6.0f);
        text_input(TextInputParams{.icon = builtin_icon_or_none("rename"),
                                   .kit = kit,
                                   .id = id_with(dialog, "with"),
                                   .buffer = d.with_text,
                                   .placeholder = "What to put in its place",
                                   .height = 30.0f});
        vertical_gap(4.0f);
        bool match_case = d.match_case;
        bool pattern = d.use_pattern;
        switch_row(kit, {}, "Match case", "Only where it's written in this case", match_case);
        switch_row(kit, {}, "A pattern", "A regular expression; $1 in what replaces it is what it caught", pattern);
        d.match_case = match_case;
        d.use_pattern = pattern;
    }
    vertical_gap(8.0f);
    hint_text(kit, summary_line(app, d), kit.theme.text_faint, {});
    vertical_gap(6.0f);
    matches_list(kit, d);
}

void rename_tag_or_replace_all(App& app, const KitContext& kit, double now) {
    if (!app.replace_all) return;
    ReplaceAllDialog d = std::move(*app.replace_all);
    app.replace_all.reset();
    recompute_matches(app, d);
    const bool enabled = action_enabled(d);
    const std::string title = dialog_title(d);
    const std::string message = dialog_message(d);
    const std::vector<DialogButton> buttons = {{action_label(d), DialogButtonStyle::Primary},
                                               {"Cancel", DialogButtonStyle::Plain}};
    DialogView view{.icon = builtin_icon_or_none(d.replace_mode ? "search" : "tag"),
                    .title = title,
                    .message = message,
                    .buttons = buttons,
                    .enter_confirms = enabled};
    if (d.error) view.error = *d.error;
    view.extra = [&] { replace_all_body(app, kit, d); };
    const std::optional<std::size_t> answer = dialog_host(kit, view);
    if (!answer || (*answer == 0 && !enabled)) {
        app.replace_all = std::move(d);
        return;
    }
    forget_rewrite_shown(gui());
    if (*answer == 0) run_rewrite(app, d, now);
}

}  // namespace tavrik
