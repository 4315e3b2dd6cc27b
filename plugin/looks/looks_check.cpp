#include "plugin/looks/looks_check.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/markdown/unicode_text.h"
#include "shared/color.h"
#include "shared/quote.h"

namespace tavrik {

namespace {

bool is_marker(std::string_view m) {
    std::size_t chars = 0;
    bool has_mark = false;
    for (std::size_t i = 0; i < m.size();) {
        char32_t c = mdtext::decode_utf8(m, i);
        ++chars;
        if (mdtext::is_white_space(c)) return false;
        if (!mdtext::is_letter_or_digit(c)) has_mark = true;
    }
    return chars >= 1 && chars <= 8 && has_mark;
}

// Circles among colours that follow each other, each reported once from its smallest name.
void check_follow_circles(const std::vector<ColorSpec>& colors, std::vector<std::string>& out) {
    const std::size_t n = colors.size();
    std::unordered_map<std::string_view, std::size_t> first;
    first.reserve(n);
    for (std::size_t i = 0; i < n; ++i) first.emplace(colors[i].name, i);
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::vector<std::size_t> next(n, kNone);
    for (std::size_t i = 0; i < n; ++i) {
        if (!colors[i].follows) continue;
        auto it = first.find(*colors[i].follows);
        if (it != first.end()) next[i] = it->second;
    }
    // Entries on a circle of the follows graph, found in one pass.
    std::vector<char> state(n, 0);  // 0 new, 1 on the current path, 2 done
    // For each entry on a circle, the circle's entry with the smallest name.
    std::vector<std::size_t> smallest(n, kNone);
    std::vector<std::size_t> path;
    for (std::size_t s = 0; s < n; ++s) {
        if (state[s]) continue;
        path.clear();
        std::size_t v = s;
        while (v != kNone && state[v] == 0) {
            state[v] = 1;
            path.push_back(v);
            v = next[v];
        }
        if (v != kNone && state[v] == 1) {
            std::size_t least = v;
            for (std::size_t u = next[v]; u != v; u = next[u])
                if (colors[u].name < colors[least].name) least = u;
            for (std::size_t u = v;;) {
                smallest[u] = least;
                u = next[u];
                if (u == v) break;
            }
        }
        for (std::size_t u : path) state[u] = 2;
    }
    // Reported from the entry with the smallest name (its first entry when names repeat).
    for (std::size_t s = 0; s < n; ++s) {
        if (smallest[s] == kNone || next[s] == s || colors[s].name != colors[smallest[s]].name) continue;
        std::string names;
        for (std::size_t u = s;;) {
            names += (names.empty() ? "" : ", ") + curly_quoted(colors[u].name);
            u = next[u];
            if (u == s) break;
        }
        out.push_back("colors " + names + " follow each other round, and none of them has a color");
    }
}

}  // namespace

bool is_look_name(std::string_view name) {
    if (name.empty() || name.size() > 32) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) return false;
    return true;
}

bool is_hex_color(std::string_view text) {
    if (text.empty() || text[0] != '#') return false;
    std::string_view digits = text.substr(1);
    if (digits.size() != 3 && digits.size() != 6 && digits.size() != 8) return false;
    for (char c : digits)
        if (!mdtext::is_ascii_hex_digit(c)) return false;
    return parse_color(digits).has_value();
}

std::vector<std::string> check_looks(const std::vector<SyntaxSpec>& syntax, const std::vector<ColorSpec>& colors) {
    std::vector<std::string> out;
    if (syntax.size() > kMaxSyntaxKinds)
        out.push_back("it adds " + std::to_string(syntax.size()) + " kinds of syntax; " + std::to_string(kMaxSyntaxKinds) + " at most");
    if (colors.size() > kMaxColors)
        out.push_back("it adds " + std::to_string(colors.size()) + " colors; " + std::to_string(kMaxColors) + " at most");

    std::unordered_set<std::string_view> color_names;
    color_names.reserve(colors.size());
    for (const auto& c : colors) {
        if (!is_look_name(c.name)) out.push_back("color " + curly_quoted(c.name) + ": a name is lowercase letters, digits, - and _");
        else if (!color_names.insert(c.name).second) out.push_back("there are two colors called " + curly_quoted(c.name));
        if (mdtext::trim_white(c.label).empty()) out.push_back("color " + curly_quoted(c.name) + " has no label");
        for (const auto* value : {&c.dark, &c.light})
            if (*value && !is_hex_color(**value)) out.push_back("color " + curly_quoted(c.name) + ": " + curly_quoted(**value) + " isn't #rrggbb");
        if (c.follows) {
            if (!is_look_name(*c.follows) || *c.follows == c.name)
                out.push_back("color " + curly_quoted(c.name) + " can't follow " + curly_quoted(*c.follows));
        } else if (!(c.dark && c.light)) {
            out.push_back("color " + curly_quoted(c.name) + " needs both dark and light, or follows");
        }
    }
    check_follow_circles(colors, out);

    std::unordered_set<std::string_view> syntax_names;
    for (const auto& s : syntax) {
        if (!is_look_name(s.name)) out.push_back("syntax " + curly_quoted(s.name) + ": a name is lowercase letters, digits, - and _");
        else if (!syntax_names.insert(s.name).second) out.push_back("there are two kinds of syntax called " + curly_quoted(s.name));
        for (auto [word, marker] : {std::pair<const char*, const std::string*>{"open", &s.open}, {"close", &s.close}})
            if (!is_marker(*marker))
                out.push_back("syntax " + curly_quoted(s.name) + ": " + word + " " + curly_quoted(*marker) +
                              " must be 1 to 8 characters, no spaces, not only letters and digits");
        for (const auto* value : {&s.color, &s.background})
            if (*value && !is_hex_color(**value) && !is_look_name(**value))
                out.push_back("syntax " + curly_quoted(s.name) + ": " + curly_quoted(**value) + " isn't a color");
    }
    return out;
}

}  // namespace tavrik
