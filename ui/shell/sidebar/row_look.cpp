#include "ui/shell/sidebar/row_look.h"

#include <algorithm>
#include <cmath>

#include "core/markdown/file_kinds.h"
#include "core/vault/note_path.h"
#include "ui/views/cards/file_kind_label.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/views/images/image_store.h"
#include "ui/kit/widgets/color_math.h"
#include "ui/kit/widgets/hover_card.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/list_rows.h"
#include "ui/kit/theme/color_words.h"
#include "ui/kit/widgets/overlays.h"

namespace tavrik {
namespace {

ItemCardDrawer& card_drawer() {
    static ItemCardDrawer drawer;
    return drawer;
}

std::optional<Color32> note_tint(const SidebarContext& ctx, const std::filesystem::path& path) {
    if (!ctx.index) return std::nullopt;
    const auto text = note_color(*ctx.index, path);
    return text ? color_from_name_or_hex(*text) : std::nullopt;
}

Color32 row_blend(Color32 a, Color32 b, float t) {
    auto ch = [t](std::uint8_t x, std::uint8_t y) {
        const float v = std::round(static_cast<float>(x) * (1.0f - t) + static_cast<float>(y) * t);
        return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
    };
    return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
}

// The row the pointer last moved on and where the pointer stood then.
struct PointedRow {
    Id row = 0;
    ImVec2 at;
};

bool pointer_moved() {
    for (const InputEvent& e : gui().events())
        if (e.kind == InputEvent::Kind::PointerMoved) return true;
    return false;
}

// A hovered row asks for its card only when the pointer moved onto it or on it: a row that
// slid under a pointer at rest (the tree re-sorted after a rename, a row added above) was not
// pointed at until the pointer moves again.
bool pointed_at(Id row_id, bool hovered) {
    if (!hovered) return false;
    const std::optional<ImVec2> at = pointer_position();
    if (!at) return false;
    IdMemory& memory = gui().memory();
    const Id key = make_id("sidebar-pointed-row");
    if (pointer_moved()) {
        memory.insert<PointedRow>(key, {row_id, *at});
        return true;
    }
    const PointedRow* last = memory.get<PointedRow>(key);
    return last && last->row == row_id && last->at.x == at->x && last->at.y == at->y;
}

}  // namespace

RowColours row_colours(const RowLook& look, const Theme& t, bool hovered) {
    RowColours c;
    if (look.current)
        c.fill = t.active;
    else if (hovered || look.selected)
        c.fill = t.hover;
    if (look.expander != Expander::None) {
        c.icon = t.text_muted;
        c.text = look.current ? t.heading : t.text;
        c.emphasised = true;
    } else if (look.current) {
        c.icon = t.accent;
        c.text = t.heading;
        c.emphasised = true;
    } else {
        c.icon = t.text_faint;
        c.text = hovered ? t.text : t.text_muted;
    }
    if (look.icon_color) c.icon = *look.icon_color;
    if (look.faded) {
        c.icon = c.icon.scaled(0.45f);
        c.text = c.text.scaled(0.45f);
    }
    return c;
}

float row_right_limit(const RowLook& look, float inner_right) {
    float right = inner_right;
    if (look.star != StarMark::None) right -= 22.0f;
    if (look.hidden) right -= 22.0f;
    return right;
}

RowRects row_painter(const KitContext& kit, Id id, const RowLook& look) {
    const Theme& t = kit.theme;
    RowRects out;
    out.response = allocate(available_width(), tree_row_height, id, Sense::click_and_drag());
    const Response& r = out.response;
    report_widget(r, {.role = AccessRole::Button,
                      .label = look.label.value_or(std::string()),
                      .selected = look.current || look.selected});
    out.row = r.rect;
    out.inner = ImRect(r.rect.Min.x + 8.0f, r.rect.Min.y, r.rect.Max.x - 8.0f, r.rect.Max.y);
    const float top = r.rect.Min.y, bottom = r.rect.Max.y, cy = r.rect.GetCenter().y;
    ImDrawList* dl = region_painter();
    const RowColours c = row_colours(look, t, r.hovered);
    if (c.fill) fill(dl, out.inner, 6.0f, *c.fill);
    const float x0 = out.inner.Min.x + 8.0f + 14.0f * static_cast<float>(look.depth);
    out.indent_x = x0;
    if (look.expander != Expander::None) {
        const Icon chevron{look.expander == Expander::Expanded ? icon_chevron_down : icon_chevron_right, 0};
        kit_icon(t, dl, chevron, centred({x0 + 5.0f, cy}, 12, 12), t.text_faint);
    }
    if (look.hidden) {
        const float star_edge = out.inner.Max.x - (look.star != StarMark::None ? 22.0f : 0.0f);
        kit_icon(t, dl, builtin_icon("eye-off").value_or(Icon{}), centred({star_edge - 14.0f, cy}, 14, 14),
                 t.text_faint);
    }
    const float right = row_right_limit(look, out.inner.Max.x);
    out.label = ImRect(x0 + 7.0f, top, std::max(right, x0 + 7.0f), bottom);
    if (look.label) {
        ListRow row{.icon_tint = c.icon,
                    .label_color = c.text,
                    .leading = Leading::of_icon(look.icon),
                    .kit = kit,
                    .label = *look.label,
                    .selected = c.emphasised,
                    .highlight_style = 2};
        if (look.detail) row.detail = RowText{*look.detail, look.faded ? t.text_faint.scaled(0.45f) : t.text_faint};
        list_row(row, out.label, r, id, false);
    } else {
        kit_icon(t, dl, look.icon, centred({x0 + 23.0f, cy}, 16, 16), c.icon);
    }
    return out;
}

Color32 picture_tint(Color32 picture, bool dark) {
    Hsv hsv = hsv_from_color(picture.to_straight());
    hsv.s = std::max(hsv.s, 0.35f);
    if (dark)
        hsv.v = std::max(hsv.v, 0.65f);
    else
        hsv.v = std::clamp(hsv.v, 0.35f, 0.8f);
    return Color32::from_color(color_from_hsv(hsv));
}

Color32 row_tint(const VaultTreeNode& item, const SidebarContext& ctx, bool hovered,
                 std::optional<Color32> picture, float picture_t) {
    const Theme& t = *ctx.theme;
    Color32 tint = t.accent;
    if (!hovered) return tint;
    const std::string& p = item.path.native();
    if (item.is_folder()) {
        if (const VaultTreeNode* note = folder_note_of(item))
            if (auto c = note_tint(ctx, note->path)) tint = *c;
        return tint;
    }
    if (is_note_path(p)) {
        if (auto c = note_tint(ctx, item.path)) tint = *c;
        return tint;
    }
    if (auto c = color_from_name(file_kind_label(p).color)) tint = *c;
    if (is_image_path(p) && picture) tint = row_blend(tint, picture_tint(*picture, t.dark), picture_t);
    return tint;
}

void set_item_card_drawer(ItemCardDrawer drawer) { card_drawer() = std::move(drawer); }

void row_card(Id row_id, bool hovered, const VaultTreeNode& item, const SidebarContext& ctx,
              const ImRect& row, std::optional<Color32> icon_color) {
    hovered = pointed_at(row_id, hovered);
    const bool dwelt = held_for(id_with(row_id, "decode"), hovered, 0.15);
    std::optional<Color32> picture;
    const std::string& p = item.path.native();
    if (hovered && !item.is_folder() && is_image_path(p) && dwelt) {
        if (ctx.pictures && request_image(*ctx.pictures, p, std::nullopt, ctx.vault_root, false).kind ==
                                PictureLook::Kind::Ready) {
            // The picture's one colour: its accent, else its largest swatch.
            if (const Swatches* swatches = picture_swatches(*ctx.pictures, p)) {
                std::optional<SwatchColor> colour = swatches->accent;
                if (!colour && !swatches->colours.empty()) colour = swatches->colours.front().colour;
                if (colour) picture = Color32::from_straight(colour->r, colour->g, colour->b, colour->a);
            }
        }
    }
    const float t = gui().animate_bool(id_with(row_id, "tint"), picture.has_value(), 0.3f);
    const Color32 tint = row_tint(item, ctx, hovered, picture, t);
    if (!card_drawer()) return;
    HoverCardParams params{.tint = tint,
                           .theme = ctx.theme,
                           .owner = row_id,
                           .anchor = row,
                           .width = 264.0f,
                           .margin = 14.0f,
                           .enabled = ctx.no_overlay_open};
    const ItemCardRequest request{&item, tint, icon_color};
    hover_card(params, hovered, [&] { card_drawer()(request, ctx); });
}

}  // namespace tavrik
