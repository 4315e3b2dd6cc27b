#pragma once
// What the sidebar shows while the vault holds nothing (or no vault is open): a stack of pages
// that springs up under the pointer, a short explanation, three first steps and a drop hint.

#include <vector>

#include "ui/shell/sidebar/sidebar_state.h"

namespace tavrik {

// The pages' pose for the hover animation t (0 at rest, 1 hovered).
struct PagesPose {
    float y = 0.0f;            // Y: 0 at rest, 1 hovered, overshooting between
    float back_offset = 0.0f;  // each back page's centre from the middle
    float back_turn = 0.0f;    // the right page's turn in radians (the left one turns the other way)
    float front_rise = 0.0f;   // how far the front page stands above its rest
};
PagesPose pages_pose(float t);

// "{vault} is empty. Notes live in it as plain markdown files.", or that the vault's folder
// can't be read or isn't there any more.
std::string empty_vault_text(const SidebarContext& ctx);

void empty_vault_state(const ImRect& sidebar, const SidebarContext& ctx, std::vector<SidebarAction>& actions);

}  // namespace tavrik
