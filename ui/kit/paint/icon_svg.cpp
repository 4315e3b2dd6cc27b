#include "ui/kit/paint/icon_svg.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <cairo.h>
#include <librsvg/rsvg.h>

#include "shared/utf8.h"

namespace tavrik {
namespace {

struct Handle {
    RsvgHandle* handle = nullptr;
    ~Handle() {
        if (handle) g_object_unref(handle);
    }
};

// Parses from memory without a base file: librsvg then refuses every external reference.
bool open_svg(std::string_view svg, Handle& out, std::size_t limit = max_svg_text_bytes) {
    if (svg.size() > limit || !is_utf8(svg)) return false;
    GInputStream* stream = g_memory_input_stream_new_from_data(svg.data(), static_cast<gssize>(svg.size()), nullptr);
    GError* error = nullptr;
    out.handle = rsvg_handle_new_from_stream_sync(stream, nullptr, RSVG_HANDLE_FLAGS_NONE, nullptr, &error);
    g_object_unref(stream);
    if (error) g_error_free(error);
    if (!out.handle) return false;
    rsvg_handle_set_dpi(out.handle, 96.0);
    return true;
}

// The declared size: width and height in pixels, else the view box, else 100 by 100.
bool declared_size(RsvgHandle* handle, double& width, double& height) {
    if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height) && width > 0 && height > 0) return true;
    gboolean has_width = FALSE, has_height = FALSE, has_viewbox = FALSE;
    RsvgLength w, h;
    RsvgRectangle viewbox;
    rsvg_handle_get_intrinsic_dimensions(handle, &has_width, &w, &has_height, &h, &has_viewbox, &viewbox);
    if (has_viewbox && viewbox.width > 0 && viewbox.height > 0) {
        width = viewbox.width;
        height = viewbox.height;
        return true;
    }
    width = height = 100.0;
    return true;
}

// Draws into a fresh transparent canvas through `render` and gives its pixels, premultiplied RGBA.
template <typename Render>
std::optional<RgbaPixels> draw_canvas(std::uint32_t width, std::uint32_t height, Render render) {
    if (width == 0 || height == 0 || width > 16384 || height > 16384) return std::nullopt;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    cairo_t* cr = cairo_create(surface);
    const bool drawn = render(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    std::optional<RgbaPixels> out;
    if (drawn) {
        RgbaPixels px{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (std::uint32_t y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
            for (std::uint32_t x = 0; x < width; ++x) {
                const std::uint32_t argb = row[x];
                std::uint8_t* o = &px.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
                o[0] = static_cast<std::uint8_t>(argb >> 16);
                o[1] = static_cast<std::uint8_t>(argb >> 8);
                o[2] = static_cast<std::uint8_t>(argb);
                o[3] = static_cast<std::uint8_t>(argb >> 24);
            }
        }
        out = std::move(px);
    }
    cairo_surface_destroy(surface);
    return out;
}

}  // namespace

std::optional<RgbaPixels> render_icon_svg(std::string_view svg) {
    Handle h;
    if (!open_svg(svg, h)) return std::nullopt;
    double width = 0, height = 0;
    declared_size(h.handle, width, height);
    const double scale = icon_picture_side / std::max(width, height);
    const RsvgRectangle viewport{(icon_picture_side - width * scale) / 2.0, (icon_picture_side - height * scale) / 2.0,
                                 width * scale, height * scale};
    return draw_canvas(icon_picture_side, icon_picture_side, [&](cairo_t* cr) {
        GError* error = nullptr;
        const bool ok = rsvg_handle_render_document(h.handle, cr, &viewport, &error);
        if (error) g_error_free(error);
        return ok;
    });
}

std::optional<SvgSize> svg_declared_size(std::string_view svg, std::size_t limit) {
    Handle h;
    if (!open_svg(svg, h, limit)) return std::nullopt;
    SvgSize size;
    declared_size(h.handle, size.width, size.height);
    return size;
}

std::optional<RgbaPixels> render_svg(std::string_view svg, std::uint32_t width, std::uint32_t height, double scale,
                                     std::size_t limit) {
    return render_svg_transformed(svg, width, height, {scale, scale, 0.0, 0.0}, limit);
}

std::optional<RgbaPixels> render_svg_transformed(std::string_view svg, std::uint32_t width, std::uint32_t height,
                                                 SvgTransform transform, std::size_t limit) {
    const std::optional<SvgTree> tree = parse_svg_tree(svg, limit);
    if (!tree) return std::nullopt;
    return rasterize_svg_tree_transformed(width, height, transform, *tree);
}

struct SvgTreeHandle {
    RsvgHandle* handle = nullptr;
    SvgTreeHandle() = default;
    SvgTreeHandle(const SvgTreeHandle&) = delete;
    SvgTreeHandle& operator=(const SvgTreeHandle&) = delete;
    ~SvgTreeHandle() {
        if (handle) g_object_unref(handle);
    }
};

std::optional<SvgTree> parse_svg_tree(std::string_view svg, std::size_t limit) {
    Handle opened;
    if (!open_svg(svg, opened, limit)) return std::nullopt;
    auto handle = std::make_shared<SvgTreeHandle>();
    handle->handle = std::exchange(opened.handle, nullptr);
    SvgTree tree;
    declared_size(handle->handle, tree.size.width, tree.size.height);
    tree.handle = std::move(handle);
    return tree;
}

std::optional<RgbaPixels> rasterize_svg_tree(std::uint32_t width, std::uint32_t height, double scale,
                                             const SvgTree& tree) {
    return rasterize_svg_tree_transformed(width, height, {scale, scale, 0.0, 0.0}, tree);
}

std::optional<RgbaPixels> rasterize_svg_tree_transformed(std::uint32_t width, std::uint32_t height,
                                                         SvgTransform transform, const SvgTree& tree) {
    if (!tree.handle || width >= 536'870'912u) return std::nullopt;
    const RsvgRectangle viewport{0, 0, tree.size.width, tree.size.height};
    return draw_canvas(width, height, [&](cairo_t* cr) {
        cairo_translate(cr, transform.translate_x, transform.translate_y);
        cairo_scale(cr, transform.scale_x, transform.scale_y);
        GError* error = nullptr;
        const bool ok = rsvg_handle_render_document(tree.handle->handle, cr, &viewport, &error);
        if (error) g_error_free(error);
        return ok;
    });
}

void unpremultiply_mark(RgbaPixels& pixels) {
    for (std::size_t i = 0; i + 3 < pixels.rgba.size(); i += 4) {
        const std::uint8_t a = pixels.rgba[i + 3];
        if (a == 255) continue;
        for (int c = 0; c < 3; ++c) {
            const double v = a == 0 ? 0.0 : pixels.rgba[i + c] / (a / 255.0) + 0.5;
            pixels.rgba[i + c] = static_cast<std::uint8_t>(std::min(v, 255.0));
        }
    }
}

void unpremultiply_embedded(std::span<std::uint8_t> rgba) {
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const std::uint8_t a = rgba[i + 3];
        if (a == 0 || a == 255) continue;
        const float factor = 255.0f / static_cast<float>(a);
        for (int c = 0; c < 3; ++c) {
            const float v = std::floor(static_cast<float>(rgba[i + c]) * factor + 0.5f);
            rgba[i + c] = static_cast<std::uint8_t>(std::min(v, 255.0f));
        }
    }
}

}  // namespace tavrik
