#include "ui/looks/mark/app_mark.h"

#include "ui/kit/fonts/font_set.h"
#include "ui/kit/paint/icon_svg.h"
#include "ui/kit/paint/png_encode.h"

namespace tavrik {
namespace {

constexpr std::string_view mark_canvas_open =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1024\" height=\"1024\" viewBox=\"0 0 1024 1024\">";

std::string escape_attribute(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '"') out += "&quot;";
        else if (c == '<') out += "&lt;";
        else out += c;
    }
    return out;
}

std::string square(bool lifted) {
    return std::string("<rect x=\"100\" y=\"100\" width=\"824\" height=\"824\" rx=\"185\" fill=\"") +
           std::string(mark_square_color) + "\"" + (lifted ? " filter=\"url(#lift)\"" : "") + "/>";
}

std::optional<RgbaPixels> draw(std::string_view svg, std::uint32_t width, std::uint32_t height, double scale) {
    std::optional<RgbaPixels> px = render_svg(svg, width, height, scale);
    if (px) unpremultiply_mark(*px);
    return px;
}

}  // namespace

std::string mark_letter(const std::optional<std::string>& family, std::string_view color) {
    if (family) {
        return "<text x=\"512\" y=\"655\" text-anchor=\"middle\" font-size=\"549\" font-weight=\"760\" "
               "font-variation-settings=\"'wght' 760, 'opsz' 16\" font-family=\"" +
               escape_attribute(*family) + "\" fill=\"" + std::string(color) + "\">t</text>";
    }
    // The stem comes down, bends to the right at the foot; the bar crosses near the top.
    return "<path d=\"M480 369 V585 Q480 655 550 655 H607 M417 470 H597\" fill=\"none\" stroke=\"" +
           std::string(color) + "\" stroke-width=\"88\" stroke-linejoin=\"round\"/>";
}

std::string app_mark_svg_body(const std::optional<std::string>& family, bool full_bleed) {
    const std::string letter = mark_letter(family, mark_letter_color);
    if (full_bleed)
        return "<g transform=\"translate(512 512) scale(1.21359) translate(-512 -512)\">" + square(false) + letter + "</g>";
    return "<defs><filter id=\"lift\" x=\"-10%\" y=\"-10%\" width=\"120%\" height=\"125%\">"
           // A drop shadow from SVG 1.1 primitives, which every renderer knows.
           "<feGaussianBlur in=\"SourceAlpha\" stdDeviation=\"14\"/><feOffset dx=\"0\" dy=\"12\" result=\"moved\"/>"
           "<feFlood flood-color=\"#000\" flood-opacity=\"0.28\"/><feComposite in2=\"moved\" operator=\"in\"/>"
           "<feMerge><feMergeNode/><feMergeNode in=\"SourceGraphic\"/></feMerge>"
           "</filter></defs>" +
           square(true) + letter;
}

std::string app_mark_svg(const std::optional<std::string>& family, bool full_bleed) {
    return std::string(mark_canvas_open) + app_mark_svg_body(family, full_bleed) + "</svg>";
}

std::optional<std::string> interface_font_file() { return body_font_path(*system_font_database()); }

std::optional<std::string> mark_font_family() {
    const std::shared_ptr<const SystemFonts> system = system_font_database();
    const std::optional<std::string> path = interface_font_file();
    if (!path) return std::nullopt;
    for (const SystemFace& face : system->faces())
        if (face.path == *path && !face.families.empty()) return face.families.front();
    return std::nullopt;
}

std::optional<RgbaPixels> render_app_mark(std::uint32_t size, bool full_bleed) {
    if (size == 0 || size > 8192) return std::nullopt;
    return draw(app_mark_svg(mark_font_family(), full_bleed), size, size, size / 1024.0);
}

Result<std::string> render_app_mark_png(bool full_bleed) {
    std::optional<RgbaPixels> px = render_app_mark(1024, full_bleed);
    if (!px) return make_error("the mark couldn't be drawn");
    return encode_png(*px);
}

Result<std::string> render_mark_letter(std::string_view color) {
    const std::string svg = std::string(mark_canvas_open) + mark_letter(mark_font_family(), color) + "</svg>";
    std::optional<RgbaPixels> px = draw(svg, 1024, 1024, 1.0);
    if (!px) return make_error("the mark couldn't be drawn");
    return encode_png(*px);
}

std::optional<RgbaPixels> render_dmg_background() {
    const std::optional<std::string> family = mark_font_family();
    const std::string font = escape_attribute(family.value_or("sans-serif"));
    const std::string sq(mark_square_color);
    std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"660\" height=\"420\" viewBox=\"0 0 660 420\">"
        "<defs>"
        "<linearGradient id=\"page\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\"><stop offset=\"0\" stop-color=\"#1d1d22\"/>"
        "<stop offset=\"1\" stop-color=\"#121216\"/></linearGradient>"
        "<radialGradient id=\"under\" cx=\"25%\" cy=\"48%\" r=\"44%\"><stop offset=\"0\" stop-color=\"" + sq +
        "\" stop-opacity=\"0.34\"/><stop offset=\"0.55\" stop-color=\"" + sq + "\" stop-opacity=\"0.09\"/>"
        "<stop offset=\"1\" stop-color=\"" + sq + "\" stop-opacity=\"0\"/></radialGradient>"
        "<radialGradient id=\"beyond\" cx=\"75%\" cy=\"48%\" r=\"34%\"><stop offset=\"0\" stop-color=\"#f4f1fb\" "
        "stop-opacity=\"0.07\"/><stop offset=\"1\" stop-color=\"#f4f1fb\" stop-opacity=\"0\"/></radialGradient>"
        "<linearGradient id=\"way\" gradientUnits=\"userSpaceOnUse\" x1=\"262\" y1=\"0\" x2=\"392\" y2=\"0\">"
        "<stop offset=\"0\" stop-color=\"" + sq + "\" stop-opacity=\"0.12\"/><stop offset=\"1\" stop-color=\"" + sq +
        "\" stop-opacity=\"0.85\"/></linearGradient>"
        "</defs>"
        "<rect width=\"660\" height=\"420\" fill=\"url(#page)\"/>"
        "<rect width=\"660\" height=\"420\" fill=\"url(#under)\"/>"
        "<rect width=\"660\" height=\"420\" fill=\"url(#beyond)\"/>"
        "<rect x=\"46\" y=\"36\" width=\"32\" height=\"32\" rx=\"9\" fill=\"" + sq + "\"/>"
        "<text x=\"62\" y=\"60\" font-size=\"23\" font-weight=\"760\" text-anchor=\"middle\" font-family=\"" + font +
        "\" fill=\"" + std::string(mark_letter_color) + "\">t</text>"
        "<text x=\"90\" y=\"60\" font-size=\"24\" font-weight=\"620\" font-family=\"" + font +
        "\" fill=\"#f4f1fb\">tavrik</text>"
        "<text x=\"46\" y=\"88\" font-size=\"13\" font-family=\"" + font +
        "\" fill=\"#f4f1fb\" fill-opacity=\"0.42\">Markdown notes, boards and drawings in plain files</text>"
        "<line x1=\"262\" y1=\"200\" x2=\"390\" y2=\"200\" stroke=\"url(#way)\" stroke-width=\"2.5\" stroke-linecap=\"round\"/>"
        "<polyline points=\"381,191 392,200 381,209\" fill=\"none\" stroke=\"" + sq +
        "\" stroke-opacity=\"0.85\" stroke-width=\"2.5\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>"
        "<text x=\"330\" y=\"346\" font-size=\"13\" text-anchor=\"middle\" font-family=\"" + font +
        "\" fill=\"#f4f1fb\" fill-opacity=\"0.5\">Drag tavrik to Applications</text>"
        "</svg>";
    return draw(svg, 660, 420, 1.0);
}

std::optional<RgbaPixels> window_icon() { return render_app_mark(512, true); }

Result<std::string> encode_png(const RgbaPixels& pixels) {
    std::optional<std::string> png = encode_png(pixels.width, pixels.height, pixels.rgba);
    if (!png) return make_error("the picture couldn't be encoded as PNG");
    return std::move(*png);
}

}  // namespace tavrik
