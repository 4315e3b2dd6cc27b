#pragma once
// The status bar's live sources of items: each is asked afresh every frame while a note is
// current, beside the items plugins put there, and the lot handed to the bar in its order.

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "ui/shell/status/status_bar.h"
#include "ui/shell/status/status_items.h"

namespace tavrik {

using StatusSource = std::function<std::optional<StatusItem>(const StatusContext&)>;

// Appends the source under its owner's plugin id; it is asked after the ones added before it.
void add_status_source(StatusItems& store, std::string_view plugin, StatusSource source);

// The bar's items for the current note: plugin items and what each source gives for
// `context`, stably sorted by `order`.
std::vector<BarStatusItem> status_items_for(const StatusItems& store, const StatusContext& context);

}  // namespace tavrik
