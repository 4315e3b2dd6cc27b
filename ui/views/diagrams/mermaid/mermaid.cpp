#include "ui/views/diagrams/mermaid/mermaid.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/excalidraw/drawing_svg.h"
#include "core/markdown/unicode_text.h"
#include "shared/ascii_trim.h"
#include "shared/number.h"
#include "shared/utf8.h"
#include "ui/views/diagrams/mermaid/mermaid_layout.h"

namespace tavrik {

namespace mermaid {

double text_width(std::string_view text) {
    double w = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char32_t c = next_utf8(text, i);
        // East Asian wide letters take a whole em; narrow letters are counted generously.
        w += (c >= 0x1100 && (c <= 0x115F || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
                              (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFF60) || c >= 0x1F300))
                 ? kFontSize
                 : kFontSize * 0.62;
    }
    return w;
}

std::vector<std::string> label_lines(std::string_view label) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (;;) {
        std::size_t best = std::string_view::npos, length = 0;
        for (std::string_view br : {"<br>", "<br/>", "<br />"}) {
            const std::size_t at = label.find(br, from);
            if (at < best) best = at, length = br.size();
        }
        out.emplace_back(trim_ascii_space(label.substr(from, best == std::string_view::npos ? std::string_view::npos : best - from)));
        if (best == std::string_view::npos) return out;
        from = best + length;
    }
}

double label_width(const std::vector<std::string>& lines) {
    double w = 0;
    for (const std::string& line : lines) w = std::max(w, text_width(line));
    return w;
}

namespace {

std::string num(double v) { return rounded_decimal(v, 2); }

class Svg {
public:
    explicit Svg(const MermaidTheme& theme) : theme_(theme) {}
    void rect(const Box& b, std::string_view fill, std::string_view stroke, double rx = 0, std::string_view extra = {}) {
        body_ += fmt::format(R"(<rect x="{}" y="{}" width="{}" height="{}" rx="{}" fill="{}" stroke="{}" stroke-width="1"{}/>)",
                             num(b.x), num(b.y), num(b.w), num(b.h), num(rx), theme_[fill],
                             stroke.empty() ? "none" : theme_[stroke], extra);
    }
    void polygon(const std::vector<Point>& points, std::string_view fill, std::string_view stroke) {
        body_ += R"(<polygon points=")";
        for (const Point& p : points) body_ += num(p.x) + "," + num(p.y) + " ";
        body_ += fmt::format(R"(" fill="{}" stroke="{}" stroke-width="1"/>)", theme_[fill],
                             stroke.empty() ? "none" : theme_[stroke]);
    }
    void circle(Point c, double r, std::string_view fill, std::string_view stroke) {
        body_ += fmt::format(R"(<circle cx="{}" cy="{}" r="{}" fill="{}" stroke="{}" stroke-width="1"/>)", num(c.x),
                             num(c.y), num(r), theme_[fill], stroke.empty() ? "none" : theme_[stroke]);
    }
    void line(const std::vector<Point>& points, std::string_view stroke, double width, bool dotted) {
        body_ += R"(<path d=")";
        for (std::size_t i = 0; i < points.size(); ++i)
            body_ += (i == 0 ? "M" : " L") + num(points[i].x) + " " + num(points[i].y);
        body_ += fmt::format(R"(" fill="none" stroke="{}" stroke-width="{}"{}/>)", theme_[stroke], num(width),
                             dotted ? R"( stroke-dasharray="3 3")" : "");
    }
    // An arrowhead with its tip at `tip`, pointing away from `from`.
    void arrowhead(Point from, Point tip, std::string_view colour) {
        const double dx = tip.x - from.x, dy = tip.y - from.y;
        const double len = std::hypot(dx, dy);
        if (len < 1e-9) return;
        const double ux = dx / len, uy = dy / len;
        const Point base{tip.x - ux * 9, tip.y - uy * 9};
        polygon({tip, {base.x - uy * 4.5, base.y + ux * 4.5}, {base.x + uy * 4.5, base.y - ux * 4.5}}, colour, {});
    }
    void cross(Point at, std::string_view colour) {
        line({{at.x - 5, at.y - 5}, {at.x + 5, at.y + 5}}, colour, 1.5, false);
        line({{at.x - 5, at.y + 5}, {at.x + 5, at.y - 5}}, colour, 1.5, false);
    }
    void text(const std::vector<std::string>& lines, Point centre, std::string_view colour, std::string_view anchor = "middle") {
        const double top = centre.y - static_cast<double>(lines.size()) * kLineHeight / 2 + kLineHeight * 0.75;
        for (std::size_t i = 0; i < lines.size(); ++i)
            body_ += fmt::format(R"(<text x="{}" y="{}" text-anchor="{}" fill="{}">{}</text>)", num(centre.x),
                                 num(top + static_cast<double>(i) * kLineHeight), anchor, theme_[colour], escape_xml_text(lines[i]));
    }
    std::string finish(const Box& bounds) const {
        return fmt::format(R"(<svg xmlns="http://www.w3.org/2000/svg" width="{}" height="{}" viewBox="{} {} {} {}" )"
                           R"(font-family="{}" font-size="{}">)"
                           R"(<rect x="{}" y="{}" width="{}" height="{}" fill="{}"/>{}</svg>)",
                           num(bounds.w), num(bounds.h), num(bounds.x), num(bounds.y), num(bounds.w), num(bounds.h),
                           escape_xml_text(theme_["fontFamily"]), num(kFontSize), num(bounds.x), num(bounds.y), num(bounds.w),
                           num(bounds.h), theme_["background"], body_);
    }

private:
    const MermaidTheme& theme_;
    std::string body_;
};

std::string draw_flowchart(const FlowLayout& layout, const MermaidTheme& theme) {
    Svg svg(theme);
    for (const FlowGroup& group : layout.groups) {
        if (group.box.w <= 0) continue;
        svg.rect(group.box, "clusterBkg", "clusterBorder");
        svg.text({group.title}, {group.box.cx(), group.box.y + 16}, "titleColor");
    }
    for (const FlowEdge& edge : layout.edges) {
        std::vector<Point> points = edge.points;
        if (points.size() < 2) continue;
        if (edge.arrow) {
            // The line stops at the arrowhead's base.
            Point& last = points.back();
            const Point& before = points[points.size() - 2];
            const double len = std::hypot(last.x - before.x, last.y - before.y);
            if (len > 9) last = {last.x - (last.x - before.x) / len * 8, last.y - (last.y - before.y) / len * 8};
        }
        svg.line(points, "lineColor", edge.stroke == Stroke::Thick ? 3.5 : 1.5, edge.stroke == Stroke::Dotted);
        if (edge.arrow) svg.arrowhead(edge.points[edge.points.size() - 2], edge.points.back(), "lineColor");
    }
    for (const FlowEdge& edge : layout.edges) {
        if (!edge.label_box) continue;
        svg.rect(*edge.label_box, "edgeLabelBackground", {});
        svg.text(edge.label, {edge.label_box->cx(), edge.label_box->cy()}, "textColor");
    }
    for (const FlowNode& node : layout.nodes) {
        const Box& b = node.box;
        switch (node.shape) {
            case Shape::Rect: svg.rect(b, "mainBkg", "nodeBorder"); break;
            case Shape::Round: svg.rect(b, "mainBkg", "nodeBorder", 5); break;
            case Shape::Stadium: svg.rect(b, "mainBkg", "nodeBorder", b.h / 2); break;
            case Shape::Subroutine:
                svg.rect(b, "mainBkg", "nodeBorder");
                svg.line({{b.x + 8, b.y}, {b.x + 8, b.y + b.h}}, "nodeBorder", 1, false);
                svg.line({{b.x + b.w - 8, b.y}, {b.x + b.w - 8, b.y + b.h}}, "nodeBorder", 1, false);
                break;
            case Shape::Diamond:
                svg.polygon({{b.cx(), b.y}, {b.x + b.w, b.cy()}, {b.cx(), b.y + b.h}, {b.x, b.cy()}}, "mainBkg", "nodeBorder");
                break;
            case Shape::Circle: svg.circle({b.cx(), b.cy()}, b.w / 2, "mainBkg", "nodeBorder"); break;
        }
        svg.text(node.label, {b.cx(), b.cy()}, "nodeTextColor");
    }
    return svg.finish(layout.bounds);
}

std::string draw_sequence(const SequenceLayout& layout, const MermaidTheme& theme) {
    Svg svg(theme);
    for (const SeqActor& actor : layout.actors)
        svg.line({{actor.top.cx(), actor.top.y + actor.top.h}, {actor.bottom.cx(), actor.bottom.y}}, "actorLineColor", 1, false);
    for (const SeqBlock& block : layout.blocks) {
        svg.rect(block.box, "labelBackground", "labelBoxBorderColor", 0, R"( fill-opacity="0")");
        const double tw = text_width(block.kind) + 16;
        svg.polygon({{block.box.x, block.box.y}, {block.box.x + tw, block.box.y}, {block.box.x + tw, block.box.y + 16},
                     {block.box.x + tw - 7, block.box.y + 24}, {block.box.x, block.box.y + 24}},
                    "labelBoxBkgColor", "labelBoxBorderColor");
        svg.text({block.kind}, {block.box.x + tw / 2, block.box.y + 12}, "labelTextColor");
        if (!block.text.empty())
            svg.text({"[" + block.text + "]"}, {block.box.cx() + tw / 2, block.box.y + 12}, "labelTextColor");
        for (const SeqBlock::Divider& d : block.dividers) {
            svg.line({{block.box.x, d.y}, {block.box.x + block.box.w, d.y}}, "labelBoxBorderColor", 1, true);
            if (!d.text.empty()) svg.text({"[" + d.text + "]"}, {block.box.cx(), d.y + 13}, "labelTextColor");
        }
    }
    for (const SeqActivation& a : layout.activations) svg.rect(a.box, "activationBkgColor", "activationBorderColor");
    for (const SeqActor& actor : layout.actors) {
        for (const Box& b : {actor.top, actor.bottom}) {
            if (actor.person) {
                // A figure above the name.
                const double cx = b.cx();
                svg.circle({cx, b.y + 10}, 8, "actorBkg", "actorBorder");
                svg.line({{cx, b.y + 18}, {cx, b.y + 36}}, "actorBorder", 1.5, false);
                svg.line({{cx - 12, b.y + 24}, {cx + 12, b.y + 24}}, "actorBorder", 1.5, false);
                svg.line({{cx - 10, b.y + 48}, {cx, b.y + 36}, {cx + 10, b.y + 48}}, "actorBorder", 1.5, false);
                svg.text(actor.label, {cx, b.y + 58}, "actorTextColor");
            } else {
                svg.rect(b, "actorBkg", "actorBorder", 3);
                svg.text(actor.label, {b.cx(), b.cy()}, "actorTextColor");
            }
        }
    }
    for (const SeqNote& note : layout.notes) {
        svg.rect(note.box, "noteBkgColor", "noteBorderColor");
        svg.text(note.text, {note.box.cx(), note.box.cy()}, "noteTextColor");
    }
    for (const SeqMessage& m : layout.messages) {
        std::vector<Point> points;
        Point before, tip;
        if (m.from == m.to) {
            points = {{m.x1, m.y}, {m.x1 + 40, m.y}, {m.x1 + 40, m.y + 16}, {m.x1 + 4, m.y + 16}};
            before = {m.x1 + 40, m.y + 16};
            tip = {m.x1, m.y + 16};
            svg.text(m.text, {m.x1 + 40, m.y - 4 - static_cast<double>(m.text.size()) * kLineHeight / 2}, "signalTextColor");
        } else {
            const double dir = m.x2 >= m.x1 ? 1 : -1;
            points = {{m.x1, m.y}, {m.x2 - (m.end == SeqMessage::End::Arrow ? 8 * dir : 0), m.y}};
            before = {m.x1, m.y};
            tip = {m.x2, m.y};
            svg.text(m.text, {(m.x1 + m.x2) / 2, m.y - 4 - static_cast<double>(m.text.size()) * kLineHeight / 2},
                     "signalTextColor");
        }
        svg.line(points, "lineColor", 1.5, m.dotted);
        if (m.end == SeqMessage::End::Arrow) svg.arrowhead(before, tip, "lineColor");
        else if (m.end == SeqMessage::End::Cross) svg.cross(tip, "lineColor");
        if (m.number) {
            svg.circle({m.x1, m.y}, 9, "lineColor", {});
            svg.text({std::to_string(*m.number)}, {m.x1, m.y}, "sequenceNumberColor");
        }
    }
    return svg.finish(layout.bounds);
}

// The first line that isn't blank or a comment.
std::string_view first_statement(std::string_view source) {
    std::size_t from = 0;
    while (from < source.size()) {
        const std::size_t cut = std::min(source.find('\n', from), source.size());
        const std::string_view line = trim_ascii_space(source.substr(from, cut - from));
        from = cut + 1;
        if (!line.empty() && !line.starts_with("%%")) return line;
    }
    return {};
}

}  // namespace

}  // namespace mermaid

const std::string& MermaidTheme::operator[](std::string_view name) const {
    static const std::string none = "none";
    for (const auto& [key, value] : settings)
        if (key == name) return value;
    return none;
}

MermaidTheme mermaid_base_theme(bool dark) {
    MermaidTheme t;
    if (dark) {
        t.settings = {
            {"background", "#333333"},         {"edgeLabelBackground", "#585858"}, {"labelBackground", "#585858"},
            {"primaryColor", "#1f2020"},       {"mainBkg", "#1f2020"},             {"actorBkg", "#1f2020"},
            {"labelBoxBkgColor", "#1f2020"},   {"primaryTextColor", "#e0dfdf"},    {"nodeTextColor", "#e0dfdf"},
            {"titleColor", "#f9fffe"},         {"primaryBorderColor", "#cccccc"},  {"nodeBorder", "#cccccc"},
            {"clusterBorder", "#555555"},    {"actorBorder", "#cccccc"},         {"labelBoxBorderColor", "#cccccc"},
            {"activationBorderColor", "#cccccc"}, {"actorLineColor", "#cccccc"},   {"lineColor", "#d3d3d3"},
            {"textColor", "#cccccc"},          {"actorTextColor", "#e0dfdf"},      {"signalTextColor", "#e0dfdf"},
            {"labelTextColor", "#e0dfdf"},     {"secondaryColor", "#3a3a3a"},      {"tertiaryColor", "#2d2d2d"},
            {"clusterBkg", "#2a2a2a"},       {"activationBkgColor", "#282828"},  {"noteBkgColor", "#fff5ad"},
            {"noteBorderColor", "#cccccc"},    {"noteTextColor", "#1f2020"},       {"sequenceNumberColor", "#000000"},
            {"fontFamily", "\"trebuchet ms\", verdana, arial, sans-serif"},
        };
    } else {
        t.settings = {
            {"background", "#ffffff"},         {"edgeLabelBackground", "#e8e8e8"}, {"labelBackground", "#e8e8e8"},
            {"primaryColor", "#ececff"},       {"mainBkg", "#ececff"},             {"actorBkg", "#ececff"},
            {"labelBoxBkgColor", "#ececff"},   {"primaryTextColor", "#131300"},    {"nodeTextColor", "#333333"},
            {"titleColor", "#333333"},         {"primaryBorderColor", "#9370db"},  {"nodeBorder", "#9370db"},
            {"clusterBorder", "#aaaa33"},      {"actorBorder", "#ccccff"},         {"labelBoxBorderColor", "#ccccff"},
            {"activationBorderColor", "#666666"}, {"actorLineColor", "#999999"},   {"lineColor", "#333333"},
            {"textColor", "#333333"},          {"actorTextColor", "#000000"},      {"signalTextColor", "#333333"},
            {"labelTextColor", "#000000"},     {"secondaryColor", "#ffffde"},      {"tertiaryColor", "#f4f4f4"},
            {"clusterBkg", "#ffffde"},         {"activationBkgColor", "#f4f4f4"},  {"noteBkgColor", "#fff5ad"},
            {"noteBorderColor", "#aaaa33"},    {"noteTextColor", "#333333"},       {"sequenceNumberColor", "#ffffff"},
            {"fontFamily", "\"trebuchet ms\", verdana, arial, sans-serif"},
        };
    }
    return t;
}

const std::vector<MermaidFill>& mermaid_colour_fills() {
    static const std::vector<MermaidFill> table = {
        {&EditorColors::page, {"background", "edgeLabelBackground", "labelBackground"}},
        {&EditorColors::node, {"primaryColor", "mainBkg", "actorBkg", "labelBoxBkgColor"}},
        {&EditorColors::heading, {"primaryTextColor", "nodeTextColor", "titleColor"}},
        {&EditorColors::border,
         {"primaryBorderColor", "nodeBorder", "clusterBorder", "actorBorder", "labelBoxBorderColor",
          "activationBorderColor", "actorLineColor"}},
        {&EditorColors::line, {"lineColor"}},
        {&EditorColors::text, {"textColor", "actorTextColor", "signalTextColor", "noteTextColor"}},
        {&EditorColors::group, {"secondaryColor", "tertiaryColor", "clusterBkg", "activationBkgColor"}},
        {&EditorColors::note, {"noteBkgColor"}},
        {&EditorColors::accent, {"noteBorderColor"}},
    };
    return table;
}

MermaidTheme mermaid_theme(const EditorColors& colors) {
    MermaidTheme theme = mermaid_base_theme(colors.dark);
    for (const MermaidFill& f : mermaid_colour_fills()) {
        const std::string value = svg_colour(colors.*(f.colour));
        for (std::string_view name : f.settings)
            for (auto& [key, setting] : theme.settings)
                if (key == name) setting = value;
    }
    return theme;
}

Result<std::string> render_mermaid(std::string_view source, const DiagramRequest& request) {
    const Error refused{std::string(kNotAMermaidDiagram)};
    if (source.size() > kLargestMermaidSource) return refused;
    const MermaidTheme theme = mermaid_theme(request.colors);
    using namespace mermaid;
    const std::string_view head = first_statement(source);
    if (head == "sequenceDiagram") {
        const std::optional<SequenceLayout> layout = layout_sequence(source);
        if (!layout) return refused;
        return draw_sequence(*layout, theme);
    }
    if (head.starts_with("flowchart") || head.starts_with("graph")) {
        const std::optional<FlowLayout> layout = layout_flowchart(source);
        if (!layout) return refused;
        return draw_flowchart(*layout, theme);
    }
    return refused;
}

Result<std::string> MermaidRenderer::render(std::string_view source, const DiagramRequest& request) const {
    return render_mermaid(source, request);
}

bool MermaidRenderer::accepts(std::string_view language) const {
    return mdtext::equals_ignore_ascii_case(language, "mermaid");
}

}  // namespace tavrik
