#pragma once
// The kinds of view a tab can show besides notes, boards and drawings (the graph, the sample
// dashboard, plugins' views), each registered once under its id with a maker for new views.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/kit/paint/icon_kind.h"

namespace tavrik {

struct AreaViewContext;

// How wide a view wants its column: the whole pane, the line-width setting, or a width of its own.
struct ViewWidth {
    enum class Kind : std::uint8_t { Full, LineWidth, Points };
    Kind kind = Kind::Full;
    float points = 0.0f;  // for Points
};

// What a view tab holds; the views themselves define it.
class PluginView {
public:
    virtual ~PluginView() = default;
    virtual ViewWidth width() const { return {}; }
    // What its tab shows; empty or none: its kind's title and the plugin icon.
    virtual std::string tab_title() const { return {}; }
    virtual std::optional<Icon> tab_icon() const { return std::nullopt; }
    // Draws the view into the context's column and appends what the user asked of it.
    virtual void show(AreaViewContext&) {}
};

// Makes a view from its saved state text; none when it can't.
using ViewMaker = std::function<std::unique_ptr<PluginView>(std::string_view state)>;

struct ViewKind {
    std::string id;
    std::string title;
    ViewMaker maker;
};

// Ids compare byte for byte. Registering an id again replaces the old entry and moves the kind
// to the end of the list.
void register_view_kind(std::vector<ViewKind>& kinds, std::string_view id, std::string_view title, ViewMaker maker);
const ViewKind* find_view_kind(const std::vector<ViewKind>& kinds, std::string_view id);

}  // namespace tavrik
