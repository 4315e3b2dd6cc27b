#include "ui/kit/basics/row_name.h"

#include "ui/kit/gui/gui_context.h"

namespace tavrik {
namespace {

Id row_name_id() { return make_id("row-name"); }

bool overlaps(const ImRect& control, const ImRect& area) {
    return control.Min.x <= area.Max.x && area.Min.x <= control.Max.x && area.Min.y <= control.Max.y &&
           control.Min.y <= area.Max.y;
}

void apply(AccessNode& node, const RowName& row) {
    if (!node.label || node.label->empty() || *node.label == row.title) {
        node.label = row.title;
        if (!row.description.empty()) node.description = row.description;
        return;
    }
    if (node.role == AccessRole::ComboBox) {
        std::string own = *node.label;
        node.label = row.title;
        node.set_value(std::move(own));
        return;
    }
    node.description = row.description.empty() ? row.title : row.title + ". " + row.description;
}

}  // namespace

bool accessibility_active() {
    GuiContext* g = gui_if_any();
    return g && g->access_tree().root() != nullptr;
}

void set_row_name(const ImRect& control_area, std::string_view title, std::string_view description) {
    if (!accessibility_active()) return;
    GuiContext& g = gui();
    g.memory().insert<RowName>(row_name_id(),
                               RowName{std::string(title), std::string(description), control_area, g.pass()});
}

void row_name_for(const Response& response) {
    GuiContext& g = gui();
    RowName* row = g.memory().get<RowName>(row_name_id());
    if (!row) return;
    if (row->pass != g.pass()) {
        g.memory().remove<RowName>(row_name_id());
        return;
    }
    if (!overlaps(response.rect, row->rect)) return;
    RowName taken = std::move(*row);
    g.memory().remove<RowName>(row_name_id());
    if (AccessNode* node = g.access_tree().find(response.id)) apply(*node, taken);
}

}  // namespace tavrik
