#include "app/launch/preview/chart_icon.h"

#include <memory>

#include "ui/looks/icons/plugin_icons.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/paint/icon_pictures.h"

namespace tavrik {
namespace {

class ChartDrawing final : public ScriptIconDrawing {
public:
    bool has_motion() const override { return false; }

    void paint(ImDrawList* dl, const ImRect& square, Color32 tint, double) const override {
        const float s = square.GetWidth() / 16.0f;
        const auto at = [&](float x, float y) { return ImVec2(square.Min.x + x * s, square.Min.y + y * s); };
        const ImU32 colour = tint.to_imgui();
        const ImVec2 axes[] = {at(2.5f, 2.0f), at(2.5f, 13.5f), at(14.0f, 13.5f)};
        dl->AddPolyline(axes, 3, colour, ImDrawFlags_None, 1.4f * s);
        struct Bar {
            float x0, y0, x1, y1;
        };
        for (const Bar& bar : {Bar{4.8f, 8.5f, 6.8f, 11.8f}, Bar{8.3f, 4.5f, 10.3f, 11.8f}, Bar{11.8f, 7.0f, 13.8f, 11.8f}}) {
            dl->AddRectFilled(at(bar.x0, bar.y0), at(bar.x1, bar.y1), colour, 0.6f * s);
        }
    }
};

}  // namespace

void register_chart_icon() {
    // A fixed drawing under a fixed name: it can't be refused.
    (void)register_script_icon("demo.chart", std::make_shared<const ChartDrawing>(), builtin_icon("list").value_or(Icon()),
                               {});
}

}  // namespace tavrik
