#include "ui/shell/sidebar/empty_vault.h"

#include <algorithm>
#include <cmath>

#include "ui/kit/fonts/font_face.h"
#include "ui/kit/gui/region.h"
#include "ui/kit/text/galley_cache.h"
#include "ui/kit/text/layout_job.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/shell/sidebar/vault_texts.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/labels.h"
#include "ui/kit/widgets/list_rows.h"
#include "ui/kit/widgets/widget_geometry.h"

namespace tavrik {
namespace {

std::vector<ImVec2> turned_page(ImVec2 centre, float w, float h, float radius, float angle) {
    std::vector<ImVec2> pts = rounded_rect_path(centred(centre, w, h), CornerRadii::same(radius));
    const float c = std::cos(angle), s = std::sin(angle);
    for (ImVec2& p : pts) {
        const ImVec2 d = p - centre;
        p = {centre.x + d.x * c - d.y * s, centre.y + d.x * s + d.y * c};
    }
    return pts;
}

ImVec2 turn(ImVec2 p, ImVec2 centre, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    const ImVec2 d = p - centre;
    return {centre.x + d.x * c - d.y * s, centre.y + d.x * s + d.y * c};
}

void pages(ImDrawList* dl, const Theme& t, float cx, float y0, float anim) {
    const PagesPose pose = pages_pose(anim);
    const float Y = pose.y;
    for (float s : {-1.0f, 1.0f}) {
        const ImVec2 c(cx + s * pose.back_offset, y0 + 32.0f - 2.0f * Y);
        const float angle = s * pose.back_turn;
        const std::vector<ImVec2> page = turned_page(c, 38, 50, 6, angle);
        dl->AddConvexPolyFilled(page.data(), static_cast<int>(page.size()), t.hover.to_imgui());
        dl->AddPolyline(page.data(), static_cast<int>(page.size()), t.border.to_imgui(), ImDrawFlags_Closed, 1.0f);
        if (Y > 0.01f) {
            const Color32 ink = t.text_faint.scaled(std::min(Y, 1.0f) * 0.5f);
            const float below[] = {12, 19, 26}, length[] = {18, 22, 14};
            for (int i = 0; i < 3; ++i) {
                const float y = c.y - 25.0f + below[i];
                const float x0 = s < 0 ? c.x - 19.0f + 7.0f : c.x + 19.0f - 7.0f - length[i];
                line(dl, turn({x0, y}, c, angle), turn({x0 + length[i], y}, c, angle), 1.5f, ink);
            }
        }
    }
    const ImRect front = centred({cx, y0 + 28.0f - 4.0f * Y}, 44, 56);
    if (anim > 0.0f) {
        Shadow shadow;
        shadow.offset_y = 6;
        shadow.blur = 18;
        shadow.color = t.shadow.scaled(0.73f).scaled(0.65f * anim);
        paint_shadow(dl, front, CornerRadii::same(9.0f), shadow);
    }
    fill(dl, front, 9.0f, t.raised);
    outline(dl, front, 9.0f, 1.0f, t.border);
    const float below[] = {14, 22, 30}, length[] = {26, 30, 20};
    for (int i = 0; i < 3; ++i)
        line(dl, {front.Min.x + 8.0f, front.Min.y + below[i]}, {front.Min.x + 8.0f + length[i], front.Min.y + below[i]},
             2.0f, t.text_faint.scaled(0.6f));
    const ImVec2 disc(front.Max.x - 2.0f, front.Max.y - 4.0f - 2.0f * Y);
    if (anim > 0.0f) ring(dl, disc, 13.0f + 1.5f * Y, 1.5f, t.accent.scaled(0.25f * anim));
    circle(dl, disc, 11.0f + 1.5f * Y, t.accent);
    kit_icon(t, dl, builtin_icon_or_none("plus"), centred(disc, 12, 12), t.on_accent);
}

// Wrapped text whose lines are each centred.
GalleyPtr centred_text(const FontFace& face, std::string_view text, float size, float weight, Color32 color,
                       float wrap) {
    TextFormat f;
    f.family = pick_font_family(face, weight, false).family;
    f.size = size;
    f.color = color;
    if (face.has_wght) f.weight = weight;
    if (face.has_opsz) f.opsz = size;
    LayoutJob job = LayoutJob::simple(text, f, std::max(wrap, 1.0f));
    job.halign = TextAlign::Center;
    job.pixels_per_point = gui().pixels_per_point();
    return layout_job(std::move(job));
}

void dashed_box(ImDrawList* dl, const ImRect& r, Color32 color) {
    const std::vector<ImVec2> edge = {r.Min, {r.Max.x, r.Min.y}, r.Max, {r.Min.x, r.Max.y}, r.Min};
    for (const std::vector<ImVec2>& dash : dash_path(edge, 5.0f, 4.0f))
        dl->AddPolyline(dash.data(), static_cast<int>(dash.size()), color.to_imgui(), ImDrawFlags_None, 1.0f);
}

}  // namespace

PagesPose pages_pose(float t) {
    const float u = t - 1.0f;
    const float y = 1.0f + 2.3f * u * u * u + 1.3f * u * u;
    return {y, 7.0f * y + 13.0f, 0.2f * y, 4.0f * y};
}

std::string empty_vault_text(const SidebarContext& ctx) {
    const std::string name = ctx.vault_root ? vault_label(*ctx.vault_root) : std::string("This folder");
    // The tree of a folder that can't be listed, or is gone, is empty for that reason alone.
    if (ctx.vault_root && ctx.vault_folder == VaultFolderLook::Unreadable)
        return name + " can't be read, so its notes can't be shown here.";
    if (ctx.vault_root && ctx.vault_folder == VaultFolderLook::Missing)
        return name + " isn't there any more, so its notes can't be shown here.";
    return name + " is empty. Notes live in it as plain markdown files.";
}

void empty_vault_state(const ImRect& sb, const SidebarContext& ctx, std::vector<SidebarAction>& actions) {
    const KitContext kit = ctx.kit();
    const Theme& t = kit.theme;
    const float left = sb.Min.x, right = sb.Max.x, top = sb.Min.y;
    const float cx = (left + right - 1.0f) / 2.0f;
    const float w = right - 1.0f - left;
    const float y0 = top + 112.0f;
    ImDrawList* dl = region_painter();

    child_region(ImRect(left, top + 50.0f, right, top + 78.0f), make_id("empty-vault-heading"), {},
                 [&] { section_title(kit, "NOTES", 18.0f); });

    const ImRect hover = centred({cx, y0 + 30.0f}, 120, 80);
    const bool over = ImGui::IsMouseHoveringRect(hover.Min, hover.Max, false) && pointer_position().has_value();
    const float anim = gui().animate_bool(make_id("empty-vault-pages"), over, 0.28f);
    pages(dl, t, cx, y0, anim);

    const float wrap = std::min(w - 40.0f, 240.0f);
    const GalleyPtr title = centred_text(kit.face, "No notes yet", 14.0f, 620.0f, t.heading, wrap);
    draw_text(dl, title, {cx - width_of(title) / 2, y0 + 78.0f}, t.heading);
    const float title_bottom = y0 + 78.0f + height_of(title);
    const GalleyPtr text = centred_text(kit.face, empty_vault_text(ctx), 12.0f, 450.0f, t.text_muted, wrap);
    draw_text(dl, text, {cx - width_of(text) / 2, title_bottom + 5.0f}, t.text_muted);
    const float text_bottom = title_bottom + 5.0f + height_of(text);

    const ImRect rows(left + 8.0f, text_bottom + 18.0f, right - 9.0f, text_bottom + 18.0f + 96.0f);
    child_region(rows, make_id("empty-vault-rows"), {}, [&] {
        ListRow new_note{.icon_tint = t.accent, .leading = Leading::of_icon(builtin_icon_or_none("new-note")), .kit = kit,
                         .label = "New note"};
        if (ctx.new_note_chord) new_note.detail = RowText{*ctx.new_note_chord, t.text_faint};
        if (menu_row(new_note).first.clicked) actions.push_back(sidebar_action::NewNote{});
        ListRow today{.leading = Leading::of_icon(builtin_icon_or_none("calendar")), .kit = kit, .label = "Today's note"};
        if (ctx.today_chord) today.detail = RowText{*ctx.today_chord, t.text_faint};
        if (menu_row(today).first.clicked) actions.push_back(sidebar_action::OpenToday{});
        ListRow open{.leading = Leading::of_icon(builtin_icon_or_none("folder-open")), .kit = kit, .label = "Open another folder"};
        if (menu_row(open).first.clicked) actions.push_back(sidebar_action::OpenFolder{});
    });

    const ImRect box(left + 14.0f, rows.Max.y + 14.0f, right - 15.0f, rows.Max.y + 60.0f);
    dashed_box(dl, box, t.border);
    const GalleyPtr hint = face_text(kit, "Drop .md files here", 12.0f, 480.0f, t.text_faint, box.GetWidth() - 20.0f);
    const float group = 20.0f + width_of(hint);
    const float gx = box.GetCenter().x - group / 2, gy = box.GetCenter().y;
    kit_icon(t, dl, builtin_icon_or_none("attachment"), ImRect(gx, gy - 7.0f, gx + 14.0f, gy + 7.0f), t.text_faint);
    draw_text(dl, hint, {gx + 20.0f, gy - height_of(hint) / 2}, t.text_faint);
}

}  // namespace tavrik
