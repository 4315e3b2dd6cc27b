#pragma once
// A compact one-line text of a view tree for the tests: kind names and their main fields.

#include <string>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "shared/number.h"
#include "shared/overloaded.h"
#include "ui/views/view_parts/view_part.h"

namespace tavrik {

namespace view_outline_detail {

inline void outline_into(std::string& out, const ViewPart& part);

inline void outline_items(std::string& out, const std::vector<ViewPart>& items) {
    out += '[';
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ' ';
        outline_into(out, items[i]);
    }
    out += ']';
}

inline void outline_into(std::string& out, const ViewPart& part) {
    std::visit(Overloaded{
                   [&](const view_part::Column& p) { out += "column"; outline_items(out, p.items); },
                   [&](const view_part::Columns& p) { out += "columns"; outline_items(out, p.items); },
                   [&](const view_part::Caption& p) { out += fmt::format("caption({})", p.text); },
                   [&](const view_part::Note& p) { out += fmt::format("note({})", p.text); },
                   [&](const view_part::Header& p) { out += fmt::format("header({})", p.title); },
                   [&](const view_part::Fact& p) { out += fmt::format("fact({}={})", p.name, p.value); },
                   [&](const view_part::Stats& p) { out += fmt::format("stats({})", p.items.size()); },
                   [&](const view_part::Chips& p) { out += fmt::format("chips({})", fmt::join(p.chips, ",")); },
                   [&](const view_part::Row& p) { out += fmt::format("row({}{})", p.text, p.actions.empty() ? "" : fmt::format(" a{}", p.actions.size())); },
                   [&](const view_part::Block& p) { out += fmt::format("block({})", p.title); },
                   [&](const view_part::Progress& p) { out += fmt::format("progress({})", plain_decimal(p.value)); },
                   [&](const view_part::Button& p) { out += fmt::format("button({})", p.label); },
                   [&](const view_part::Empty& p) { out += fmt::format("empty({})", p.title); },
                   [&](const view_part::Divider&) { out += "divider"; },
                   [&](const view_part::Space& p) { out += fmt::format("space({})", plain_decimal_f32(p.size)); },
                   [&](const view_part::Switch& p) { out += fmt::format("switch({}{})", p.label, p.on ? " on" : ""); },
                   [&](const view_part::Check& p) { out += fmt::format("check({}{})", p.text, p.done ? " done" : ""); },
                   [&](const view_part::Input& p) { out += fmt::format("input({})", p.target.value_or("")); },
                   [&](const view_part::Segmented& p) { out += fmt::format("segmented({}@{})", p.options.size(), p.selected); },
                   [&](const view_part::Select& p) { out += fmt::format("select({}@{})", p.options.size(), p.selected); },
                   [&](const view_part::Pill& p) { out += fmt::format("pill({})", p.text); },
                   [&](const view_part::Sparkline& p) { out += fmt::format("sparkline({})", p.values.size()); },
                   [&](const view_part::Tiles& p) { out += fmt::format("tiles({})", p.items.size()); },
                   [&](const view_part::Range& p) { out += fmt::format("range({}..{} in {}..{})", plain_decimal(p.low), plain_decimal(p.high), plain_decimal(p.min), plain_decimal(p.max)); },
                   [&](const view_part::Fold& p) { out += fmt::format("fold({}{})", p.title, p.open ? "" : " closed"); outline_items(out, p.items); },
                   [&](const view_part::Bars& p) { out += fmt::format("bars({})", p.values.size()); },
                   [&](const view_part::Metrics& p) { out += fmt::format("metrics({})", p.items.size()); },
                   [&](const view_part::Markdown& p) { out += fmt::format("markdown({})", p.text.size()); },
                   [&](const view_part::Code& p) { out += fmt::format("code({}{})", p.language.value_or(""), p.numbers ? "" : " plain"); },
                   [&](const view_part::Lanes& p) { out += fmt::format("lanes({})", p.lanes.size()); },
                   [&](const view_part::Page& p) { out += fmt::format("page({})", p.title); out += '{'; outline_into(out, *p.view); out += '}'; },
                   [&](const view_part::Entering& p) { out += "enter:"; outline_into(out, *p.inner); },
                   [&](const view_part::Error& p) { out += fmt::format("error({})", p.text); },
               },
               part.data);
}

}  // namespace view_outline_detail

inline std::string view_part_outline(const ViewPart& part) {
    using namespace view_outline_detail;
    std::string out;
    outline_into(out, part);
    return out;
}

}  // namespace tavrik
