#pragma once
// Reading an icon pack folder: its optional `pack.toml` and the pictures named after the
// icons they replace. Pictures become textures at once, no larger than 64 by 64 pixels;
// everything wrong with the folder is gathered as problem sentences, never a failure. Links,
// files over 8 MiB (SVG over 1 MiB) and pictures over 4096 pixels a side are not read.

#include <filesystem>

#include "ui/kit/paint/icon_pack.h"

namespace tavrik {

IconPack load_icon_pack(const std::filesystem::path& folder);

}  // namespace tavrik
