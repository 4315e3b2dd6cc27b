#pragma once
// Plugin ids: at least two "."-separated parts of 1 to 40 of a-z, 0-9 and "-", a part not
// starting or ending with "-"; a first part "tavrik" is reserved. Checked wherever an id
// arrives from outside or is about to become part of a path.

#include <string>
#include <string_view>

#include "shared/result.h"

namespace tavrik {

Result<std::string> check_plugin_id(std::string_view text);

}  // namespace tavrik
