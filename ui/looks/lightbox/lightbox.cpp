#include "ui/looks/lightbox/lightbox.h"

#include <algorithm>
#include <cmath>

#include <imgui_internal.h>

#include "shared/text_case.h"
#include "ui/kit/basics/kit_text.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/kit/gui/response.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/text/galley_paint.h"
#include "ui/looks/onboarding/lightbox_button.h"
#include "ui/views/diagrams/diagram_registry.h"
#include "ui/views/images/image_store.h"

namespace tavrik {

namespace {

using Item = LightboxItem;

Color32 faded(Color32 c) { return c.scaled(0.6f); }

Item current_item(Lightbox& box, ImageStore& store, DiagramRegistry& diagrams, const Theme& theme) {
    Item item;
    if (!box.diagrams.empty()) {
        const LightboxDiagram& d = box.diagrams[box.index];
        const DiagramState s = request_diagram(diagrams, *d.language, *d.source, derive_editor_colors(theme),
                                               d.use_width, d.scale, d.width);
        if (s.kind == DiagramState::Kind::Ready) {
            item.kind = Item::Kind::Ready;
            item.texture = s.texture;
            item.size = {s.width, s.height};
            item.animating = s.animating;
            item.wait = s.frame_delay;
        } else if (s.kind == DiagramState::Kind::Failed) {
            item.kind = Item::Kind::Failed;
            item.message = s.message ? *s.message : std::string(kDiagramCouldntBeDrawn);
        }
        return item;
    }
    const PictureLook look = request_image(store, box.pictures[box.index], box.base, box.vault_root, true);
    switch (look.kind) {
        case PictureLook::Kind::Ready:
            item.kind = Item::Kind::Ready;
            item.texture = look.texture;
            item.size = {look.width, look.height};
            item.animating = look.animated;
            item.wait = look.wait;
            break;
        case PictureLook::Kind::Failed:
            item.kind = Item::Kind::Failed;
            item.message = look.message;
            break;
        case PictureLook::Kind::Loading:
        case PictureLook::Kind::Sized: break;
    }
    return item;
}

void centred_text(ImDrawList* dl, const FontFace& face, std::string_view text, Color32 colour, ImVec2 centre,
                  float size, float weight, float wrap) {
    const GalleyPtr g = layout_face_text(face, text, colour, false, size, weight, wrap);
    if (!g) return;
    const ImVec2 s = g->rect.GetSize();
    paint_galley(dl, ImVec2(centre.x - s.x * 0.5f, centre.y - s.y * 0.5f), g, colour);
}

float scroll_of_frame() {
    float y = 0.0f;
    for (const InputEvent& e : gui().events())
        if (e.kind == InputEvent::Kind::Scroll) y += e.delta.y;
    return y;
}

}  // namespace

std::size_t lightbox_count(const Lightbox& box) {
    return box.diagrams.empty() ? box.pictures.size() : box.diagrams.size();
}

void step_lightbox(Lightbox& box, bool back, bool forward) {
    const std::size_t n = lightbox_count(box);
    if (n < 2 || (!back && !forward)) return;
    if (back) box.index = (box.index + n - 1) % n;
    if (forward) box.index = (box.index + 1) % n;
    box.zoom.reset();
    box.sharp = {};
    box.pan = {0, 0};
}

std::optional<SharpRegion> lightbox_sharp_region(Lightbox& box, DiagramRegistry& diagrams, const LightboxDiagram& d,
                                                 const EditorColors& colors, ImRect item, ImRect window, float zoom,
                                                 double now, float pixels_per_point,
                                                 const std::function<void(double)>& repaint_after) {
    ImRect visible = item;
    visible.ClipWithFull(window);
    if (visible.GetWidth() <= 0 || visible.GetHeight() <= 0 || zoom <= 0) return std::nullopt;
    const ImVec2 a = (visible.Min - item.Min) / zoom, b = (visible.Max - item.Min) / zoom;
    const SharpView view{ImVec4(a.x, a.y, b.x, b.y),
                         static_cast<std::uint32_t>(visible.GetWidth() * pixels_per_point),
                         static_cast<std::uint32_t>(visible.GetHeight() * pixels_per_point)};
    LightboxSharp& s = box.sharp;
    const auto ask = [&](const SharpView& v) -> std::optional<SharpRegion> {
        // The item is the drawing as shown, so its points are the drawing's scaled points.
        const DiagramRegion region{v.view.x, v.view.y, v.view.z, v.view.w, v.pixel_width, v.pixel_height};
        const DiagramState state = request_diagram_region(diagrams, *d.language, *d.source, colors, d.use_width,
                                                          region, d.scale, d.width);
        if (state.kind != DiagramState::Kind::Ready) return std::nullopt;
        return SharpRegion{state.texture, v.view};
    };
    const bool still = s.seen && *s.seen == view;
    if (!still) {
        s.seen = view;
        s.seen_at = now;
    }
    if (!still || now - s.seen_at < kSharpDelay) {
        if (repaint_after) repaint_after(kSharpDelay);
    } else {
        s.asked = view;
        if (auto got = ask(view)) {
            s.shown = view;
            return got;
        }
    }
    if (!still || now - s.seen_at < kSharpDelay) {
        if (s.asked) {
            if (auto got = ask(*s.asked)) {
                s.shown = s.asked;
                return got;
            }
        }
    }
    if (s.shown) return ask(*s.shown);
    return std::nullopt;
}

float lightbox_fit_zoom(ImVec2 item, ImVec2 window, bool diagram) {
    const float usable_w = window.x - 2 * kLightboxSideMargin, usable_h = window.y - 2 * kLightboxTopMargin;
    float fit = diagram ? 2.0f : 1.0f;
    if (item.x > 0) fit = std::min(fit, usable_w / item.x);
    if (item.y > 0) fit = std::min(fit, usable_h / item.y);
    return std::max(fit, kLightboxZoomMin);
}

void zoom_lightbox(Lightbox& box, float fit, float factor, std::optional<ImVec2> pointer) {
    if (factor == 1.0f || !std::isfinite(factor)) return;
    const float old = box.zoom.value_or(fit);
    const float next = std::clamp(old * factor, kLightboxZoomMin, kLightboxZoomMax);
    if (pointer) {
        const ImVec2 p = *pointer;
        box.pan = ImVec2(p.x - (p.x - box.pan.x) / old * next, p.y - (p.y - box.pan.y) / old * next);
    }
    box.zoom = next;
}

void double_click_lightbox(Lightbox& box, float fit) {
    const float target = std::abs(fit - 1.0f) <= 0.001f ? 2.0f : 1.0f;
    if (!box.zoom || std::abs(*box.zoom - fit) <= 0.001f) box.zoom = target;
    else box.zoom.reset();
    box.pan = {0, 0};
}

std::string lightbox_picture_title(std::string_view source) {
    const std::size_t slash = source.rfind('/');
    return std::string(slash == std::string_view::npos ? source : source.substr(slash + 1));
}

std::string lightbox_diagram_title(std::string_view language) {
    return language.empty() ? std::string("Diagram") : capitalize_first(language);
}

std::string lightbox_caption(std::string_view title, std::size_t index, std::size_t count) {
    std::string out(title);
    if (count > 1) out += "   " + std::to_string(index + 1) + " / " + std::to_string(count);
    return out;
}

LightboxKeys lightbox_keys() {
    GuiContext& g = gui();
    LightboxKeys keys;
    keys.escape = g.consume_key(Key::Escape);
    keys.back = g.consume_key(Key::ArrowLeft);
    keys.forward = g.consume_key(Key::ArrowRight);
    return keys;
}

bool show_lightbox(Lightbox& box, ImageStore& store, DiagramRegistry& diagrams, const Theme& theme,
                   const FontFace& face) {
    const LightboxKeys keys = lightbox_keys();
    if (keys.escape) return false;
    step_lightbox(box, keys.back, keys.forward);
    const std::size_t n = lightbox_count(box);
    if (n == 0) return false;
    box.index = std::min(box.index, n - 1);
    const bool diagram = !box.diagrams.empty();

    const Item item = current_item(box, store, diagrams, theme);
    // A picture shown large plays under the hover setting.
    if (!diagram && item.kind == Item::Kind::Ready) hover_picture(store, box.pictures[box.index], box.base, box.vault_root);
    const std::string title = diagram ? lightbox_diagram_title(*box.diagrams[box.index].language)
                                      : lightbox_picture_title(box.pictures[box.index]);
    return lightbox_view(box, diagrams, item, title, theme, face);
}

bool lightbox_view(Lightbox& box, DiagramRegistry& diagrams, const LightboxItem& item, std::string_view title,
                   const Theme& theme, const FontFace& face) {
    GuiContext& g = gui();
    const std::size_t n = lightbox_count(box);
    const bool diagram = !box.diagrams.empty();
    const ImVec2 win = g.screen_size();
    const ImRect screen(0, 0, win.x, win.y);
    const ImVec2 centre(win.x * 0.5f, win.y * 0.5f);
    ImGui::SetNextWindowPos(screen.Min);
    ImGui::SetNextWindowSize(screen.GetSize());
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::Begin("##lightbox", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoFocusOnAppearing);
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    ImDrawList* dl = ImGui::GetWindowDrawList();
    bool open = true;

    const Response backdrop = interact(screen, make_id("lightbox"), Sense::click_and_drag());
    fill(dl, screen, 0.0f, theme.lightbox_bg);
    std::optional<ImRect> item_rect;
    if (item.kind == Item::Kind::Ready) {
        if (item.animating) g.request_repaint_after(item.wait);
        const float fit = lightbox_fit_zoom(item.size, win, diagram);
        const ImVec2 mouse = ImGui::GetIO().MousePos;
        const bool over = screen.Contains(mouse);
        const float factor = std::exp(0.0015f * scroll_of_frame());
        zoom_lightbox(box, fit, factor, over ? std::optional<ImVec2>(mouse - centre) : std::nullopt);
        if (backdrop.dragged) {
            box.pan += ImGui::GetIO().MouseDelta;
            g.set_cursor(CursorIcon::Grabbing);
        }
        if (backdrop.double_clicked) double_click_lightbox(box, fit);
        const float zoom = box.zoom.value_or(fit);
        const ImVec2 size(item.size.x * zoom, item.size.y * zoom);
        const ImVec2 c = centre + box.pan;
        item_rect = ImRect(c - size * 0.5f, c + size * 0.5f);
        if (diagram) {
            const Rgb8 page = derive_editor_colors(theme).page;
            fill(dl, ImRect(item_rect->Min - ImVec2(16, 16), item_rect->Max + ImVec2(16, 16)), 9.0f,
                 Color32{page.r, page.g, page.b, 255});
        }
        if (item.texture)
            dl->AddImageRounded(item.texture->id(), item_rect->Min, item_rect->Max, ImVec2(0, 0), ImVec2(1, 1),
                                IM_COL32_WHITE, 4.0f);
        if (diagram && !item.animating) {
            const auto repaint = [&g](double seconds) { g.request_repaint_after(seconds); };
            if (std::optional<SharpRegion> sharp =
                    lightbox_sharp_region(box, diagrams, box.diagrams[box.index], derive_editor_colors(theme), *item_rect,
                                          screen, zoom, g.time(), g.pixels_per_point(), repaint);
                sharp && sharp->texture)
                dl->AddImage(sharp->texture->id(), item_rect->Min + ImVec2(sharp->view.x, sharp->view.y) * zoom,
                             item_rect->Min + ImVec2(sharp->view.z, sharp->view.w) * zoom);
        }
        const std::string label = std::to_string(static_cast<long>(std::lround(zoom * 100.0f))) + "%";
        const GalleyPtr zl = layout_face_text(face, label, faded(theme.lightbox_text), false, 12.5f, 500.0f, 100.0f);
        if (zl) {
            const ImVec2 s = zl->rect.GetSize();
            paint_galley(dl, ImVec2(win.x - 64.0f - s.x, 24.0f - s.y * 0.5f), zl, faded(theme.lightbox_text));
        }
    } else {
        const std::string_view text = item.kind == Item::Kind::Loading ? kLightboxLoading : item.message;
        centred_text(dl, face, text, faded(theme.lightbox_text), centre, 14.0f, 450.0f, win.x * 0.8f);
    }
    const std::string caption = lightbox_caption(title, box.index, n);
    const GalleyPtr cg = layout_face_text(face, caption, theme.lightbox_text, false, 13.5f, 500.0f, win.x * 0.6f);
    if (cg) paint_galley(dl, ImVec2(24.0f, 24.0f - cg->rect.GetHeight() * 0.5f), cg, theme.lightbox_text);

    if (lightbox_button(theme, ImRect(win.x - 32 - 15, 24 - 15, win.x - 32 + 15, 24 + 15), "close", IconKind::Close))
        open = false;
    if (n > 1) {
        const float mid = win.y * 0.5f;
        if (lightbox_button(theme, ImRect(30 - 19, mid - 19, 30 + 19, mid + 19), "prev", IconKind::ArrowLeft))
            step_lightbox(box, true, false);
        if (lightbox_button(theme, ImRect(win.x - 30 - 19, mid - 19, win.x - 30 + 19, mid + 19), "next",
                            IconKind::ArrowRight))
            step_lightbox(box, false, true);
    }
    // A click beside the item (not a drag) closes.
    if (backdrop.clicked && !backdrop.dragged && !backdrop.double_clicked &&
        (!item_rect || !item_rect->Contains(ImGui::GetIO().MousePos)))
        open = false;
    ImGui::End();
    ImGui::PopStyleVar(3);
    return open;
}

}  // namespace tavrik
