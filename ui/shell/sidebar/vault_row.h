#pragma once
// One vault in the vault list: a tile coloured from the name with its initial (a cloud for a
// remote vault), the name and a second line.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "ui/kit/gui/response.h"
#include "ui/kit/basics/kit_context.h"

namespace tavrik {

// djb2 with XOR over the name's bytes, 32 bits.
std::uint32_t vault_tile_hash(std::string_view name);
Color32 vault_tile_colour(const Theme& theme, std::string_view name);
// The first letter or digit of the name, upper-cased; "V" when there is none.
std::string vault_initial(std::string_view name);

Response vault_row(const KitContext& kit, const std::filesystem::path& vault,
                   std::string_view second_line, bool current);

}  // namespace tavrik
