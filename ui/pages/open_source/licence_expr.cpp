#include "ui/pages/open_source/licence_expr.h"

#include <algorithm>
#include <array>

#include "core/markdown/unicode_text.h"
#include "shared/ascii_upper.h"
#include "ui/kit/theme/theme_file.h"

namespace tavrik {

namespace {

bool is_word(std::string_view token, std::string_view word) { return mdtext::equals_ignore_ascii_case(token, word); }

struct Reader {
    std::span<const std::string> tokens;
    std::size_t& pos;

    bool at(std::string_view word) const { return pos < tokens.size() && is_word(tokens[pos], word); }

    std::optional<LicenceExpr> joined(LicenceExpr::Kind kind, std::string_view word) {
        std::vector<LicenceExpr> parts;
        auto first = kind == LicenceExpr::Kind::Or ? joined(LicenceExpr::Kind::And, "and") : primary();
        if (!first) return std::nullopt;
        parts.push_back(std::move(*first));
        while (at(word)) {
            ++pos;
            auto next = kind == LicenceExpr::Kind::Or ? joined(LicenceExpr::Kind::And, "and") : primary();
            if (!next) return std::nullopt;
            parts.push_back(std::move(*next));
        }
        if (parts.size() == 1) return std::move(parts.front());
        LicenceExpr out;
        out.kind = kind;
        out.parts = std::move(parts);
        return out;
    }

    std::optional<LicenceExpr> primary() {
        if (pos >= tokens.size() || tokens[pos] == ")") return std::nullopt;
        if (tokens[pos] == "(") {
            ++pos;
            auto inner = joined(LicenceExpr::Kind::Or, "or");
            if (!inner || pos >= tokens.size() || tokens[pos] != ")") return std::nullopt;
            ++pos;
            return inner;
        }
        LicenceExpr out;
        out.id = tokens[pos++];
        if (at("with") && pos + 1 < tokens.size()) {
            out.kind = LicenceExpr::Kind::With;
            out.exception = tokens[pos + 1];
            pos += 2;
        }
        return out;
    }
};

constexpr std::string_view kMathFontNotice =
    "TeX Gyre math fonts\n"
    "\n"
    "The formulas are set in a TeX Gyre math font, made by the GUST e-foundry (GUST, the Polish TeX Users "
    "Group) and installed from the Debian package fonts-texgyre-math.\n"
    "\n"
    "The fonts are under the GUST Font License 1.0:\n"
    "\n"
    "This work may be distributed and/or modified under the conditions of the LaTeX Project Public License, "
    "either version 1.3c of this license or (at your option) any later version.\n"
    "\n"
    "Please also observe the following clause:\n"
    "1) it is requested, but not legally required, that derived works be distributed only after changing the "
    "names of the fonts comprising this work and given in an accompanying \"manifest\", and that the files "
    "comprising the Work, as listed in the manifest, also be given new names. Any exceptions to this request "
    "are also given in the manifest.\n"
    "\n"
    "We recommend the manifest be given in a separate file named MANIFEST-<fontid>.txt, where <fontid> is some "
    "unique identification of the font family. If a separate \"readme\" file accompanies the Work, we recommend "
    "a name of the form README-<fontid>.txt.\n"
    "\n"
    "The latest version of the LaTeX Project Public License is in http://www.latex-project.org/lppl.txt and "
    "version 1.3c or later is part of all distributions of LaTeX version 2006/05/20 or later.\n";

// The palettes' licence files, in notice order.
constexpr std::array<std::string_view, 8> kPaletteNotices = {
    "licenses/nord.txt",     "licenses/dracula.txt",   "licenses/catppuccin.txt", "licenses/gruvbox.txt",
    "licenses/tokyo-night.txt", "licenses/solarized.txt", "licenses/rose-pine.txt",  "licenses/everforest.txt",
};

}  // namespace

std::vector<std::string> licence_expr_tokens(std::string_view text) {
    std::vector<std::string> tokens;
    std::string word;
    const auto flush = [&] {
        if (!word.empty()) tokens.push_back(std::move(word));
        word.clear();
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t at = i;
        const char32_t c = next_utf8(text, i);
        if (mdtext::is_white_space(c)) {
            flush();
        } else if (c == '(' || c == ')') {
            flush();
            tokens.emplace_back(1, static_cast<char>(c));
        } else if (c == '/') {
            // Older package metadata writes a choice as MIT/Apache-2.0.
            flush();
            tokens.emplace_back("OR");
        } else {
            word.append(text.substr(at, i - at));
        }
    }
    flush();
    return tokens;
}

std::vector<std::string_view> licence_ids(std::string_view text) {
    std::vector<std::string_view> ids;
    std::size_t start = 0;
    const auto flush = [&](std::size_t end) {
        const std::string_view word = text.substr(start, end - start);
        if (!word.empty() && word != "OR" && word != "AND" && word != "WITH") ids.push_back(word);
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t at = i;
        const char32_t c = next_utf8(text, i);
        if (mdtext::is_white_space(c) || c == '(' || c == ')' || c == '/') {
            flush(at);
            start = i;
        }
    }
    flush(text.size());
    return ids;
}

bool is_copyleft(std::string_view text) {
    for (std::string_view id : licence_ids(text)) {
        const std::string up = ascii_uppercase(id);
        if (up == "MPL" || up == "GPL" || up == "EPL") return true;
        if (up.size() <= 3) continue;
        for (std::string_view prefix : {"MPL", "LGPL", "GPL", "AGPL", "EPL", "CDDL", "EUPL", "CC-BY-SA"})
            if (up.starts_with(prefix)) return true;
    }
    return false;
}

std::optional<LicenceExpr> parse_licence_expr(std::span<const std::string> tokens, std::size_t& pos) {
    Reader reader{tokens, pos};
    return reader.joined(LicenceExpr::Kind::Or, "or");
}

std::uint8_t licence_id_rank(std::string_view id) {
    static constexpr std::array<std::string_view, 11> plain = {"MIT", "Apache-2.0", "BSD-2-Clause", "BSD-3-Clause",
                                                               "ISC", "Zlib",       "0BSD",         "Unlicense",
                                                               "BSL-1.0", "CC0-1.0", "Unicode-3.0"};
    for (std::size_t i = 0; i < plain.size(); ++i)
        if (mdtext::equals_ignore_ascii_case(id, plain[i])) return static_cast<std::uint8_t>(i);
    if (id == "Unicode-DFS-2016") return 11;
    const std::string up = ascii_uppercase(id);
    if (up.starts_with("AGPL")) return 90;
    if (up.starts_with("GPL")) return 80;
    if (up.starts_with("LGPL")) return 70;
    if (up.starts_with("MPL") || up.starts_with("EPL") || up.starts_with("CDDL")) return 60;
    return 50;
}

std::uint8_t licence_rank(const LicenceExpr& expr) {
    switch (expr.kind) {
    case LicenceExpr::Kind::Id:
    case LicenceExpr::Kind::With: return licence_id_rank(expr.id);
    case LicenceExpr::Kind::And:
    case LicenceExpr::Kind::Or: break;
    }
    std::optional<std::uint8_t> rank;
    for (const LicenceExpr& part : expr.parts) {
        const std::uint8_t r = licence_rank(part);
        if (!rank) {
            rank = r;
        } else {
            rank = expr.kind == LicenceExpr::Kind::And ? std::max(*rank, r) : std::min(*rank, r);
        }
    }
    return rank.value_or(licence_id_rank(""));
}

LicenceExpr simplify_licence(const LicenceExpr& expr) {
    switch (expr.kind) {
    case LicenceExpr::Kind::Id:
    case LicenceExpr::Kind::With: return expr;
    case LicenceExpr::Kind::And: {
        LicenceExpr out;
        out.kind = LicenceExpr::Kind::And;
        for (const LicenceExpr& part : expr.parts) out.parts.push_back(simplify_licence(part));
        return out;
    }
    case LicenceExpr::Kind::Or: break;
    }
    std::optional<LicenceExpr> chosen;
    std::uint8_t chosen_rank = 0;
    for (const LicenceExpr& part : expr.parts) {
        LicenceExpr simple = simplify_licence(part);
        const std::uint8_t r = licence_rank(simple);
        if (!chosen || r < chosen_rank) {
            chosen = std::move(simple);
            chosen_rank = r;
        }
    }
    return chosen ? std::move(*chosen) : LicenceExpr{};
}

std::string licence_text(const LicenceExpr& expr) {
    switch (expr.kind) {
    case LicenceExpr::Kind::Id: return expr.id;
    case LicenceExpr::Kind::With: return expr.id + " WITH " + expr.exception;
    case LicenceExpr::Kind::And:
    case LicenceExpr::Kind::Or: break;
    }
    const bool is_and = expr.kind == LicenceExpr::Kind::And;
    std::string out;
    for (std::size_t i = 0; i < expr.parts.size(); ++i) {
        if (i) out += is_and ? " AND " : " OR ";
        const LicenceExpr& part = expr.parts[i];
        const bool bracket = is_and && part.kind == LicenceExpr::Kind::Or;
        if (bracket) out += "(";
        out += licence_text(part);
        if (bracket) out += ")";
    }
    return out;
}

std::string licence_display(std::string_view text) {
    const std::vector<std::string> tokens = licence_expr_tokens(text);
    std::size_t pos = 0;
    if (auto expr = parse_licence_expr(tokens, pos); expr && pos == tokens.size())
        return licence_text(simplify_licence(*expr));
    const std::string_view trimmed = mdtext::trim_white(text);
    return trimmed.empty() ? std::string("Unknown") : std::string(trimmed);
}

std::string_view licence_notice(std::size_t number) {
    if (number >= kPaletteNotices.size()) return kMathFontNotice;
    for (const EmbeddedFile& f : embedded_theme_files())
        if (f.path == kPaletteNotices[number]) return f.text;
    return {};
}

std::vector<std::pair<std::string, std::string>> theme_licence_texts(std::span<const LicenceNoticeEntry> entries) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const LicenceNoticeEntry& e : entries)
        out.emplace_back(std::string(e.name), std::string(licence_notice(std::min<std::size_t>(e.notice, 8))));
    return out;
}

}  // namespace tavrik
