#pragma once
// The tab of the sample dashboard view (`tavrik.sample.dashboard`) that the Dashboard preview
// opens: titled "Dashboard", with the demo's drawn chart icon, drawing the dashboard 40 points
// below the top of its area.

#include <optional>
#include <string>
#include <string_view>

#include "app/process/area_state/view_kinds.h"

namespace tavrik {

inline constexpr std::string_view kSampleDashboardView = "tavrik.sample.dashboard";

class SampleDashboard final : public PluginView {
public:
    std::string tab_title() const override;
    // `demo.chart` once registered, else the built-in `list`.
    std::optional<Icon> tab_icon() const override;
    void show(AreaViewContext& ctx) override;
};

}  // namespace tavrik
