#include "core/excalidraw/drawing_svg.h"

#include <fmt/format.h>

#include "core/excalidraw/drawing_shapes.h"
#include "core/excalidraw/element_edits.h"

namespace tavrik {
namespace {

constexpr std::string_view kSvgNamespace = "http://www.w3.org/2000/svg";

std::string fixed(float v, int decimals) { return fmt::format("{:.{}f}", v, decimals); }

void append_point_list(std::string& out, const std::vector<DrawingPoint>& points, bool path) {
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (path) {
            if (i > 0) out += ' ';
            out += i == 0 ? 'M' : 'L';
            out += fixed(points[i].x, 1) + ' ' + fixed(points[i].y, 1);
        } else {
            if (i > 0) out += ' ';
            out += fixed(points[i].x, 1) + ',' + fixed(points[i].y, 1);
        }
    }
}

void append_shape(std::string& out, const DrawingShape& shape, bool dark) {
    if (const auto* s = std::get_if<drawing_shape::Stroke>(&shape)) {
        out += "<path d=\"";
        append_point_list(out, s->points, true);
        out += "\" fill=\"none\" stroke=\"" + svg_color(dark, s->color) + "\" stroke-width=\"" + fixed(s->width, 1) +
               "\" stroke-linecap=\"round\" stroke-linejoin=\"round\" opacity=\"" + fixed(s->opacity, 2) + "\"";
        if (s->dash) out += " stroke-dasharray=\"" + fixed(s->dash->first, 1) + " " + fixed(s->dash->second, 1) + "\"";
        out += "/>";
    } else if (const auto* f = std::get_if<drawing_shape::Fill>(&shape)) {
        out += "<polygon points=\"";
        append_point_list(out, f->points, false);
        out += "\" fill=\"" + svg_color(dark, f->color) + "\" opacity=\"" + fixed(f->opacity, 2) + "\"/>";
    } else if (const auto* t = std::get_if<drawing_shape::Text>(&shape)) {
        const std::string_view anchor = t->align == "right" ? "end" : t->align == "center" ? "middle" : "start";
        const std::string_view family = t->font_family == 3 ? "monospace" : "sans-serif";
        for (std::size_t i = 0; i < t->lines.size(); ++i) {
            const float y = t->y + (static_cast<float>(i) * 1.25f + 1.0f) * t->font_size;
            out += "<text x=\"" + fixed(t->x, 1) + "\" y=\"" + fixed(y, 1) + "\" font-size=\"" + fixed(t->font_size, 1) +
                   "\" font-family=\"" + std::string(family) + "\" text-anchor=\"" + std::string(anchor) + "\" fill=\"" +
                   svg_color(dark, t->color) + "\" opacity=\"" + fixed(t->opacity, 2) + "\">" + escape_xml_text(t->lines[i]) +
                   "</text>";
        }
    } else if (const auto* p = std::get_if<drawing_shape::Picture>(&shape)) {
        out += "<rect x=\"" + fixed(p->min.x, 1) + "\" y=\"" + fixed(p->min.y, 1) + "\" width=\"" +
               fixed(p->max.x - p->min.x, 1) + "\" height=\"" + fixed(p->max.y - p->min.y, 1) +
               "\" fill=\"none\" stroke=\"" + svg_color(dark, "#868e96") + "\" stroke-dasharray=\"4 4\"/>";
    }
}

}  // namespace

std::string svg_color(bool dark, std::string_view color) {
    return escape_xml_text(dark && color != "transparent" ? dark_color(color) : std::string(color));
}

std::string escape_xml_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto b = static_cast<unsigned char>(c);
        // U+FFFE and U+FFFF are not XML characters either.
        if (b == 0xEF && text.substr(i + 1, 1) == "\xBF" && i + 2 < text.size() &&
            (text[i + 2] == '\xBE' || text[i + 2] == '\xBF')) {
            i += 2;
            continue;
        }
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default:
                if (b < 0x20 && c != '\t' && c != '\n' && c != '\r') break;
                out.push_back(c);
        }
    }
    return out;
}

std::string drawing_to_svg(const Drawing& drawing, bool dark, float margin) {
    const std::optional<ElementBox> box = drawing_bounds(drawing);
    if (!box) return fmt::format("<svg xmlns=\"{}\" width=\"1\" height=\"1\"/>", kSvgNamespace);
    const float w = (box->max_x - box->min_x) + 2 * margin, h = (box->max_y - box->min_y) + 2 * margin;
    const float x = box->min_x - margin, y = box->min_y - margin;
    std::string out = fmt::format("<svg xmlns=\"{}\" width=\"{}\" height=\"{}\" viewBox=\"{} {} {} {}\">", kSvgNamespace,
                                  fixed(w, 0), fixed(h, 0), fixed(x, 1), fixed(y, 1), fixed(w, 1), fixed(h, 1));
    std::vector<DrawingShape> shapes;
    for (const DrawingElement& e : drawing.elements)
        if (!e.isDeleted) element_shapes(e, shapes);
    for (const DrawingShape& shape : shapes) append_shape(out, shape, dark);
    out += "</svg>";
    return out;
}

}  // namespace tavrik
