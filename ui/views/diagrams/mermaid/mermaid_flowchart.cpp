#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

#include "shared/ascii_trim.h"
#include "shared/utf8.h"
#include "ui/views/diagrams/mermaid/mermaid.h"
#include "ui/views/diagrams/mermaid/mermaid_layout.h"

namespace tavrik::mermaid {

namespace {

constexpr double kPad = 15.0;
constexpr double kNodeGap = 50.0;
constexpr double kRankGap = 50.0;
constexpr double kLabelRankGap = 80.0;
constexpr double kDummySize = 10.0;
constexpr double kGroupPad = 16.0;
constexpr double kGroupTitle = 26.0;
// Layout vertices (nodes plus the points long edges pass through).
constexpr std::size_t kMostVertices = 50'000;

bool id_char(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || u >= 0x80;
}

std::string unquote(std::string_view text) {
    text = trim_ascii_space(text);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    return std::string(text);
}

// Statements: lines, and parts of a line between semicolons outside brackets, quotes and link
// labels.
std::vector<std::string_view> statements(std::string_view source) {
    std::vector<std::string_view> out;
    std::size_t from = 0;
    int depth = 0;
    bool quoted = false, piped = false;
    const auto flush = [&](std::size_t to) {
        const std::string_view s = trim_ascii_space(source.substr(from, to - from));
        if (!s.empty() && !s.starts_with("%%")) out.push_back(s);
        from = to + 1;
    };
    for (std::size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        if (c == '\n') {
            depth = 0;
            quoted = piped = false;
            flush(i);
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == '|' && !quoted) {
            piped = !piped;
        } else if (!quoted && (c == '[' || c == '(' || c == '{')) {
            ++depth;
        } else if (!quoted && (c == ']' || c == ')' || c == '}')) {
            depth = std::max(0, depth - 1);
        } else if (c == ';' && depth == 0 && !quoted && !piped) {
            flush(i);
        }
    }
    flush(source.size());
    return out;
}

struct Link {
    Stroke stroke = Stroke::Solid;
    bool arrow = true;
    std::string label;
};

struct Reader {
    std::string_view s;
    std::size_t i = 0;
    void spaces() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    }
    bool done() {
        spaces();
        return i >= s.size();
    }
};

bool all_of(std::string_view run, char c) {
    return !run.empty() && std::all_of(run.begin(), run.end(), [&](char x) { return x == c; });
}

// A complete link token: stroke and arrowhead; none when it isn't one.
std::optional<Link> classify(std::string_view run) {
    Link l;
    if (run.size() >= 3 && all_of(run, '-')) return Link{Stroke::Solid, false, {}};
    if (run.size() >= 3 && run.back() == '>' && all_of(run.substr(0, run.size() - 1), '-')) return l;
    if (run.size() >= 3 && all_of(run, '=')) return Link{Stroke::Thick, false, {}};
    if (run.size() >= 3 && run.back() == '>' && all_of(run.substr(0, run.size() - 1), '=')) return Link{Stroke::Thick, true, {}};
    if (run.size() >= 3 && run.front() == '-' && run.back() == '-' && all_of(run.substr(1, run.size() - 2), '.'))
        return Link{Stroke::Dotted, false, {}};
    if (run.size() >= 4 && run.front() == '-' && run.ends_with("->") && all_of(run.substr(1, run.size() - 3), '.'))
        return Link{Stroke::Dotted, true, {}};
    return std::nullopt;
}

std::optional<Link> read_link(Reader& r) {
    r.spaces();
    const std::size_t start = r.i;
    while (r.i < r.s.size() && (r.s[r.i] == '-' || r.s[r.i] == '=' || r.s[r.i] == '.' || r.s[r.i] == '>')) ++r.i;
    const std::string_view run = r.s.substr(start, r.i - start);
    if (run.empty()) return std::nullopt;
    if (std::optional<Link> l = classify(run)) {
        r.spaces();
        if (r.i < r.s.size() && r.s[r.i] == '|') {
            const std::size_t close = r.s.find('|', r.i + 1);
            if (close == std::string_view::npos) return std::nullopt;
            l->label = unquote(r.s.substr(r.i + 1, close - r.i - 1));
            r.i = close + 1;
        }
        return l;
    }
    // A label written inside the link: "-- text -->", "-. text .->", "== text ==>".
    struct Form {
        std::string_view open;
        std::vector<std::pair<std::string_view, Link>> closers;
    };
    const Form forms[] = {
        {"--", {{"-->", {Stroke::Solid, true, {}}}, {"---", {Stroke::Solid, false, {}}}}},
        {"-.", {{".->", {Stroke::Dotted, true, {}}}, {".-", {Stroke::Dotted, false, {}}}}},
        {"==", {{"==>", {Stroke::Thick, true, {}}}, {"===", {Stroke::Thick, false, {}}}}},
    };
    for (const Form& f : forms) {
        if (run != f.open) continue;
        // The nearest closer, found in one pass so a long line is read once.
        std::size_t best = std::string_view::npos;
        const std::pair<std::string_view, Link>* chosen = nullptr;
        for (std::size_t at = r.i; at < r.s.size() && !chosen; ++at)
            for (const auto& closer : f.closers)
                if (r.s.substr(at).starts_with(closer.first)) {
                    best = at;
                    chosen = &closer;
                    break;
                }
        if (!chosen) return std::nullopt;
        Link l = chosen->second;
        // Unquoted, the text can't hold the link's own run: Mermaid reads `A-- a -- b -->B` as an error.
        const std::string_view raw = r.s.substr(r.i, best - r.i);
        if (!trim_ascii_space(raw).starts_with('"') && raw.find(f.open) != std::string_view::npos) return std::nullopt;
        l.label = unquote(raw);
        if (l.label.empty()) return std::nullopt;
        r.i = best + chosen->first.size();
        while (r.i < r.s.size() && (r.s[r.i] == '-' || r.s[r.i] == '=' || r.s[r.i] == '>')) ++r.i;
        return l;
    }
    return std::nullopt;
}

struct Graph {
    std::vector<FlowNode> nodes;
    std::map<std::string, std::size_t, std::less<>> by_id;
    std::vector<FlowEdge> edges;
    std::vector<FlowGroup> groups;
    std::vector<std::size_t> open_groups;
    std::vector<bool> labelled;
    std::vector<bool> grouped;

    // A node belongs to the first group it is named in.
    void place(std::size_t index) {
        if (open_groups.empty() || grouped[index]) return;
        groups[open_groups.back()].nodes.push_back(index);
        grouped[index] = true;
    }

    std::optional<std::size_t> node(std::string_view id) {
        if (auto it = by_id.find(id); it != by_id.end()) {
            place(it->second);
            return it->second;
        }
        if (nodes.size() >= kMostMermaidItems) return std::nullopt;
        FlowNode n;
        n.id = std::string(id);
        n.label = {n.id};
        nodes.push_back(std::move(n));
        labelled.push_back(false);
        grouped.push_back(false);
        by_id.emplace(std::string(id), nodes.size() - 1);
        place(nodes.size() - 1);
        return nodes.size() - 1;
    }
};

std::optional<std::size_t> read_node(Reader& r, Graph& g) {
    r.spaces();
    const std::size_t start = r.i;
    while (r.i < r.s.size() && id_char(r.s[r.i])) ++r.i;
    const std::string_view id = r.s.substr(start, r.i - start);
    if (id.empty() || id == "end") return std::nullopt;
    const std::optional<std::size_t> index = g.node(id);
    if (!index) return std::nullopt;
    struct Opener {
        std::string_view open, close;
        Shape shape;
    };
    static constexpr Opener openers[] = {
        {"((", "))", Shape::Circle}, {"([", "])", Shape::Stadium}, {"[[", "]]", Shape::Subroutine},
        {"[", "]", Shape::Rect},     {"(", ")", Shape::Round},     {"{", "}", Shape::Diamond},
    };
    for (const Opener& o : openers) {
        if (!r.s.substr(r.i).starts_with(o.open)) continue;
        std::size_t from = r.i + o.open.size();
        std::size_t close = std::string_view::npos;
        std::size_t q = from;
        while (q < r.s.size() && r.s[q] == ' ') ++q;
        if (q < r.s.size() && r.s[q] == '"') {
            const std::size_t end_quote = r.s.find('"', q + 1);
            // An empty quoted text is an error, as in Mermaid.
            if (end_quote == std::string_view::npos || end_quote == q + 1) return std::nullopt;
            close = r.s.find(o.close, end_quote + 1);
        } else {
            close = r.s.find(o.close, from);
        }
        if (close == std::string_view::npos) return std::nullopt;
        const std::string label = unquote(r.s.substr(from, close - from));
        FlowNode& n = g.nodes[*index];
        n.shape = o.shape;
        n.label = label_lines(label);
        g.labelled[*index] = true;
        r.i = close + o.close.size();
        break;
    }
    return index;
}

std::optional<std::vector<std::size_t>> read_node_group(Reader& r, Graph& g) {
    std::vector<std::size_t> out;
    for (;;) {
        const std::optional<std::size_t> n = read_node(r, g);
        if (!n) return std::nullopt;
        out.push_back(*n);
        r.spaces();
        if (r.i < r.s.size() && r.s[r.i] == '&') {
            ++r.i;
            continue;
        }
        return out;
    }
}

bool read_statement(std::string_view s, Graph& g) {
    const auto keyword = [&](std::string_view word) {
        return s == word || (s.starts_with(word) && s.size() > word.size() && (s[word.size()] == ' ' || s[word.size()] == '\t'));
    };
    // Styling is not drawn, but as in Mermaid it names what it styles and how: two words at least.
    for (std::string_view word : {"classDef", "class", "style", "linkStyle"}) {
        if (!keyword(word)) continue;
        std::size_t words = 0;
        for (std::size_t i = word.size(); i < s.size();) {
            while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
            if (i == s.size()) break;
            ++words;
            while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
        }
        return words >= 2;
    }
    if (s == "end") {
        if (g.open_groups.empty()) return false;
        g.open_groups.pop_back();
        return true;
    }
    if (keyword("subgraph")) {
        if (g.open_groups.size() >= kDeepestMermaidNesting || g.groups.size() >= kMostMermaidItems) return false;
        std::string_view rest = trim_ascii_space(s.substr(8));
        FlowGroup group;
        const std::size_t bracket = rest.find('[');
        if (bracket != std::string_view::npos && rest.ends_with(']')) group.title = unquote(rest.substr(bracket + 1, rest.size() - bracket - 2));
        else group.title = unquote(rest);
        if (!g.open_groups.empty()) group.parent = g.open_groups.back();
        g.groups.push_back(std::move(group));
        g.open_groups.push_back(g.groups.size() - 1);
        return true;
    }
    Reader r{s};
    std::optional<std::vector<std::size_t>> left = read_node_group(r, g);
    if (!left) return false;
    while (!r.done()) {
        const std::optional<Link> link = read_link(r);
        if (!link) return false;
        std::optional<std::vector<std::size_t>> right = read_node_group(r, g);
        if (!right) return false;
        for (std::size_t a : *left)
            for (std::size_t b : *right) {
                if (g.edges.size() >= 2 * kMostMermaidItems) return false;
                FlowEdge e;
                e.from = a;
                e.to = b;
                e.stroke = link->stroke;
                e.arrow = link->arrow;
                if (!link->label.empty()) e.label = label_lines(link->label);
                g.edges.push_back(std::move(e));
            }
        left = std::move(right);
    }
    return true;
}

void size_node(FlowNode& n) {
    const double tw = label_width(n.label);
    const double th = static_cast<double>(n.label.size()) * kLineHeight;
    const double w = tw + 2 * kPad, h = th + 2 * kPad * 0.7;
    switch (n.shape) {
        case Shape::Rect:
        case Shape::Round: n.box.w = w, n.box.h = h; break;
        case Shape::Subroutine: n.box.w = w + 16, n.box.h = h; break;
        case Shape::Stadium: n.box.w = w + h / 2, n.box.h = h; break;
        case Shape::Diamond: n.box.w = n.box.h = tw + th + 2 * kPad; break;
        case Shape::Circle: n.box.w = n.box.h = std::hypot(tw, th) + kPad; break;
    }
}

// Where the line from the centre of `n` towards `p` leaves its outline.
Point outline_point(const FlowNode& n, Point p) {
    const double cx = n.box.cx(), cy = n.box.cy();
    const double dx = p.x - cx, dy = p.y - cy;
    if (std::abs(dx) < 1e-9 && std::abs(dy) < 1e-9) return {cx, cy};
    const double hw = n.box.w / 2, hh = n.box.h / 2;
    double t = 1.0;
    if (n.shape == Shape::Circle) t = hw / std::hypot(dx, dy);
    else if (n.shape == Shape::Diamond) t = 1.0 / (std::abs(dx) / hw + std::abs(dy) / hh);
    else t = std::min(std::abs(dx) > 1e-9 ? hw / std::abs(dx) : 1e300, std::abs(dy) > 1e-9 ? hh / std::abs(dy) : 1e300);
    return {cx + dx * t, cy + dy * t};
}

}  // namespace

std::optional<FlowLayout> layout_flowchart(std::string_view source) {
    const std::vector<std::string_view> lines = statements(source);
    if (lines.empty()) return std::nullopt;
    FlowLayout out;
    {
        std::string_view head = lines.front();
        if (head.starts_with("flowchart")) head.remove_prefix(9);
        else if (head.starts_with("graph")) head.remove_prefix(5);
        else return std::nullopt;
        if (!head.empty() && head.front() != ' ' && head.front() != '\t') return std::nullopt;
        head = trim_ascii_space(head);
        if (head.empty()) head = "TB";
        if (head != "TB" && head != "TD" && head != "BT" && head != "LR" && head != "RL") return std::nullopt;
        out.direction = head == "TD" ? "TB" : std::string(head);
    }
    Graph g;
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (!read_statement(lines[i], g)) return std::nullopt;
    if (!g.open_groups.empty() || g.nodes.empty()) return std::nullopt;
    for (FlowNode& n : g.nodes) size_node(n);
    const bool across = out.direction == "LR" || out.direction == "RL";

    // Cycles broken by reversing the edges a depth-first walk finds going back.
    const std::size_t n = g.nodes.size();
    std::vector<std::vector<std::size_t>> out_edges(n);
    for (std::size_t e = 0; e < g.edges.size(); ++e)
        if (g.edges[e].from != g.edges[e].to) out_edges[g.edges[e].from].push_back(e);
    std::vector<bool> reversed(g.edges.size(), false);
    {
        std::vector<std::uint8_t> state(n, 0);  // 0 new, 1 on the walk's path, 2 done
        for (std::size_t root = 0; root < n; ++root) {
            if (state[root]) continue;
            std::vector<std::pair<std::size_t, std::size_t>> stack{{root, 0}};
            state[root] = 1;
            while (!stack.empty()) {
                auto& [v, next] = stack.back();
                if (next == out_edges[v].size()) {
                    state[v] = 2;
                    stack.pop_back();
                    continue;
                }
                const std::size_t e = out_edges[v][next++];
                const std::size_t w = g.edges[e].to;
                if (state[w] == 1) reversed[e] = true;
                else if (state[w] == 0) {
                    state[w] = 1;
                    stack.emplace_back(w, 0);
                }
            }
        }
    }
    const auto tail = [&](std::size_t e) { return reversed[e] ? g.edges[e].to : g.edges[e].from; };
    const auto head = [&](std::size_t e) { return reversed[e] ? g.edges[e].from : g.edges[e].to; };

    // Longest-path ranks, in topological order.
    std::vector<std::size_t> rank(n, 0), indegree(n, 0);
    std::vector<std::vector<std::size_t>> dag(n);
    for (std::size_t e = 0; e < g.edges.size(); ++e) {
        if (g.edges[e].from == g.edges[e].to) continue;
        dag[tail(e)].push_back(e);
        ++indegree[head(e)];
    }
    {
        std::vector<std::size_t> ready;
        for (std::size_t v = n; v-- > 0;)
            if (indegree[v] == 0) ready.push_back(v);
        while (!ready.empty()) {
            const std::size_t v = ready.back();
            ready.pop_back();
            for (std::size_t e : dag[v]) {
                const std::size_t w = head(e);
                rank[w] = std::max(rank[w], rank[v] + 1);
                if (--indegree[w] == 0) ready.push_back(w);
            }
        }
    }

    // Layout vertices: the nodes, then the points long edges pass through.
    std::vector<std::size_t> vrank(rank.begin(), rank.end());
    std::vector<std::vector<std::size_t>> up(n), down(n);
    std::vector<std::vector<std::size_t>> chain(g.edges.size());
    for (std::size_t e = 0; e < g.edges.size(); ++e) {
        if (g.edges[e].from == g.edges[e].to) continue;
        std::size_t prev = tail(e);
        for (std::size_t r = rank[tail(e)] + 1; r < rank[head(e)]; ++r) {
            if (vrank.size() >= kMostVertices) return std::nullopt;
            const std::size_t d = vrank.size();
            vrank.push_back(r);
            up.emplace_back();
            down.emplace_back();
            down[prev].push_back(d);
            up[d].push_back(prev);
            chain[e].push_back(d);
            prev = d;
        }
        down[prev].push_back(head(e));
        up[head(e)].push_back(prev);
    }
    const std::size_t vn = vrank.size();
    const std::size_t ranks = *std::max_element(vrank.begin(), vrank.end()) + 1;
    std::vector<std::vector<std::size_t>> layers(ranks);
    for (std::size_t v = 0; v < vn; ++v) layers[vrank[v]].push_back(v);
    std::vector<double> pos(vn, 0);
    const auto number = [&](const std::vector<std::size_t>& layer) {
        for (std::size_t i = 0; i < layer.size(); ++i) pos[layer[i]] = static_cast<double>(i);
    };
    for (const auto& layer : layers) number(layer);
    // Barycentre sweeps, down and up.
    const auto sweep = [&](std::vector<std::size_t>& layer, const std::vector<std::vector<std::size_t>>& near) {
        std::vector<std::pair<double, std::size_t>> keyed;
        keyed.reserve(layer.size());
        for (std::size_t v : layer) {
            double key = pos[v];
            if (!near[v].empty()) {
                double sum = 0;
                for (std::size_t u : near[v]) sum += pos[u];
                key = sum / static_cast<double>(near[v].size());
            }
            keyed.emplace_back(key, v);
        }
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 0; i < layer.size(); ++i) layer[i] = keyed[i].second;
        number(layer);
    };
    for (int round = 0; round < 4; ++round) {
        for (std::size_t r = 1; r < ranks; ++r) sweep(layers[r], up);
        for (std::size_t r = ranks - 1; r-- > 0;) sweep(layers[r], down);
    }

    // Coordinates: ranks along the main axis, order across it, each layer centred.
    const auto main_size = [&](std::size_t v) {
        if (v >= n) return kDummySize;
        return across ? g.nodes[v].box.w : g.nodes[v].box.h;
    };
    const auto cross_size = [&](std::size_t v) {
        if (v >= n) return kDummySize;
        return across ? g.nodes[v].box.h : g.nodes[v].box.w;
    };
    std::vector<double> rank_start(ranks, 0), rank_thick(ranks, 0), layer_cross(ranks, 0);
    std::vector<bool> labelled_gap(ranks, false);
    for (std::size_t e = 0; e < g.edges.size(); ++e)
        if (!g.edges[e].label.empty() && g.edges[e].from != g.edges[e].to) labelled_gap[rank[tail(e)]] = true;
    double widest = 0;
    for (std::size_t r = 0; r < ranks; ++r) {
        double cross = 0;
        for (std::size_t v : layers[r]) {
            rank_thick[r] = std::max(rank_thick[r], main_size(v));
            cross += cross_size(v);
        }
        cross += kNodeGap * static_cast<double>(layers[r].empty() ? 0 : layers[r].size() - 1);
        layer_cross[r] = cross;
        widest = std::max(widest, cross);
        if (r > 0) rank_start[r] = rank_start[r - 1] + rank_thick[r - 1] + (labelled_gap[r - 1] ? kLabelRankGap : kRankGap);
    }
    const double total_main = rank_start[ranks - 1] + rank_thick[ranks - 1];
    std::vector<Point> centre(vn);
    for (std::size_t r = 0; r < ranks; ++r) {
        double c = (widest - layer_cross[r]) / 2;
        for (std::size_t v : layers[r]) {
            double m = rank_start[r] + rank_thick[r] / 2;
            if (out.direction == "BT" || out.direction == "RL") m = total_main - m;
            const double cc = c + cross_size(v) / 2;
            centre[v] = across ? Point{m, cc} : Point{cc, m};
            c += cross_size(v) + kNodeGap;
        }
    }
    for (std::size_t v = 0; v < n; ++v) {
        g.nodes[v].box.x = centre[v].x - g.nodes[v].box.w / 2;
        g.nodes[v].box.y = centre[v].y - g.nodes[v].box.h / 2;
    }

    // Edge paths, clipped at the outlines; labels at their middles.
    for (std::size_t e = 0; e < g.edges.size(); ++e) {
        FlowEdge& edge = g.edges[e];
        const FlowNode& a = g.nodes[edge.from];
        const FlowNode& b = g.nodes[edge.to];
        if (edge.from == edge.to) {
            const double x = a.box.x + a.box.w, y = a.box.cy();
            edge.points = {{x, y - 8}, {x + 24, y - 8}, {x + 24, y + 8}, {x, y + 8}};
        } else {
            std::vector<Point> mid;
            for (std::size_t d : chain[e]) mid.push_back(centre[d]);
            if (reversed[e]) std::reverse(mid.begin(), mid.end());
            const Point first_towards = mid.empty() ? Point{b.box.cx(), b.box.cy()} : mid.front();
            const Point last_from = mid.empty() ? Point{a.box.cx(), a.box.cy()} : mid.back();
            edge.points.push_back(outline_point(a, first_towards));
            edge.points.insert(edge.points.end(), mid.begin(), mid.end());
            edge.points.push_back(outline_point(b, last_from));
        }
        if (!edge.label.empty()) {
            const std::size_t k = edge.points.size() / 2;
            const Point p = edge.points.size() % 2 == 0
                                ? Point{(edge.points[k - 1].x + edge.points[k].x) / 2, (edge.points[k - 1].y + edge.points[k].y) / 2}
                                : edge.points[k];
            const double w = label_width(edge.label) + 8, h = static_cast<double>(edge.label.size()) * kLineHeight + 4;
            edge.label_box = Box{p.x - w / 2, p.y - h / 2, w, h};
        }
    }

    // Groups around their nodes and inner groups, innermost first.
    for (std::size_t k = g.groups.size(); k-- > 0;) {
        FlowGroup& group = g.groups[k];
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        const auto take = [&](const Box& b) {
            x0 = std::min(x0, b.x), y0 = std::min(y0, b.y);
            x1 = std::max(x1, b.x + b.w), y1 = std::max(y1, b.y + b.h);
        };
        for (std::size_t v : group.nodes) take(g.nodes[v].box);
        for (std::size_t c = k + 1; c < g.groups.size(); ++c)
            if (g.groups[c].parent == k && g.groups[c].box.w > 0) take(g.groups[c].box);
        if (x0 > x1) continue;
        const double tw = text_width(group.title) + 2 * kGroupPad;
        const double w = std::max(x1 - x0 + 2 * kGroupPad, tw);
        const double cx = (x0 + x1) / 2;
        group.box = Box{cx - w / 2, y0 - kGroupPad - kGroupTitle, w, y1 - y0 + 2 * kGroupPad + kGroupTitle};
    }

    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    const auto take = [&](const Box& b) {
        x0 = std::min(x0, b.x), y0 = std::min(y0, b.y);
        x1 = std::max(x1, b.x + b.w), y1 = std::max(y1, b.y + b.h);
    };
    for (const FlowNode& node : g.nodes) take(node.box);
    for (const FlowGroup& group : g.groups)
        if (group.box.w > 0) take(group.box);
    for (const FlowEdge& edge : g.edges) {
        for (const Point& p : edge.points) take(Box{p.x - 6, p.y - 6, 12, 12});
        if (edge.label_box) take(*edge.label_box);
    }
    out.bounds = Box{x0 - 8, y0 - 8, x1 - x0 + 16, y1 - y0 + 16};
    out.nodes = std::move(g.nodes);
    out.edges = std::move(g.edges);
    out.groups = std::move(g.groups);
    return out;
}

}  // namespace tavrik::mermaid
