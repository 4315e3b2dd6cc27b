#pragma once
// UTF-8 validity, as the state containers and the vault body check their texts.

#include <string_view>

namespace tavrik {

bool is_utf8(std::string_view bytes);

}  // namespace tavrik
