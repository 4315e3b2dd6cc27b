#include "ui/shell/licence_expression.h"

#include <algorithm>
#include <map>

#include "shared/utf8.h"
#include "ui/shell/list_matchers.h"

namespace tavrik {
namespace {

bool is_space(char32_t c) {
    return c == U' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

bool is_operator(std::string_view t) {
    return t == "AND" || t == "OR" || t == "WITH";
}

std::string ascii_upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

std::string_view trim_space(std::string_view s) {
    std::size_t start = 0;
    while (start < s.size()) {
        std::size_t next = start;
        if (!is_space(next_utf8(s, next))) break;
        start = next;
    }
    std::size_t end = s.size();
    while (end > start) {
        std::size_t back = end - 1;
        while (back > start && is_utf8_continuation(s[back])) --back;
        std::size_t probe = back;
        if (!is_space(next_utf8(s, probe))) break;
        end = back;
    }
    return s.substr(start, end - start);
}

// Pieces of the expression split at white space and the given single-byte separators.
template <typename OnPiece, typename OnSeparator>
void split(std::string_view s, OnPiece on_piece, OnSeparator on_separator) {
    std::size_t start = 0, i = 0;
    while (i < s.size()) {
        const std::size_t at = i;
        const char32_t c = next_utf8(s, i);
        const bool sep = c == U'(' || c == U')' || c == U'/';
        if (sep || is_space(c)) {
            if (at > start) on_piece(s.substr(start, at - start));
            if (sep) on_separator(static_cast<char>(c));
            start = i;
        }
    }
    if (start < s.size()) on_piece(s.substr(start));
}

class Parser {
public:
    explicit Parser(std::span<const std::string> tokens) : tokens_(tokens) {}

    std::optional<LicenceExpression> whole() {
        auto e = any_or();
        if (!e || pos_ != tokens_.size()) return std::nullopt;
        return e;
    }

private:
    bool at(std::string_view t) const { return pos_ < tokens_.size() && tokens_[pos_] == t; }

    std::optional<LicenceExpression> any_or() {
        return chain("OR", LicenceExpression::Kind::Or, &Parser::any_and);
    }
    std::optional<LicenceExpression> any_and() {
        return chain("AND", LicenceExpression::Kind::And, &Parser::with);
    }

    std::optional<LicenceExpression> chain(std::string_view word, LicenceExpression::Kind kind,
                                           std::optional<LicenceExpression> (Parser::*next)()) {
        auto first = (this->*next)();
        if (!first) return std::nullopt;
        if (!at(word)) return first;
        LicenceExpression e{kind, {}, {}, {}};
        e.operands.push_back(std::move(*first));
        while (at(word)) {
            ++pos_;
            auto more = (this->*next)();
            if (!more) return std::nullopt;
            e.operands.push_back(std::move(*more));
        }
        return e;
    }

    std::optional<LicenceExpression> with() {
        auto base = atom();
        if (!base || !at("WITH")) return base;
        if (base->kind != LicenceExpression::Kind::Id) return std::nullopt;
        ++pos_;
        if (pos_ >= tokens_.size() || !plain(tokens_[pos_])) return std::nullopt;
        LicenceExpression e{LicenceExpression::Kind::With, base->id, tokens_[pos_++], {}};
        return e;
    }

    std::optional<LicenceExpression> atom() {
        if (pos_ >= tokens_.size()) return std::nullopt;
        if (at("(")) {
            ++pos_;
            auto inner = any_or();
            if (!inner || !at(")")) return std::nullopt;
            ++pos_;
            return inner;
        }
        if (!plain(tokens_[pos_])) return std::nullopt;
        return LicenceExpression{LicenceExpression::Kind::Id, tokens_[pos_++], {}, {}};
    }

    static bool plain(std::string_view t) { return !is_operator(t) && t != "(" && t != ")"; }

    std::span<const std::string> tokens_;
    std::size_t pos_ = 0;
};

int binding(LicenceExpression::Kind kind) {
    switch (kind) {
        case LicenceExpression::Kind::Or:
            return 0;
        case LicenceExpression::Kind::And:
            return 1;
        default:
            return 2;
    }
}

}  // namespace

std::vector<std::string_view> licence_ids(std::string_view expression) {
    std::vector<std::string_view> ids;
    split(
        expression,
        [&](std::string_view piece) {
            if (is_operator(piece)) return;
            if (!ids.empty() && ids.back() == piece) return;
            ids.push_back(piece);
        },
        [](char) {});
    return ids;
}

bool is_copyleft(std::string_view expression) {
    for (std::string_view id : licence_ids(expression)) {
        const std::string up = ascii_upper(id);
        if (up.size() == 3) {
            if (up == "MPL" || up == "GPL" || up == "EPL") return true;
        } else if (up.size() > 3) {
            for (std::string_view prefix : {"MPL", "LGPL", "GPL", "AGPL", "EPL", "CDDL", "EUPL"})
                if (up.starts_with(prefix)) return true;
            if (up.size() >= 8 && up.starts_with("CC-BY-SA")) return true;
        }
    }
    return false;
}

std::vector<std::string> licence_tokens(std::string_view expression) {
    std::vector<std::string> tokens;
    split(
        expression, [&](std::string_view piece) { tokens.emplace_back(piece); },
        [&](char sep) { tokens.emplace_back(sep == '/' ? "OR" : std::string(1, sep)); });
    return tokens;
}

std::optional<LicenceExpression> parse_licence_expression(std::span<const std::string> tokens) {
    return Parser(tokens).whole();
}

LicenceExpression normal_licence_form(LicenceExpression e) {
    if (e.kind != LicenceExpression::Kind::And && e.kind != LicenceExpression::Kind::Or) return e;
    std::vector<LicenceExpression> flat;
    for (LicenceExpression& operand : e.operands) {
        LicenceExpression n = normal_licence_form(std::move(operand));
        if (n.kind == e.kind)
            std::move(n.operands.begin(), n.operands.end(), std::back_inserter(flat));
        else
            flat.push_back(std::move(n));
    }
    e.operands = std::move(flat);
    return e;
}

std::string licence_expression_text(const LicenceExpression& e) {
    switch (e.kind) {
        case LicenceExpression::Kind::Id:
            return e.id;
        case LicenceExpression::Kind::With:
            return e.id + " WITH " + e.exception;
        case LicenceExpression::Kind::And:
        case LicenceExpression::Kind::Or:
            break;
    }
    const std::string_view joint = e.kind == LicenceExpression::Kind::And ? " AND " : " OR ";
    std::string out;
    for (std::size_t i = 0; i < e.operands.size(); ++i) {
        if (i) out += joint;
        const LicenceExpression& o = e.operands[i];
        const bool bracket = binding(o.kind) <= binding(e.kind);
        if (bracket) out += "(";
        out += licence_expression_text(o);
        if (bracket) out += ")";
    }
    return out;
}

std::string normalize_licence(std::string_view expression) {
    const std::vector<std::string> tokens = licence_tokens(expression);
    std::string out;
    if (auto parsed = parse_licence_expression(tokens))
        out = licence_expression_text(normal_licence_form(std::move(*parsed)));
    else
        out = std::string(trim_space(expression));
    return out.empty() ? "Unknown" : out;
}

std::vector<LicenceCount> credited_licence_counts(std::span<const CreditedWork> works) {
    std::vector<LicenceCount> counts;
    for (const CreditedWork& w : works) {
        const std::string text = normalize_licence(w.licence);
        auto it = std::find_if(counts.begin(), counts.end(),
                               [&](const LicenceCount& c) { return c.licence == text; });
        if (it != counts.end())
            ++it->works;
        else
            counts.push_back({text, 1});
    }
    std::stable_sort(counts.begin(), counts.end(),
                     [](const LicenceCount& a, const LicenceCount& b) {
                         return a.works != b.works ? a.works > b.works : a.licence < b.licence;
                     });
    return counts;
}

std::vector<std::pair<std::string, std::string>> licence_texts_for(const CreditedWork& work,
                                                                   std::string_view expression) {
    const std::vector<std::string_view> ids = licence_ids(expression);
    std::vector<std::pair<std::string, std::string>> out;
    for (const LicenceFile& f : work.files)
        if (is_licence_file(f.name, ids)) out.emplace_back(f.name, f.text);
    if (out.empty())
        for (const LicenceFile& f : work.files) out.emplace_back(f.name, f.text);
    return out;
}

}  // namespace tavrik
