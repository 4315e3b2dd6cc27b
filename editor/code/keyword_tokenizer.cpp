#include "core/markdown/unicode_text.h"
#include "editor/code/language_registry.h"
#include "shared/text_case.h"

namespace tavrik {

namespace {

bool ascii_alnum(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
}

bool ascii_punct(unsigned char c) {
    return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) ||
           (c >= 123 && c <= 126);
}

char32_t char_at(std::string_view text, std::size_t p, std::size_t& next) {
    next = p;
    return next_utf8(text, next);
}

}  // namespace

std::vector<RawSpan> tokenize_keywords(const PluginLanguage& lang, std::string_view text) {
    std::vector<RawSpan> spans;
    std::size_t p = 0;
    const auto line_end = [&](std::size_t from) {
        const std::size_t nl = text.find('\n', from);
        return nl == std::string_view::npos ? text.size() : nl;
    };
    while (p < text.size()) {
        const std::string_view rest = text.substr(p);
        // Comments and strings first: their markers may be punctuation.
        if (lang.block_comment && !lang.block_comment->first.empty() &&
            rest.starts_with(lang.block_comment->first)) {
            const std::size_t body = p + lang.block_comment->first.size();
            const std::string& close = lang.block_comment->second;
            std::size_t end = text.size();
            if (close.empty()) {
                end = body;
            } else if (const std::size_t at = text.find(close, body); at != std::string_view::npos) {
                end = at + close.size();
            }
            spans.push_back({p, end, SyntaxClass::Comment});
            p = end;
            continue;
        }
        bool taken = false;
        for (const auto& marker : lang.line_comments) {
            if (marker.empty() || !rest.starts_with(marker)) continue;
            const std::size_t end = line_end(p);
            spans.push_back({p, end, SyntaxClass::Comment});
            p = end;
            taken = true;
            break;
        }
        if (taken) continue;
        for (const auto& delim : lang.strings) {
            if (delim.empty() || !rest.starts_with(delim)) continue;
            std::size_t q = p + delim.size();
            std::size_t end = text.size();
            while (q < text.size()) {
                if (text[q] == '\\') {
                    std::size_t after = q + 1;
                    if (after < text.size()) next_utf8(text, after);
                    q = after;
                    continue;
                }
                if (text[q] == '\n') {
                    end = q;
                    break;
                }
                if (text.substr(q).starts_with(delim)) {
                    end = q + delim.size();
                    break;
                }
                next_utf8(text, q);
            }
            if (q >= text.size()) end = text.size();
            spans.push_back({p, end, SyntaxClass::String});
            p = end;
            taken = true;
            break;
        }
        if (taken) continue;
        const unsigned char b = static_cast<unsigned char>(text[p]);
        if (b >= '0' && b <= '9') {
            std::size_t q = p + 1;
            while (q < text.size() && (ascii_alnum(static_cast<unsigned char>(text[q])) ||
                                       text[q] == '.' || text[q] == '_'))
                ++q;
            spans.push_back({p, q, SyntaxClass::Number});
            p = q;
            continue;
        }
        std::size_t next = p;
        const char32_t c = char_at(text, p, next);
        const bool word_start = (c < 0x80 && (ascii_alnum(c) && !(c >= U'0' && c <= U'9'))) ||
                                c == U'_' || (c >= 0x80 && mdtext::is_alphabetic(c));
        if (word_start) {
            std::size_t q = next;
            while (q < text.size()) {
                std::size_t after = q;
                const char32_t d = next_utf8(text, after);
                const bool part = ascii_alnum(d) || d == U'_' ||
                                  (d >= 0x80 && (mdtext::is_alphabetic(d) || mdtext::is_numeric(d)));
                if (!part) break;
                q = after;
            }
            const std::string_view word = text.substr(p, q - p);
            const std::string key = lang.ignore_case ? lower_text(word) : std::string(word);
            const auto it = lang.keyword_table.find(key);
            if (lang.calls && q < text.size()) {
                std::size_t r = q;
                while (r < text.size() && (text[r] == ' ' || text[r] == '\t')) ++r;
                if (it != lang.keyword_table.end()) spans.push_back({p, q, it->second});
                else if (r < text.size() && text[r] == '(') spans.push_back({p, q, SyntaxClass::Function});
            } else if (it != lang.keyword_table.end()) {
                spans.push_back({p, q, it->second});
            }
            p = q;
            continue;
        }
        if (b < 0x80 && ascii_punct(b)) {
            spans.push_back({p, p + 1, SyntaxClass::Punctuation});
            ++p;
            continue;
        }
        p = next;
    }
    return spans;
}

}  // namespace tavrik
