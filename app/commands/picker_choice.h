#pragma once
// What choosing a picker's item does, by the picker's id. The palette closes first.

#include <string_view>

namespace tavrik {

struct App;

// Keys that are positions are decimal; one that is not a number or points past the kept list,
// or a choice whose kept state is gone, does nothing beyond closing the palette.
void take_picker_choice(App& app, std::string_view picker_id, std::string_view key, double now);

}  // namespace tavrik
