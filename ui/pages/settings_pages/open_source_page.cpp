#include "ui/pages/settings_pages/open_source_page.h"

#include <algorithm>
#include <cmath>

#include "core/markdown/unicode_text.h"
#include "shared/text_case.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/pages/settings_pages/builtin_pages.h"
#include "ui/pages/settings_pages/page_place.h"
#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/labels.h"
#include "ui/kit/widgets/list_rows.h"
#include "ui/kit/widgets/text_input.h"

namespace tavrik {
namespace {

constexpr std::string_view kOther = "Other";

std::string kind_word(ComponentKind kind) {
    switch (kind) {
    case ComponentKind::ThemePalette: return "theme";
    case ComponentKind::Font: return "font";
    default: return "library";
    }
}

int colour_distance(Color32 a, Color32 b) {
    const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

std::vector<Color32> legend_colours(const Theme& t, const std::vector<LegendEntry>& entries) {
    const Color32 cycle[] = {t.accent, t.link, t.syntax_string, t.syntax_property, t.syntax_keyword, t.syntax_type,
                             t.syntax_number};
    std::vector<Color32> usable;
    for (Color32 c : cycle) {
        if (colour_distance(c, t.warning) > 3599) usable.push_back(c);
    }
    std::vector<Color32> out;
    std::size_t next = 0;
    for (const LegendEntry& e : entries) {
        if (e.licence == kOther) {
            out.push_back(t.text_faint);
        } else if (is_copyleft(e.licence)) {
            out.push_back(t.warning);
        } else if (usable.empty()) {
            out.push_back(t.accent);
        } else {
            out.push_back(usable[next++ % usable.size()]);
        }
    }
    return out;
}

}  // namespace

std::string kinds_phrase(std::size_t libraries, std::size_t palettes, std::size_t fonts) {
    std::vector<std::string> parts;
    auto add = [&](std::size_t n, std::string_view one, std::string_view many) {
        if (n) parts.push_back(std::to_string(n) + " " + std::string(n == 1 ? one : many));
    };
    add(libraries, "LIBRARY", "LIBRARIES");
    add(palettes, "THEME PALETTE", "THEME PALETTES");
    add(fonts, "FONT", "FONTS");
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += i + 1 == parts.size() ? " AND " : ", ";
        out += parts[i];
    }
    return out;
}

std::vector<std::string> fit_legend(const std::vector<std::pair<std::string, std::size_t>>& tally,
                                    const std::vector<float>& chip_widths, float other_width, float available) {
    auto shown_for = [&](std::size_t places) {
        std::vector<std::string> names;
        float used = 0.0f;
        bool folded = false;
        for (std::size_t i = 0; i < tally.size(); ++i) {
            if (i < places || is_copyleft(tally[i].first)) {
                names.push_back(tally[i].first);
                used += chip_widths[i];
            } else {
                folded = true;
            }
        }
        if (folded) used += other_width;
        std::size_t chips = names.size() + (folded ? 1 : 0);
        if (chips > 1) used += 6.0f * static_cast<float>(chips - 1);
        return std::pair(names, used <= available);
    };
    std::size_t places = 5;
    for (std::size_t n = 6; n <= 10; ++n) {
        if (!shown_for(n).second) break;
        places = n;
    }
    return shown_for(places).first;
}

std::vector<LegendEntry> legend_entries(const std::vector<std::pair<std::string, std::size_t>>& tally,
                                        const std::vector<std::string>& named_licences) {
    std::vector<LegendEntry> out;
    std::size_t other = 0;
    bool folded = false;
    for (const auto& [licence, count] : tally) {
        if (std::find(named_licences.begin(), named_licences.end(), licence) != named_licences.end()) {
            out.push_back({licence, count});
        } else {
            other += count;
            folded = true;
        }
    }
    if (folded) out.push_back({std::string(kOther), other});
    return out;
}

LegendLayout legend_entry_layout(const KitContext& kit, std::string_view name, std::size_t count, Color32 name_colour) {
    return {face_text(kit, name, 12.5f, 520.0f, name_colour, 280.0f),
            face_text(kit, std::to_string(count), 11.5f, 500.0f, kit.theme.text_faint, 60.0f)};
}

float legend_entry_width(const KitContext& kit, std::string_view name, std::size_t count) {
    return text_width(kit, name, 12.5f, 520.0f) + 42.0f + text_width(kit, std::to_string(count), 11.5f, 500.0f);
}

bool component_shows(const OpenSourceComponent& c, std::string_view display, const std::optional<std::string>& selected,
                     const std::vector<std::string>& named_licences, std::string_view filter) {
    if (selected) {
        if (*selected == kOther) {
            if (std::find(named_licences.begin(), named_licences.end(), display) != named_licences.end()) return false;
        } else if (display != *selected) {
            return false;
        }
    }
    const std::string query = lower_text(mdtext::trim_white(filter));
    if (query.empty()) return true;
    for (std::string_view field : {c.name, c.licence, display}) {
        if (lower_text(field).find(query) != std::string::npos) return true;
    }
    return kind_word(c.kind).find(query) != std::string::npos;
}

OpenSourcePage::OpenSourcePage(std::span<const OpenSourceComponent> components) : components_(components) {
    if (components_.data() == credited_components().data()) {
        labels_ = display_licences();
    } else {
        for (const OpenSourceComponent& c : components_) labels_.push_back(licence_display(c.licence));
    }
    tally_ = licence_tally(components_);
}

Icon OpenSourcePage::icon() const { return builtin_icon_or_none("info"); }

void OpenSourcePage::ui(PageContext& context) {
    const KitContext kit = context.kit();
    const Theme& t = context.theme;
    const float w = available_width();
    ImDrawList* dl = region_painter();

    // The product card.
    const ImRect card = allocate_rect(w, 74.0f);
    fill(dl, card, 9.0f, t.chrome);
    outline(dl, card, 9.0f, 1.0f, t.border);
    const ImRect tile = centred({card.Min.x + 18.0f + 22.0f, card.GetCenter().y}, 44.0f, 44.0f);
    fill(dl, tile, 12.0f, t.accent);
    GalleyPtr mark = face_text(kit, "t", 24.0f, 720.0f, t.on_accent, 44.0f);
    draw_text(dl, mark, tile.GetCenter() - ImVec2(width_of(mark) / 2, height_of(mark) / 2), t.on_accent);
    GalleyPtr product = face_text(kit, "tavrik", 18.0f, 700.0f, t.heading, 300.0f);
    const ImVec2 name_at(tile.Max.x + 14.0f, card.Min.y + 14.0f);
    draw_text(dl, product, name_at, t.heading);
    chip_button(kit, name_at.x + width_of(product) + 8.0f, name_at.y + height_of(product) / 2, "v" + context.version,
              Icon{}, Tone::Soft);
    GalleyPtr blurb = plain_text("A notes app for Markdown files in a folder, built on the work of these projects.",
                                 12.5f, t.text_muted, std::max(w - 90.0f, 40.0f));
    draw_text(dl, blurb, {name_at.x, card.Min.y + 40.0f}, t.text_muted);
    allocate_rect(w, 24.0f);

    // The tally, heading, bar and legend.
    std::size_t kinds[3] = {0, 0, 0};
    for (const OpenSourceComponent& c : components_) ++kinds[static_cast<std::size_t>(c.kind) % 3];
    const std::vector<std::pair<std::string, std::size_t>>& tally = tally_;
    const float sample = text_width(kit, "Apache-2.0", 12.5f, 520.0f);
    auto chip_width = [&](std::string_view licence, std::size_t count) { return legend_entry_width(kit, licence, count); };
    if (legend_width_ != w || legend_sample_ != sample) {
        std::vector<float> widths;
        for (const auto& [licence, count] : tally) widths.push_back(chip_width(licence, count));
        std::size_t other = 0;
        for (const auto& [licence, count] : tally) other += count;
        legend_named_ = fit_legend(tally, widths, chip_width(kOther, other), w);
        legend_width_ = w;
        legend_sample_ = sample;
    }
    section_title(kit,
                  "BUILT WITH " + kinds_phrase(kinds[0], kinds[1], kinds[2]) + " UNDER " + std::to_string(tally.size()) +
                      " LICENSES",
                  0.0f);
    allocate_rect(w, 8.0f);
    const std::vector<LegendEntry> entries = legend_entries(tally, legend_named_);
    const std::vector<Color32> colours = legend_colours(t, entries);
    {
        const ImRect bar = allocate_rect(w, 8.0f);
        std::size_t total = 0;
        for (const LegendEntry& e : entries) total += e.count;
        const float spread = w - 3.0f * static_cast<float>(entries.empty() ? 0 : entries.size() - 1);
        float x = bar.Min.x;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const float seg = std::max(spread * static_cast<float>(entries[i].count) / static_cast<float>(std::max<std::size_t>(total, 1)), 4.0f);
            Color32 c = colours[i];
            if (selected_licence && *selected_licence != entries[i].licence) c = c.scaled(0.25f);
            ImDrawFlags corners = ImDrawFlags_RoundCornersNone;
            if (i == 0) corners |= ImDrawFlags_RoundCornersLeft;
            if (i + 1 == entries.size()) corners |= ImDrawFlags_RoundCornersRight;
            dl->AddRectFilled({x, bar.Min.y}, {x + seg, bar.Max.y}, c.to_imgui(), corners == ImDrawFlags_RoundCornersNone ? 1.0f : 4.0f,
                              corners == ImDrawFlags_RoundCornersNone ? ImDrawFlags_RoundCornersAll : corners);
            x += seg + 3.0f;
        }
    }
    allocate_rect(w, 10.0f);
    {
        float used = 0.0f;
        ImRect line;
        bool started = false;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const float cw = chip_width(entries[i].licence, entries[i].count);
            if (!started || used + cw > w) {
                line = allocate_rect(w, 26.0f);
                used = 0.0f;
                started = true;
            }
            const ImRect chip(line.Min.x + used, line.Min.y + 1.0f, line.Min.x + used + cw - 6.0f, line.Min.y + 25.0f);
            used += cw;
            Response r = interact(chip, id_with(make_id("license-legend"), entries[i].licence), Sense::clicks());
            point_when_hovered(r);
            const bool selected = selected_licence == entries[i].licence;
            const bool other_selected = selected_licence && !selected;
            if (selected || r.hovered) fill(dl, chip, 6.0f, selected ? t.active : t.hover);
            circle(dl, {chip.Min.x + 10.0f, chip.GetCenter().y}, 3.5f, other_selected ? colours[i].scaled(0.35f) : colours[i]);
            const Color32 text_colour = other_selected ? t.text_faint : t.text;
            const LegendLayout laid = legend_entry_layout(kit, entries[i].licence, entries[i].count, text_colour);
            draw_text(dl, laid.name, {chip.Min.x + 20.0f, chip.GetCenter().y - height_of(laid.name) / 2}, text_colour);
            draw_text(dl, laid.count,
                      {chip.Min.x + 26.0f + width_of(laid.name), chip.GetCenter().y - height_of(laid.count) / 2},
                      t.text_faint);
            if (r.clicked) {
                selected_licence = selected ? std::nullopt : std::optional<std::string>(entries[i].licence);
                open = false;
            }
        }
    }
    allocate_rect(w, 14.0f);
    const std::string before = filter;
    text_input({.icon = builtin_icon_or_none("search"), .kit = kit, .id = make_id("open-source-filter"), .buffer = filter,
                .placeholder = "Filter by name or license", .height = 30.0f});
    if (filter != before) open = false;
    allocate_rect(w, 8.0f);

    bool any = false;
    for (std::size_t i = 0; i < components_.size(); ++i) {
        const OpenSourceComponent& c = components_[i];
        if (!component_shows(c, labels_[i], selected_licence, legend_named_, filter)) continue;
        any = true;
        const bool is_open = open && open_index == i;
        // A row out of sight only takes its space; an open one is drawn for its details.
        if (!is_open && skip_if_hidden(36.0f)) continue;
        Response row = allocate(w, 36.0f, id_with(make_id("open-source-row"), i), Sense::clicks());
        const ImRect& r = row.rect;
        if (is_open || row.hovered) fill(dl, r, 6.0f, is_open ? t.active : t.hover);
        kit_icon(t, dl, builtin_icon_or_none(is_open ? "chevron-down" : "chevron-right"),
                 centred({r.Min.x + 14.0f, r.GetCenter().y}, 12.0f, 12.0f), t.text_faint);
        const float pill_left = r.Max.x - 10.0f - text_width(kit, labels_[i], 11.5f, 560.0f) - 16.0f;
        chip_button(kit, pill_left, r.GetCenter().y, labels_[i], Icon{}, Tone::Tag);
        GalleyPtr name = face_text(kit, c.name, 13.5f, 560.0f, t.heading, std::max(pill_left - r.Min.x - 110.0f, 40.0f));
        draw_text(dl, name, {r.Min.x + 28.0f, r.GetCenter().y - height_of(name) / 2}, t.heading);
        const float after = r.Min.x + 28.0f + width_of(name) + 8.0f;
        if (c.kind == ComponentKind::ThemePalette) {
            chip_button(kit, after, r.GetCenter().y, "Theme", builtin_icon_or_none("appearance"), Tone::Soft);
        } else if (c.kind == ComponentKind::Font) {
            chip_button(kit, after, r.GetCenter().y, "Font", builtin_icon_or_none("text"), Tone::Soft);
        } else {
            GalleyPtr version = face_text(kit, c.version, 12.0f, 450.0f, t.text_faint, 100.0f);
            draw_text(dl, version, {after, r.GetCenter().y - height_of(version) / 2}, t.text_faint);
        }
        point_when_hovered(row);
        if (row.clicked) {
            open = !is_open;
            open_index = i;
        }
        if (!is_open || !open) continue;
        // The details, indented 28 points.
        allocate_rect(w, 4.0f);
        ImGui::Indent(28.0f);
        if (!c.description.empty()) hint_text(kit, c.description, t.text_muted, Icon{});
        if (!c.licence.empty() && c.licence != labels_[i]) {
            hint_text(kit, "Offered under " + std::string(c.licence) + "; tavrik uses it under " + labels_[i] + ".",
                      t.text_faint, Icon{});
        }
        if (!c.url.empty()) {
            std::string_view shown = c.url;
            if (shown.starts_with("https://")) shown.remove_prefix(8);
            Response link = text_link_button(kit, id_with(id_with(make_id("repository"), c.name), c.version), shown,
                                             ImGui::GetCursorScreenPos().x + 20.0f, ImGui::GetCursorScreenPos().y + 13.0f);
            kit_icon(t, dl, builtin_icon_or_none("link"), centred({ImGui::GetCursorScreenPos().x + 7.0f, ImGui::GetCursorScreenPos().y + 13.0f}, 14.0f, 14.0f),
                     t.text_faint);
            allocate_rect(available_width(), 26.0f);
            if (link.clicked) context.push(settings_action::OpenUrl{std::string(c.url)});
        }
        if (c.licence_files.empty()) {
            hint_text(kit,
                      "Its package ships no license file. It's released under " +
                          (c.licence.empty() ? std::string("the license its repository names") : labels_[i]) + "." +
                          (c.holder.empty() ? std::string() : " Copyright its authors: " + std::string(c.holder) + "."),
                      t.text_muted, Icon{});
            std::vector<std::string> linked;
            for (std::string_view id_view : licence_ids(labels_[i])) {
                const std::string id(id_view);
                // One link per licence, however often the expression names it.
                if (id == "Unknown" || std::find(linked.begin(), linked.end(), id) != linked.end()) continue;
                linked.push_back(id);
                const ImVec2 at = ImGui::GetCursorScreenPos();
                Response link = text_link_button(kit, id_with(id_with(make_id("spdx"), c.name), id), id + " license text",
                                                 at.x + 20.0f, at.y + 12.0f);
                allocate_rect(available_width(), 24.0f);
                if (link.clicked) context.push(settings_action::OpenUrl{"https://spdx.org/licenses/" + id + ".html"});
            }
        }
        for (const ComponentLicenceFile& file : licence_sections(c, labels_[i])) {
            section_title(kit, file.file_name, 0.0f);
            const float pw = available_width();
            GalleyPtr body = plain_text(file.text, 11.5f, t.text_muted, pw - 28.0f);
            const ImRect panel = allocate_rect(pw, height_of(body) + 28.0f);
            fill(dl, panel, 9.0f, t.chrome);
            outline(dl, panel, 9.0f, 1.0f, t.border);
            draw_text(dl, body, panel.Min + ImVec2(14.0f, 14.0f), t.text_muted);
        }
        allocate_rect(available_width(), 10.0f);
        ImGui::Unindent(28.0f);
    }
    if (!any) {
        empty_state(EmptyState{.kit = kit, .title = "Nothing matches that",
                               .description = "Try another name or license, or clear the filter."});
    }
    allocate_rect(w, 16.0f);
}

std::unique_ptr<SettingsPage> make_open_source_page() { return std::make_unique<OpenSourcePage>(credited_components()); }

}  // namespace tavrik
