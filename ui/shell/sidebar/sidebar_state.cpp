#include "ui/shell/sidebar/sidebar_state.h"

#include <algorithm>

#include "core/vault/path_compare.h"
#include "ui/kit/widgets/kit_support.h"

namespace tavrik {

bool PathOrder::operator()(std::string_view a, std::string_view b) const { return path_less(a, b); }

float clamp_sidebar_width(float width) {
    return std::min(std::max(width, sidebar_min_width), sidebar_max_width);
}

const std::vector<VaultTreeNode>& SidebarContext::items() const {
    static const std::vector<VaultTreeNode> none;
    return tree ? *tree : none;
}

SidebarSpan::SidebarSpan(const SidebarContext& ctx, std::string_view name) : ctx_(ctx) {
    if (ctx_.timing.begin && ctx_.timing.end) {
        ctx_.timing.begin(name);
        open_ = true;
    }
}

SidebarSpan::~SidebarSpan() {
    if (open_) ctx_.timing.end();
}

SidebarMenuPoint menu_point_or(ImVec2 fallback) {
    const ImVec2 p = pointer_position().value_or(fallback);
    return {p.x, p.y};
}

Id sidebar_id(std::string_view word, std::string_view key) { return id_with(make_id(word), key); }

}  // namespace tavrik
