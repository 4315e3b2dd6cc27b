#pragma once
// `custom_icon_pictures`: the process-wide table from a custom icon's registry index to its
// picture, behind a lock of its own (never held together with the registry's). Plugins and
// scripts fill it; `paint_icon` turns a picture into a texture the first time it draws it.

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/kit/paint/color32.h"
#include "ui/kit/paint/icon_kind.h"
#include "ui/kit/paint/icon_pack.h"
#include "ui/kit/paint/icon_texture.h"

namespace tavrik {

// A plugin script's vector drawing in the 16 by 16 icon box. Its shapes and motions belong to
// the plugin views, which paint it; it is shared and never changes once made.
class ScriptIconDrawing {
public:
    virtual ~ScriptIconDrawing() = default;
    virtual bool has_motion() const = 0;
    virtual void paint(ImDrawList* dl, const ImRect& square, Color32 tint, double seconds) const = 0;
};

struct StillIconPicture {
    RgbaPixels pixels;  // dropped once the texture exists
    std::shared_ptr<const IconTexture> texture;
    bool tint = true;
};

struct AnimatedIconPicture {
    std::vector<RgbaPixels> frames;  // at least one
    std::vector<std::shared_ptr<const IconTexture>> textures;  // one slot per frame
    double seconds = 0.0;  // the whole animation's length
    bool loop = true;
    bool tint = true;
};

using IconPicture = std::variant<StillIconPicture, std::shared_ptr<const ScriptIconDrawing>, AnimatedIconPicture>;

// Replaces the picture of the index.
void set_custom_icon_picture(std::uint32_t index, IconPicture picture);
// Removes it; false when there was none.
bool remove_custom_icon_picture(std::uint32_t index);
bool custom_icon_picture_exists(std::uint32_t index);
bool any_custom_icon_pictures();
std::vector<std::uint32_t> custom_icon_picture_indexes();

struct IconPictureTexture {
    std::shared_ptr<const IconTexture> texture;
    bool tint = true;
};
// Picks an animation's frame: (frame count, length in seconds, loop) -> frame index.
using FramePicker = std::function<std::size_t(std::size_t count, double seconds, bool loop)>;
// The texture to draw for a still picture or animation of the index, made on first use; none
// for no picture, a script drawing, or no texture maker.
std::optional<IconPictureTexture> custom_icon_texture(std::uint32_t index, const FramePicker& pick_frame);
// The script drawing of the index, if that is its picture.
std::shared_ptr<const ScriptIconDrawing> custom_icon_drawing(std::uint32_t index);

// Every custom icon with a picture, in the pack's picture map or in the table, sorted by name
// (byte order), each once.
std::vector<Icon> custom_icons(const IconPack& pack);

}  // namespace tavrik
