// Stage 29. Find bar: drawn while open in a popup panel at the editor's top-right corner
// (editor/find/find_bar), and its answer carried out (editor/input/find_side).

#include "editor/find/find_bar.h"
#include "editor/find/find_shortcuts.h"
#include "editor/frame/frame_stages.h"
#include "editor/input/find_side.h"
#include "editor/popups/popup_panel.h"
#include "ui/kit/fonts/font_face.h"
#include "ui/kit/gui/gui_context.h"

namespace tavrik {

void find_bar_stage(EditorFrame& f) {
    NoteEditor& e = f.editor;
    if (!e.find) return;
    GuiContext& g = gui();
    static const FontFace face = default_ui_face();
    const KitContext kit{*f.params.theme, face};
    FindState& s = *e.find;
    apply_find_shortcuts(s, find_bar_shortcuts(g, f.writable));

    FindBarInput in;
    in.writable = f.writable;
    in.label = find_count_label(s);
    if (s.pattern_failed()) in.error = std::get<std::string>(s.pattern);
    in.id = f.ids.find;

    PopupOptions o;
    o.theme = f.params.theme;
    o.id = f.ids.find;
    o.pos = ImVec2(f.rect.Max.x - 20.0f, f.rect.Min.y + 10.0f);
    o.pivot = PopupPivot::right_top();
    o.margin = 5;
    o.radius = 10;
    std::optional<FindAction> action;
    popup_panel(o, [&] { action = find_bar(kit, s, in); });
    if (!action) return;
    find_bar_action(e, *action, f.writable);
    if (*action == FindAction::Close) g.request_focus(f.ids.text);
}

}  // namespace tavrik
