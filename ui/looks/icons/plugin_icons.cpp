#include "ui/looks/icons/plugin_icons.h"

#include <algorithm>
#include <mutex>

#include "shared/quote.h"
#include "shared/utf8.h"
#include "ui/looks/icons/icon_decode.h"
#include "ui/kit/paint/icon_svg.h"
#include "ui/kit/paint/icon_names.h"

namespace tavrik {
namespace {

constexpr int sampler_max_frames = 96;
constexpr int sampler_fps = 24;

std::mutex sampler_mutex;
AnimatedSvgSampler& sampler_slot() {
    static AnimatedSvgSampler sampler;
    return sampler;
}

}  // namespace

Result<std::uint32_t> register_icon_name(std::string_view name, Icon fallback) {
    const bool allowed = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
    });
    if (!allowed)
        return make_error(curly_quoted(lossy_utf8(name)) +
                          " can't name an icon: use lowercase letters, digits, dots and dashes");
    const Icon icon = register_custom_icon(name, fallback);
    if (!icon.is_named())
        return make_error(curly_quoted(lossy_utf8(name)) +
                          " is a built-in icon; icon packs are what replace those");
    return icon.custom;
}

void set_animated_svg_sampler(AnimatedSvgSampler sampler) {
    std::lock_guard lock(sampler_mutex);
    sampler_slot() = std::move(sampler);
}

std::optional<SampledSvgAnimation> sample_animated_svg(std::string_view svg, int max_frames, int fps) {
    AnimatedSvgSampler sampler;
    {
        std::lock_guard lock(sampler_mutex);
        sampler = sampler_slot();
    }
    if (!sampler) return std::nullopt;
    return sampler(svg, max_frames, fps);
}

Result<Icon> load_icon_image(std::string_view name, std::string_view bytes, bool tint, Icon fallback) {
    Result<std::uint32_t> index = register_icon_name(name, fallback);
    if (!index) return std::move(index).take_error();
    const std::string unreadable =
        "the image for " + curly_quoted(lossy_utf8(name)) + " isn't an SVG or PNG that can be read";
    if (bytes.size() > max_picture_file_bytes) return make_error(unreadable);

    if (is_utf8(bytes)) {
        if (std::optional<SampledSvgAnimation> sampled = sample_animated_svg(bytes, sampler_max_frames, sampler_fps);
            sampled && !sampled->frames.empty()) {
            AnimatedIconPicture anim;
            anim.seconds = sampled->seconds;
            anim.loop = sampled->loop;
            anim.tint = tint;
            for (const std::string& frame : sampled->frames) {
                std::optional<RgbaPixels> px = render_icon_svg(frame);
                if (!px) {
                    anim.frames.clear();
                    break;
                }
                if (tint) make_mask(*px);
                anim.frames.push_back(std::move(*px));
            }
            if (!anim.frames.empty()) {
                set_custom_icon_picture(*index, std::move(anim));
                return Icon::named(*index);
            }
        }
    }

    const std::size_t first = bytes.find_first_not_of(" \t\r\n");
    std::optional<RgbaPixels> pixels =
        first != std::string_view::npos && bytes[first] == '<' ? render_icon_svg(bytes) : decode_icon_picture(bytes);
    if (!pixels) return make_error(unreadable);
    if (tint) make_mask(*pixels);
    set_custom_icon_picture(*index, StillIconPicture{std::move(*pixels), nullptr, tint});
    return Icon::named(*index);
}

Result<Icon> register_script_icon(std::string_view name, std::shared_ptr<const ScriptIconDrawing> drawing,
                                  Icon fallback) {
    if (!drawing) return make_error("the drawing for " + curly_quoted(lossy_utf8(name)) + " is empty");
    Result<std::uint32_t> index = register_icon_name(name, fallback);
    if (!index) return std::move(index).take_error();
    set_custom_icon_picture(*index, std::move(drawing));
    return Icon::named(*index);
}

void forget_icon_picture(std::string_view name) {
    if (std::optional<Icon> icon = icon_from_name(name); icon && icon->is_named()) remove_custom_icon_picture(icon->custom);
}

}  // namespace tavrik
