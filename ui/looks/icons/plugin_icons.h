#pragma once
// Icons plugins bring: a picture file (SVG or a raster picture) or a drawing made by the
// plugin's script, registered under a custom icon name and stored in `custom_icon_pictures`.
// The table of plugin names that says whose an icon is lives beside the pictures
// (ui/kit/paint/icon_owners.h), where the icon picker reads it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/result.h"
#include "ui/kit/paint/icon_owners.h"
#include "ui/kit/paint/icon_pictures.h"

namespace tavrik {

// The index of `name` in the registry: lower-case letters, digits, ".", "-" and "_" only, and
// not a built-in icon's name.
Result<std::uint32_t> register_icon_name(std::string_view name, Icon fallback);

// Frames of an SVG animation, one complete SVG text each, with their playback.
struct SampledSvgAnimation {
    std::vector<std::string> frames;
    double seconds = 0.0;
    bool loop = true;
};
// The animated-SVG sampler the application installs at start-up; until then every SVG is a
// still picture.
using AnimatedSvgSampler = std::function<std::optional<SampledSvgAnimation>(std::string_view svg, int max_frames, int fps)>;
void set_animated_svg_sampler(AnimatedSvgSampler sampler);
std::optional<SampledSvgAnimation> sample_animated_svg(std::string_view svg, int max_frames, int fps);

// A plugin's picture (at most 8 MiB): SVG when its first non-blank byte is "<", else a raster
// picture; a white mask when `tint` is set. A name that is registered keeps its number.
Result<Icon> load_icon_image(std::string_view name, std::string_view bytes, bool tint, Icon fallback);

// Registers a drawing under the name; a drawing a script made is checked before it gets here
// (`register_drawn_icon`).
Result<Icon> register_script_icon(std::string_view name, std::shared_ptr<const ScriptIconDrawing> drawing,
                                  Icon fallback);

// Drops the picture of a registered custom icon; it keeps its name and shows its fallback.
void forget_icon_picture(std::string_view name);

}  // namespace tavrik
