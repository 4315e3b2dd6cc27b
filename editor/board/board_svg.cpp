#include "editor/board/board_svg.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/board/canvas_read.h"
#include "core/board/canvas_write.h"
#include "core/excalidraw/drawing_svg.h"
#include "core/markdown/embeds.h"
#include "core/markdown/file_kinds.h"
#include "editor/board/board_geometry.h"
#include "editor/board/board_ui.h"
#include "editor/board/picture_uri.h"
#include "editor/queries/board_queries.h"
#include "fs/fs.h"
#include "fs/vault_path.h"
#include "shared/ascii_trim.h"
#include "shared/utf8.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {
namespace {

std::string one(float v) {
    char b[48];
    std::snprintf(b, sizeof b, "%.1f", static_cast<double>(v));
    return b;
}
std::string three(float v) {
    char b[48];
    std::snprintf(b, sizeof b, "%.3f", static_cast<double>(v));
    return b;
}
std::string whole(float v) {
    char b[48];
    std::snprintf(b, sizeof b, "%.0f", static_cast<double>(std::round(v)));
    return b;
}

// The straight colour as "#rrggbb" and its opacity.
std::string hex(Color32 c) {
    auto straight = [&](std::uint8_t v) -> unsigned {
        if (c.a == 0 || c.a == 255) return v;
        return std::min(255u, static_cast<unsigned>(v * (255.0f / c.a) + 0.5f));
    };
    char b[8];
    std::snprintf(b, sizeof b, "#%02x%02x%02x", straight(c.r), straight(c.g), straight(c.b));
    return b;
}
float opacity(Color32 c) { return c.a / 255.0f; }

std::string points_text(const std::vector<ImVec2>& points) {
    std::vector<Point> at;
    at.reserve(points.size());
    for (const ImVec2& p : points) at.push_back({p.x, p.y});
    std::string out;
    for (const std::string& text : point_texts(at)) out += (out.empty() ? "" : " ") + text;
    return out;
}

ImVec2 unit(ImVec2 d) {
    const float len = std::sqrt(ImLengthSqr(d));
    return len > 0 ? d / len : d;
}

std::size_t char_count(std::string_view text) { return utf8_char_count(text); }

// Words split at runs of white space.
std::vector<std::string> words_of(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

void remove_all(std::string& s, std::string_view marker) {
    for (std::size_t at; (at = s.find(marker)) != std::string::npos;) s.erase(at, marker.size());
}

std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

void write_text_body(std::string& out, const BoardNode& card, std::string_view text, const Theme& theme) {
    const std::size_t capacity = static_cast<std::size_t>(std::max((card.width - 24) / 7.28f, 8.0f));
    float baseline = card.y + 24;
    const float bottom = card.y + card.height - 6;
    int written = 0;
    for (std::string_view line : lines_of(text)) {
        if (written >= 40 || baseline > bottom) return;
        std::size_t level = 0;
        while (level < line.size() && line[level] == '#') ++level;
        std::string content(trim_blanks_and_breaks(line.substr(level)));
        if (content.empty()) {
            baseline += 8.4f;
            continue;
        }
        SvgTextStyle style;
        if (level == 0) {
            style.colour = theme.text;
        } else {
            style.size = std::max(20.0f - static_cast<float>(level), 14.0f);
            style.weight = 700;
            style.colour = theme.heading;
        }
        remove_all(content, "**");
        remove_all(content, "__");
        if (content.starts_with("- ") || content.starts_with("* ")) content.replace(0, 2, "• ");
        std::vector<std::string> wrapped;
        for (std::string& word : words_of(content)) {
            if (!wrapped.empty() && char_count(wrapped.back()) + 1 + char_count(word) <= capacity) {
                wrapped.back() += " " + word;
            } else if (wrapped.empty() || !wrapped.back().empty()) {
                wrapped.push_back(std::move(word));
            }
        }
        for (const std::string& row : wrapped) {
            if (written >= 40 || baseline > bottom) return;
            write_svg_text(out, row, style, card.x + 12, baseline);
            ++written;
            baseline += style.size * 1.45f;
        }
    }
}

void write_picture(std::string& out, const BoardNode& card, const std::string& uri) {
    out += "<image x=\"" + one(card.x + 1) + "\" y=\"" + one(card.y + 1) + "\" width=\"" + one(card.width - 2) +
           "\" height=\"" + one(card.height - 2) + "\" preserveAspectRatio=\"xMidYMid meet\" xlink:href=\"" + uri +
           "\"/>\n";
}

std::optional<std::string> plugin_card_kind(const BoardNode& card) {
    auto it = card.extra.find("tavrik");
    if (it == card.extra.end() || !it->second.is_object()) return std::nullopt;
    auto kind = it->second.find("card");
    if (kind == it->second.end() || !kind->is_string()) return std::nullopt;
    return kind->get<std::string>();
}

}  // namespace

void write_svg_head(std::string& out, float x, float y, float width, float height, Color32 background, bool draw) {
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" +
           whole(width) + "\" height=\"" + whole(height) + "\" viewBox=\"" + one(x) + " " + one(y) + " " + one(width) +
           " " + one(height) + "\">\n";
    if (draw) {
        out += "<rect x=\"" + one(x) + "\" y=\"" + one(y) + "\" width=\"" + one(width) + "\" height=\"" + one(height) +
               "\" fill=\"" + hex(background) + "\"/>\n";
    }
}

void write_svg_text(std::string& out, std::string_view text, const SvgTextStyle& style, float x, float y) {
    out += "<text x=\"" + one(x) + "\" y=\"" + one(y) +
           "\" font-family=\"system-ui, -apple-system, Segoe UI, Roboto, sans-serif\" font-size=\"" + one(style.size) +
           "\" font-weight=\"" + std::to_string(style.weight) + "\" fill=\"" + hex(style.colour) + "\" fill-opacity=\"" +
           three(opacity(style.colour)) + "\" text-anchor=\"" + style.anchor + "\">" + escape_xml_text(text) +
           "</text>\n";
}

void write_arrowhead(std::string& out, Color32 colour, ImVec2 tip, ImVec2 direction) {
    const ImVec2 d = unit(direction);
    const ImVec2 base = tip - d * 12.0f;
    const ImVec2 p(5.04f * d.y, -5.04f * d.x);
    out += "<polygon points=\"" + points_text({tip, base + p, base - p}) + "\" fill=\"" + hex(colour) +
           "\" fill-opacity=\"" + three(opacity(colour)) + "\"/>\n";
}

std::string export_board_svg(const Board& board, const Theme& theme, Fs& fs,
                             const std::optional<std::filesystem::path>& vault_root,
                             const std::optional<std::filesystem::path>& board_folder, const SvgExportOptions& options) {
    const std::vector<const BoardNode*> cards = export_cards(board.nodes, options.selected);
    std::string out;
    if (cards.empty()) {
        write_svg_head(out, 0, 0, 0, 0, theme.bg, options.background);
        out += "</svg>\n";
        return out;
    }
    float l = cards[0]->x, t = cards[0]->y, r = l + cards[0]->width, b = t + cards[0]->height;
    for (const BoardNode* c : cards) {
        l = std::min(l, c->x);
        t = std::min(t, c->y);
        r = std::max(r, c->x + c->width);
        b = std::max(b, c->y + c->height);
    }
    write_svg_head(out, l - 40, t - 40, r - l + 80, b - t + 80, theme.bg, options.background);

    for (const BoardNode* card : cards) {
        const auto* group = std::get_if<GroupCard>(&card->kind);
        if (!group) continue;
        const std::optional<Color32> c = resolve_board_color(card->color);
        const Color32 fill = c ? *c : theme.text, stroke = c ? *c : theme.border;
        out += "<rect x=\"" + one(card->x) + "\" y=\"" + one(card->y) + "\" width=\"" + one(card->width) +
               "\" height=\"" + one(card->height) + "\" rx=\"12\" fill=\"" + hex(fill) + "\" fill-opacity=\"" +
               (c ? "0.09" : "0.035") + "\" stroke=\"" + hex(stroke) + "\" stroke-opacity=\"" + three(opacity(stroke)) +
               "\" stroke-width=\"1\"/>\n";
        const bool named = group->label && !group->label->empty();
        write_svg_text(out, named ? *group->label : "Group",
                       {"start", 15, 600, named ? (c ? *c : theme.text_muted) : theme.text_faint}, card->x + 2, card->y - 6);
    }

    for (const BoardEdge* drawn : export_arrows(board.edges, options.selected)) {
        const BoardEdge& edge = *drawn;
        const BoardNode* from = find_canvas_node(board.nodes, edge.from_node);
        const BoardNode* to = find_canvas_node(board.nodes, edge.to_node);
        if (!from || !to) continue;
        const EdgeStyle style = edge_style(edge);
        const RoutedArrow route =
            route_arrow(ImRect(from->x, from->y, from->x + from->width, from->y + from->height), edge.from_side,
                        ImRect(to->x, to->y, to->x + to->width, to->y + to->height), edge.to_side, style.method, 1.0f);
        if (route.points.empty()) continue;
        const Color32 colour = resolve_board_color(edge.color).value_or(theme.text_faint);
        const ImVec2 first = route.points.front(), last = route.points.back();
        ImVec2 end_dir = side_normal(route.to_side) * -1.0f, start_dir = side_normal(route.from_side) * -1.0f;
        if (style.method == RouteMethod::Direct) {
            end_dir = unit(last - first);
            start_dir = unit(first - last);
        }
        const ImVec2 middle = halfway_along(route.points);
        const float total = route_length(route.points);
        std::vector<ImVec2> line = route.points;
        if (line.size() > 1) {
            const float trim = std::min(0.25f * total, 8.4f);
            if (edge.to_arrowhead) trim_route_end(line, trim);
            if (edge.from_arrowhead) {
                std::reverse(line.begin(), line.end());
                trim_route_end(line, trim);
                std::reverse(line.begin(), line.end());
            }
        }
        std::string dash;
        const std::optional<std::string> path = style_attribute(edge, "path");
        if (path == "dotted") dash = " stroke-dasharray=\"1.2 5.2\" stroke-linecap=\"round\"";
        else if (path == "short-dashed" || path == "long-dashed") dash = " stroke-dasharray=\"7.0 5.0\"";
        out += "<polyline points=\"" + points_text(line) + "\" fill=\"none\" stroke=\"" + hex(colour) +
               "\" stroke-opacity=\"" + three(opacity(colour)) + "\" stroke-width=\"2\" stroke-linejoin=\"round\"" + dash +
               "/>\n";
        if (edge.to_arrowhead) write_arrowhead(out, colour, last, end_dir);
        if (edge.from_arrowhead) write_arrowhead(out, colour, first, start_dir);
        if (edge.label && !edge.label->empty()) {
            const float w = static_cast<float>(char_count(*edge.label)) * 13 * 0.52f + 14;
            out += "<rect x=\"" + one(middle.x - w / 2) + "\" y=\"" + one(middle.y - 9.5f) + "\" width=\"" + one(w) +
                   "\" height=\"19.0\" rx=\"9.5\" fill=\"" + hex(theme.bg) + "\" stroke=\"" + hex(colour) +
                   "\" stroke-opacity=\"0.6\" stroke-width=\"1\"/>\n";
            write_svg_text(out, *edge.label, {"middle", 13, 500, theme.text}, middle.x, middle.y + 4.55f);
        }
    }

    std::optional<FileNameIndex> names;
    for (const BoardNode* card : cards) {
        if (std::holds_alternative<GroupCard>(card->kind)) continue;
        const std::optional<Color32> c = resolve_board_color(card->color);
        Color32 fill = theme.raised, stroke = theme.border;
        if (c) {
            auto mix = [](std::uint8_t a, std::uint8_t b) {
                return static_cast<std::uint8_t>(std::min(255.0f, 0.1f * a + 0.9f * b + 0.5f));
            };
            fill = {mix(c->r, theme.raised.r), mix(c->g, theme.raised.g), mix(c->b, theme.raised.b), mix(c->a, theme.raised.a)};
            stroke = *c;
        }
        out += "<rect x=\"" + one(card->x) + "\" y=\"" + one(card->y) + "\" width=\"" + one(card->width) +
               "\" height=\"" + one(card->height) + "\" rx=\"10\" fill=\"" + hex(fill) + "\" fill-opacity=\"" +
               three(opacity(fill)) + "\" stroke=\"" + hex(stroke) + "\" stroke-opacity=\"" + three(opacity(stroke)) +
               "\" stroke-width=\"" + (c ? "1.5" : "1") + "\"/>\n";
        if (const auto* text = std::get_if<TextCard>(&card->kind)) {
            if (std::optional<std::string> kind = plugin_card_kind(*card)) {
                write_svg_text(out, *kind, {"start", 13, 500, theme.text_faint}, card->x + 12, card->y + 22);
                continue;
            }
            std::optional<std::string> uri;
            for (std::string_view line : lines_of(text->text)) {
                if (std::optional<PictureEmbed> embed = parse_embed_line(line)) {
                    uri = picture_data_uri(embed->path, fs, vault_root, board_folder, names);
                    break;
                }
            }
            if (uri) write_picture(out, *card, *uri);
            else write_text_body(out, *card, text->text, theme);
        } else if (const auto* file = std::get_if<FileCard>(&card->kind)) {
            const std::size_t slash = file->file.rfind('/');
            const std::string name = slash == std::string::npos ? file->file : file->file.substr(slash + 1);
            write_svg_text(out, file_card_caption(file->file), {"start", 12, 500, theme.text_muted}, card->x + 2,
                           card->y - 6);
            std::optional<std::string> uri;
            if (is_image_path(file->file)) uri = picture_data_uri(file->file, fs, vault_root, std::nullopt, names);
            if (uri) write_picture(out, *card, *uri);
            else write_svg_text(out, name, {"start", 14, 400, theme.text}, card->x + 12, card->y + 22);
        } else if (const auto* link = std::get_if<LinkCard>(&card->kind)) {
            write_svg_text(out, link->url, {"start", 13, 400, theme.link}, card->x + 12, card->y + 22);
        } else if (const auto* other = std::get_if<OtherCard>(&card->kind)) {
            write_svg_text(out, other->type, {"start", 13, 400, theme.text_faint}, card->x + 12, card->y + 22);
        }
    }
    out += "</svg>\n";
    return out;
}

std::string board_selection_canvas(const Board& board, const std::vector<std::string>& selected) {
    if (selected.empty()) return write_canvas(board);
    Board part;
    part.nodes = copy_cards_with_ids(board.nodes, selected);
    part.edges = copy_arrows_between(board.edges, selected);
    part.extra = board.extra;
    return write_canvas(part);
}

std::optional<std::string> board_preview_svg(Fs& fs, std::string_view path, bool dark) {
    FsResult<std::string> text = fs.read(path);
    if (!text || !is_utf8(*text)) return std::nullopt;
    Result<Board> board = read_canvas(*text);
    if (!board || board->nodes.empty()) return std::nullopt;
    const Theme theme = dark ? midnight_theme() : paper_theme();
    const std::filesystem::path disk = disk_path_of(fs.root(), path);
    std::optional<std::filesystem::path> folder;
    if (disk.has_parent_path()) folder = disk.parent_path();
    return export_board_svg(*board, theme, fs, fs.root(), folder, {});
}

}  // namespace tavrik
