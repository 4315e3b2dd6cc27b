#include "app/launch/preview/sample_dashboard.h"

#include <imgui.h>

#include "app/process/area_state/view_context.h"
#include "app/area/editors/dashboard.h"
#include "ui/kit/paint/icon_names.h"

namespace tavrik {

std::string SampleDashboard::tab_title() const { return "Dashboard"; }

std::optional<Icon> SampleDashboard::tab_icon() const {
    if (std::optional<Icon> chart = icon_from_name("demo.chart")) return chart;
    return builtin_icon("list");
}

void SampleDashboard::show(AreaViewContext& ctx) {
    if (!ctx.theme || !ctx.face) return;
    ImGui::Dummy(ImVec2(0.0f, 40.0f));
    show_dashboard(KitContext{*ctx.theme, *ctx.face}, ctx);
}

}  // namespace tavrik
