#pragma once
// An icon pack as a theme carries it: pictures that replace icons (GUI textures with a tint
// flag) and file looks (an icon and a colour per file key). Reading a pack folder is
// ui/looks/icons/icon_pack_loader; the built-in pack replaces nothing.

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <imgui.h>

#include "ui/kit/paint/color32.h"
#include "ui/kit/paint/icon_kind.h"
#include "ui/kit/paint/icon_texture.h"

namespace tavrik {

struct PackPicture {
    std::shared_ptr<const IconTexture> texture;
    // Set: the picture is a white mask painted in the asked colour; clear: it keeps its own.
    bool tint = true;
};

struct FileLookEntry {
    std::optional<Icon> icon;
    std::optional<Color32> color;
    friend bool operator==(const FileLookEntry&, const FileLookEntry&) = default;
};

struct IconPack {
    std::string name = "tavrik";
    std::vector<std::string> problems;
    std::unordered_map<Icon, PackPicture> pictures;
    // Lower-case file key (an extension without its dot, or a known whole file name).
    std::unordered_map<std::string, FileLookEntry> files;
};

IconPack builtin_icon_pack();

}  // namespace tavrik
