#include "app/launch/preview/chart_icon.h"

#include <array>

#include "ui/kit/paint/icon_names.h"
#include "ui/looks/icons/drawn_icons.h"

namespace tavrik {
namespace {

Value chart_shape(std::string_view kind, ValueMap fields) {
    fields.emplace("kind", std::string(kind));
    return Value(std::move(fields));
}

Value at(double x, double y) { return Value(ValueList{x, y}); }

}  // namespace

void register_chart_icon() {
    // The demo's chart, drawn the way a plugin's script draws an icon: two axes and three bars.
    ValueList drawing;
    drawing.push_back(chart_shape("path", {{"points", ValueList{at(2.5, 2.0), at(2.5, 13.5), at(14.0, 13.5)}}, {"width", 1.4}}));
    for (const auto& [x0, y0, x1, y1] : {std::array{4.8, 8.5, 6.8, 11.8}, std::array{8.3, 4.5, 10.3, 11.8},
                                         std::array{11.8, 7.0, 13.8, 11.8}})
        drawing.push_back(chart_shape("fill_rect", {{"min", at(x0, y0)}, {"max", at(x1, y1)}, {"corner", 0.6}}));
    // A fixed drawing within the box: it can't be refused.
    (void)register_drawn_icon("demo.chart", PlainData(std::move(drawing)), builtin_icon("list").value_or(Icon()));
}

}  // namespace tavrik
