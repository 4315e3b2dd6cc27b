#pragma once
// The layout text of the tab groups' split tree, kept in a vault's workspace: a leaf is "g"
// and its group's index in the saved order (0 when missing); a split is "c(" for children one
// above the other or "r(" for side by side, its children as "share node" separated by ",",
// then ")"; each share with exactly four decimals. r(0.5000 g0,0.5000 g1) is two groups side
// by side.

#include <string>
#include <vector>

#include "app/tabs/tab_groups.h"

namespace tavrik {

void write_group_layout(const SplitNode& node, const std::vector<GroupId>& order, std::string& out);

}  // namespace tavrik
