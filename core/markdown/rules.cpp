#include "core/markdown/rules.h"

#include <algorithm>

#include "core/markdown/reference_label.h"
#include "core/markdown/unicode_text.h"

namespace tavrik {

using namespace mdtext;

namespace {

bool is_free(const RuleLine& line, std::size_t start, std::size_t end) {
    for (std::size_t i = start; i < end; ++i) {
        if (line.protect[i]) return false;
    }
    return true;
}

void style(RuleLine& line, std::size_t start, std::size_t end, StyleMask bits) {
    for (std::size_t i = start; i < end; ++i) line.mask[i] |= bits;
}

void claim(RuleLine& line, std::size_t start, std::size_t end) {
    for (std::size_t i = start; i < end; ++i) line.protect[i] = 1;
}

// "L", digits, optional "C" digits, then optionally "-", optional "L", digits, optional "C" digits.
bool is_line_reference(std::string_view s) {
    std::size_t i = 0;
    auto digits = [&]() {
        std::size_t from = i;
        while (i < s.size() && is_ascii_digit(s[i])) ++i;
        return i > from;
    };
    auto position = [&](bool need_l) {
        if (need_l) {
            if (i >= s.size() || s[i] != 'L') return false;
            ++i;
        } else if (i < s.size() && s[i] == 'L') {
            ++i;
        }
        if (!digits()) return false;
        if (i < s.size() && s[i] == 'C') {
            ++i;
            if (!digits()) return false;
        }
        return true;
    };
    if (!position(true)) return false;
    if (i == s.size()) return true;
    if (s[i] != '-') return false;
    ++i;
    return position(false) && i == s.size();
}

}  // namespace

void comment_rule(RuleLine line) {
    const std::string_view t = line.text;
    std::size_t pos = 0;
    while (true) {
        std::size_t i = t.find("%%", pos);
        if (i == std::string_view::npos) return;
        std::size_t j = t.find("%%", i + 2);
        std::size_t end = j == std::string_view::npos ? t.size() : j + 2;
        if (is_free(line, i, end)) {
            style(line, i, end, SYNTAX);
            claim(line, i, end);
        }
        pos = end;
    }
}

void bare_link_rule(RuleLine line) {
    const std::string_view t = line.text;
    for (std::string_view scheme : {std::string_view("https://"), std::string_view("http://")}) {
        std::size_t pos = 0;
        while (pos < t.size()) {
            std::size_t p = t.find(scheme, pos);
            if (p == std::string_view::npos) break;
            std::size_t e = p;
            while (e < t.size()) {
                std::size_t j = e;
                char32_t c = decode_utf8(t, j);
                if (c == '<' || is_white_space(c)) break;
                e = j;
            }
            while (e > p) {
                char last = t[e - 1];
                static constexpr std::string_view drop = "\"!'*,.:;?_~";
                if (drop.find(last) != std::string_view::npos) {
                    --e;
                    continue;
                }
                if (last == ')') {
                    std::string_view addr = t.substr(p, e - p);
                    auto closes = std::count(addr.begin(), addr.end(), ')');
                    auto opens = std::count(addr.begin(), addr.end(), '(');
                    if (closes > opens) {
                        --e;
                        continue;
                    }
                }
                break;
            }
            if (e > p + scheme.size() && is_free(line, p, e)) {
                style(line, p, e, URL);
                claim(line, p, e);
            }
            pos = std::max(p + 1, e);
        }
    }
}

std::size_t tag_name_end(std::string_view text, std::size_t hash) {
    std::size_t e = hash + 1;
    while (e < text.size()) {
        const char a = text[e];
        if (static_cast<unsigned char>(a) < 0x80) {
            // ASCII, without decoding: is_letter_or_digit is an ASCII letter or digit here.
            if (!(is_ascii_alpha(a) || is_ascii_digit(a) || a == '-' || a == '_' || a == '/')) break;
            ++e;
            continue;
        }
        std::size_t j = e;
        char32_t c = decode_utf8(text, j);
        if (!(is_letter_or_digit(c) || c == '-' || c == '_' || c == '/')) break;
        e = j;
    }
    std::string_view name = text.substr(hash + 1, e - hash - 1);
    if (name.empty()) return 0;
    if (std::all_of(name.begin(), name.end(), is_ascii_digit)) return 0;
    if (is_line_reference(name)) return 0;
    return e;
}

void tag_rule(RuleLine line) {
    const std::string_view t = line.text;
    std::size_t pos = 0;
    while (pos < t.size()) {
        std::size_t h = t.find('#', pos);
        if (h == std::string_view::npos) return;
        pos = h + 1;
        if (h > 0) {
            char b = t[h - 1];
            bool ok = b == '\t' || b == '\n' || b == '\f' || b == '\r' || b == ' ';
            if (!ok && b == '>' && line.protect[h - 1]) {
                ok = !(h >= 2 && (line.mask[h - 2] & URL));
            }
            if (!ok) continue;
        }
        if (line.mask[h] & LINK) continue;
        const std::size_t e = tag_name_end(t, h);
        if (e == 0) continue;
        if (!is_free(line, h, e)) continue;
        style(line, h, e, TAG);
        claim(line, h, e);
        pos = e;
    }
}

void highlight_rule(RuleLine line) {
    const std::string_view t = line.text;
    std::size_t pos = 0;
    while (true) {
        std::size_t o = t.find("==", pos);
        if (o == std::string_view::npos) return;
        bool reject = line.protect[o] || line.protect[o + 1];
        if (!reject) {
            if (o + 2 >= t.size()) {
                reject = false;
            } else {
                std::size_t j = o + 2;
                char32_t c = decode_utf8(t, j);
                reject = c == '=' || is_white_space(c);
            }
        }
        if (reject) {
            pos = o + 2;
            continue;
        }
        std::size_t search = o + 2;
        std::size_t c = std::string_view::npos;
        while (true) {
            std::size_t cand = t.find("==", search);
            if (cand == std::string_view::npos) break;
            if (!line.protect[cand] && !line.protect[cand + 1] &&
                !is_white_space(previous_char(t, cand))) {
                c = cand;
                break;
            }
            search = cand + 1;
        }
        if (c == std::string_view::npos) return;
        style(line, o, o + 2, SYNTAX);
        claim(line, o, o + 2);
        style(line, c, c + 2, SYNTAX);
        claim(line, c, c + 2);
        style(line, o + 2, c, HIGHLIGHT);
        pos = c + 2;
    }
}

void apply_syntax_rules(const ParseOptions& options, RuleLine line,
                        std::vector<InlineMark>& inline_marks) {
    if (options.syntax_rules.empty()) return;
    std::vector<SyntaxSpan> spans;
    const std::string_view t = line.text;
    for (const SyntaxEntry& entry : options.syntax_rules) {
        if (!entry.rule) continue;
        spans.clear();
        entry.rule->find_spans(t, spans);
        for (const SyntaxSpan& s : spans) {
            if (!(s.start <= s.content_start && s.content_start < s.content_end &&
                  s.content_end <= s.end && s.end <= t.size()))
                continue;
            if (!is_char_boundary(t, s.start) || !is_char_boundary(t, s.content_start) ||
                !is_char_boundary(t, s.content_end) || !is_char_boundary(t, s.end))
                continue;
            if (!is_free(line, s.start, s.end)) continue;
            style(line, s.start, s.content_start, SYNTAX);
            style(line, s.content_end, s.end, SYNTAX);
            style(line, s.content_start, s.content_end, MARK);
            claim(line, s.start, s.end);
            InlineMark mark;
            mark.target = entry.name;
            mark.style = entry.style;
            mark.start = s.start;
            mark.end = s.end;
            mark.inner_start = s.content_start;
            mark.inner_end = s.content_end;
            inline_marks.push_back(std::move(mark));
        }
    }
    std::stable_sort(inline_marks.begin(), inline_marks.end(),
                     [](const InlineMark& a, const InlineMark& b) { return a.start < b.start; });
}

void register_syntax_rule(SyntaxRuleRegistry& registry, std::shared_ptr<const SyntaxRule> rule) {
    SyntaxEntry entry;
    entry.name = std::make_shared<const std::string>(rule->name());
    entry.style = std::make_shared<const SyntaxStyle>(rule->style());
    entry.rule = std::move(rule);
    auto it = std::find_if(registry.syntax_rules.begin(), registry.syntax_rules.end(),
                           [&](const SyntaxEntry& e) { return e.name && *e.name == *entry.name; });
    if (it != registry.syntax_rules.end()) {
        *it = std::move(entry);
    } else {
        registry.syntax_rules.push_back(std::move(entry));
    }
    ++registry.syntax_generation;
}

bool remove_plugin_syntax_rules(SyntaxRuleRegistry& registry) {
    const auto removed = std::erase_if(registry.syntax_rules, [](const SyntaxEntry& e) {
        return e.name && e.name->find('/') != std::string::npos;
    });
    if (removed > 0) ++registry.syntax_generation;
    return removed > 0;
}

std::optional<std::pair<std::string, std::string>> lookup_column_reference(
    const ReferenceMap& map, std::string_view label) {
    auto it = map.find(normalize_label(label));
    if (it == map.end()) return std::nullopt;
    return it->second;
}

CalloutKind callout_kind(std::string_view name) {
    const std::string n = lower_ascii(trim_white(name));
    struct Entry {
        const char* name;
        CalloutKind kind;
    };
    static constexpr Entry table[] = {
        {"note", CalloutKind::note},         {"abstract", CalloutKind::abstract},
        {"summary", CalloutKind::abstract},  {"tldr", CalloutKind::abstract},
        {"info", CalloutKind::info},         {"todo", CalloutKind::todo},
        {"tip", CalloutKind::tip},           {"hint", CalloutKind::tip},
        {"important", CalloutKind::tip},     {"success", CalloutKind::success},
        {"check", CalloutKind::success},     {"done", CalloutKind::success},
        {"question", CalloutKind::question}, {"help", CalloutKind::question},
        {"faq", CalloutKind::question},      {"warning", CalloutKind::warning},
        {"caution", CalloutKind::warning},   {"attention", CalloutKind::warning},
        {"failure", CalloutKind::failure},   {"fail", CalloutKind::failure},
        {"missing", CalloutKind::failure},   {"danger", CalloutKind::danger},
        {"error", CalloutKind::danger},      {"bug", CalloutKind::bug},
        {"example", CalloutKind::example},   {"quote", CalloutKind::quote},
        {"cite", CalloutKind::quote},
    };
    for (const Entry& e : table) {
        if (n == e.name) return e.kind;
    }
    return CalloutKind::note;
}

}  // namespace tavrik
