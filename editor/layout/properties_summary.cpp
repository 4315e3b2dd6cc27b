#include "editor/layout/properties_summary.h"

#include <algorithm>
#include <cmath>

#include "core/markdown/unicode_text.h"
#include "editor/layout/text_formats.h"
#include "shared/utf8.h"
#include "ui/kit/text/galley.h"
#include "ui/kit/widgets/color_math.h"
#include "ui/kit/theme/color_words.h"

namespace tavrik::note_layout {

namespace {

Color32 named_colour(const Theme& th, std::string_view value) {
    std::string_view v = mdtext::trim_white(value);
    if (auto c = color_from_name(v)) return *c;
    if (auto c = parse_hex_color(v)) return Color32::from_color(*c);
    return th.text_muted;
}

}  // namespace

LineLayout layout_properties_summary(const LayoutContext& ctx,
                                     const std::vector<Property>& properties,
                                     std::size_t source_chars) {
    const Theme& th = *ctx.theme;
    const float z = ctx.zoom;
    TextFormat base;
    base.family = std::string(family_proportional);
    base.size = 13.0f * z;
    auto in = [&](Color32 c, Color32 bg = Color32::transparent()) {
        TextFormat f = base;
        f.color = c;
        f.background = bg;
        return f;
    };

    LayoutJob job;
    job.wrap.max_width = ctx.available_width;
    job.wrap.max_rows = 1;
    job.wrap.break_anywhere = true;
    if (properties.empty()) job.append("Empty properties", 0.0f, in(th.text_faint));
    for (std::size_t i = 0; i < properties.size(); ++i) {
        const Property& p = properties[i];
        job.append(p.key, i == 0 ? 0.0f : 18.0f * z, in(th.text_faint));
        const float gap = 6.0f * z;
        const std::string key = mdtext::lower_ascii(p.key);
        if (const auto* t = std::get_if<PropertyValue::Text>(&p.value.value)) {
            if (t->text.empty()) job.append("\u2014", gap, in(th.text_faint));
            else if (key == "color") job.append(t->text, gap, in(named_colour(th, t->text)));
            else job.append(t->text, gap, in(th.text_muted));
        } else if (const auto* l = std::get_if<PropertyValue::List>(&p.value.value)) {
            if (key == "tags" && !l->items.empty()) {
                for (std::size_t k = 0; k < l->items.size(); ++k)
                    job.append("#" + l->items[k], k == 0 ? gap : 5.0f * z, in(th.tag, th.tag_bg));
            } else {
                std::string joined;
                for (const std::string& item : l->items) {
                    if (!joined.empty()) joined += ", ";
                    joined += item;
                }
                job.append(joined, gap, in(th.text_muted));
            }
        } else {
            job.append("\u2026", gap, in(th.text_faint));
        }
    }

    const std::size_t shown_chars = utf8_char_count(job.text);
    LineLayout out;
    out.shaped = layout(*ctx.fonts, std::move(job));
    ResolvedFont font = ctx.fonts->resolve(family_proportional, 0.0f, 13.0f * z);
    const float row = font.font ? ctx.fonts->metrics(font).line_height : 13.0f * z;
    const float min_row = 16.0f * 1.65f * z;
    out.row_height = row;
    out.text_offset = std::round(std::max((min_row - row) * 0.5f, 0.0f));
    out.text_height = std::max(out.shaped->rect.GetHeight(), min_row);
    out.top_space = ctx.first_line_top_space;
    out.shown_to_source.assign(shown_chars + 1, 0);
    out.source_to_shown.assign(source_chars + 1, 0);
    out.kind = 0;
    out.role = 2;
    return out;
}

}  // namespace tavrik::note_layout
