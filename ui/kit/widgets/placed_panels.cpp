#include "ui/kit/widgets/placed_panels.h"

#include <algorithm>

#include <fmt/format.h>

#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/overlays.h"

namespace tavrik {

namespace {

// Runs content with the region's layout placed at rect.
void in_region(const ImRect& rect, const std::optional<ImRect>& clip, const std::function<void()>& content,
               const std::function<void()>& style_push, const std::function<void()>& style_pop) {
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    const RegionLayout saved = save_layout();
    w->WorkRect = rect;
    w->ContentRegionRect = rect;
    w->DC.Indent.x = rect.Min.x - w->Pos.x;
    w->DC.CursorPos = rect.Min;
    w->DC.CursorStartPos = rect.Min;
    w->DC.CursorPosPrevLine = rect.Min;
    w->DC.CurrLineSize = ImVec2(0, 0);
    w->DC.PrevLineSize = ImVec2(0, 0);
    const ImRect old_clip = w->ClipRect;
    if (clip) {
        ImGui::PushClipRect(clip->Min, clip->Max, false);
    }
    if (style_push) style_push();
    if (content) content();
    if (style_pop) style_pop();
    if (clip) ImGui::PopClipRect();
    w->ClipRect = old_clip;
    restore_layout(saved);
}

void push_kit_style(float gap) {
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, gap));
    ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarSize, 10.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_GrabMinSize, 12.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarRounding, 5.0f);
    const ImVec4 fg = ImGui::GetStyleColorVec4(ImGuiCol_Text);
    ImGui::PushStyleColor(ImGuiCol_ScrollbarBg, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_ScrollbarGrab, ImVec4(fg.x, fg.y, fg.z, 0.6f));
    ImGui::PushStyleColor(ImGuiCol_ScrollbarGrabHovered, ImVec4(fg.x, fg.y, fg.z, 0.7f));
    ImGui::PushStyleColor(ImGuiCol_ScrollbarGrabActive, ImVec4(fg.x, fg.y, fg.z, 1.0f));
}

void pop_kit_style() {
    ImGui::PopStyleColor(4);
    ImGui::PopStyleVar(4);
}

}  // namespace

void panel_ui(const ImRect& rect, const ImRect& clip, float gap, const std::function<void()>& content) {
    in_region(rect, clip, content, [gap] { push_kit_style(gap); }, pop_kit_style);
}

void scroll_panel(const ImRect& rect, Id id, float gap, const std::function<void()>& content) {
    const ImRect inner(rect.Min.x + 16.0f, rect.Min.y, rect.Max.x - 16.0f, rect.Max.y);
    const ImRect clip(rect.Min.x + 8.0f, rect.Min.y, rect.Max.x - 8.0f, rect.Max.y);
    panel_ui(inner, clip, gap, [&] {
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::BeginChild(id, inner.GetSize(), false, ImGuiWindowFlags_NoBackground);
        ImGui::PopStyleVar();
        ImGuiWindow* child = ImGui::GetCurrentWindow();
        const ImRect child_clip = child->ClipRect;
        ImGui::PushClipRect(ImVec2(clip.Min.x, child_clip.Min.y), ImVec2(clip.Max.x, child_clip.Max.y), false);
        child->ClipRect = ImRect(clip.Min.x, child_clip.Min.y, clip.Max.x, child_clip.Max.y);
        if (content) content();
        ImGui::PopClipRect();
        child->ClipRect = child_clip;
        ImGui::EndChild();
    });
}

bool modal_window(const KitContext& kit, std::string_view id, const Frame& frame, ImVec2 size,
                  const std::function<void()>& content) {
    const bool clicked = modal_backdrop(fmt::format("{}-backdrop", id), kit.theme, Layer::Middle, 0.92f);
    const ImVec2 screen = gui().screen_size();
    const ImVec2 pos(screen.x / 2 - size.x / 2, screen.y / 2 - size.y / 2);
    const std::string name = "##" + std::string(id);
    ImGui::SetNextWindowPos(pos);
    ImGui::SetNextWindowSize(size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::Begin(name.c_str(), nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBackground);
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    ImGui::GetWindowDrawList()->PushClipRectFullScreen();
    frame.show(content);
    ImGui::GetWindowDrawList()->PopClipRect();
    ImGui::End();
    ImGui::PopStyleVar(2);
    return clicked;
}

void placed_ui(const ImRect& rect, const std::function<void()>& content) {
    in_region(rect, std::nullopt, content, nullptr, nullptr);
}

void two_columns(float gap, float min_width, const std::function<void()>& left, const std::function<void()>& right) {
    const float w = ImGui::GetContentRegionAvail().x;
    if (w < gap + 2.0f * min_width) {
        left();
        right();
        return;
    }
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const float column = (w - gap) / 2.0f;
    float left_end = start.y, right_end = start.y;
    // The columns reach far down: each is as tall as what it draws.
    placed_ui(ImRect(start.x, start.y, start.x + column, start.y + 1e5f), [&] {
        left();
        left_end = ImGui::GetCursorScreenPos().y;
    });
    placed_ui(ImRect(start.x + column + gap, start.y, start.x + w, start.y + 1e5f), [&] {
        right();
        right_end = ImGui::GetCursorScreenPos().y;
    });
    ImGui::Dummy(ImVec2(w, std::max(left_end, right_end) - start.y));
}

std::vector<std::string> licence_identifiers(std::string_view expr) {
    std::vector<std::string> ids;
    std::string token;
    bool after_with = false;
    auto flush = [&] {
        if (token.empty()) return;
        if (token == "AND" || token == "OR") {
        } else if (token == "WITH") {
            after_with = true;
        } else if (after_with) {
            after_with = false;  // an exception, not a licence
        } else {
            ids.push_back(token);
        }
        token.clear();
    };
    for (char c : expr) {
        if (c == ' ' || c == '(' || c == ')' || c == '\t')
            flush();
        else
            token += c;
    }
    flush();
    return ids;
}

std::string spdx_licence_url(std::string_view identifier) {
    return fmt::format("https://spdx.org/licenses/{}.html", identifier);
}

void package_row(const KitContext& kit, const PackageNotice& p, std::string_view used_under,
                 std::vector<std::string>& open_requests) {
    const Theme& t = kit.theme;
    auto body = [&](std::string_view text, Color32 color) {
        const float w = available_width();
        GalleyPtr g = plain_text(text, 13.0f, color, w);
        Response r = allocate_hover(w, height_of(g));
        draw_text(region_painter(), g, r.rect.Min, color);
    };
    auto link = [&](Id id, std::string_view text, float height, const std::string& address) {
        GalleyPtr g = face_text(kit, text, 13.0f, 450.0f, t.link, available_width());
        const ImRect row = allocate_rect(available_width(), height);
        const ImRect hit(row.Min.x, row.Min.y, row.Min.x + width_of(g), row.Max.y);
        Response r = interact(hit, id, Sense::clicks());
        report_widget(r, {.role = AccessRole::Link, .label = std::string(text)});
        point_when_hovered(r);
        draw_text(region_painter(), g, {row.Min.x, row.GetCenter().y - height_of(g) / 2}, t.link);
        if (r.hovered)
            line(region_painter(), {hit.Min.x, row.GetCenter().y + height_of(g) / 2},
                 {hit.Max.x, row.GetCenter().y + height_of(g) / 2}, 1.0f, t.link);
        if (r.clicked) open_requests.push_back(address);
    };
    ImGui::Dummy(ImVec2(0, 4));
    if (p.description) body(*p.description, t.text_muted);
    if (p.licence && *p.licence != used_under)
        body(fmt::format("Offered under {}; tavrik uses it under {}.", *p.licence, used_under), t.text_faint);
    if (p.repository) {
        std::string_view shown = *p.repository;
        if (shown.starts_with("https://")) shown.remove_prefix(8);
        link(region_id("repository"), shown, 26.0f, *p.repository);
    }
    const std::string authors = p.authors ? fmt::format(" Copyright its authors: {}.", *p.authors) : "";
    body(fmt::format("Its package ships no license file. It's released under {}.{}",
                     p.licence ? *p.licence : std::string("the license its repository names"), authors),
         t.text_muted);
    if (p.licence) {
        int n = 0;
        for (const std::string& id : licence_identifiers(*p.licence)) {
            if (id == "Unknown") continue;
            ImGui::PushID(n++);
            link(region_id("spdx"), fmt::format("{} license text", id), 24.0f, spdx_licence_url(id));
            ImGui::PopID();
        }
    }
}

}  // namespace tavrik
