#pragma once
// The check of a manifest's inline syntax kinds and named colours: names, markers, colour
// values, follows and circles of colours that follow each other. Every entry is checked;
// counts over the limits are reported once. Linear in the number of entries.

#include <string>
#include <vector>

#include "plugin/manifest_reader/raw_manifest.h"

namespace tavrik {

inline constexpr std::size_t kMaxSyntaxKinds = 16;
inline constexpr std::size_t kMaxColors = 32;

std::vector<std::string> check_looks(const std::vector<SyntaxSpec>& syntax, const std::vector<ColorSpec>& colors);

// 1 to 32 bytes of a-z, 0-9, "-" and "_".
bool is_look_name(std::string_view name);
// "#" and 3, 6 or 8 hex digits the colour parser accepts.
bool is_hex_color(std::string_view text);

}  // namespace tavrik
