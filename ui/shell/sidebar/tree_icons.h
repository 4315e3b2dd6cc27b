#pragma once
// Icons of tree items from the built-in icon set. Icon packs come with the appearance layer;
// until then every item takes the built-in look of its kind and no pack colour.

#include <optional>
#include <string_view>

#include "ui/kit/paint/icon.h"
#include "ui/kit/paint/icon_names.h"  // parse_icon_value, for a note's icon property

namespace tavrik {

// The built-in icon for a file of this name, by its kind.
Icon file_icon(std::string_view file_name);
// The closed or open folder.
Icon folder_icon(bool open);

}  // namespace tavrik
