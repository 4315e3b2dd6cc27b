#include "core/search/search_query.h"

#include <re2/re2.h>

#include <algorithm>

#include "core/markdown/search_filter.h"
#include "core/markdown/tags.h"
#include "core/markdown/unicode_text.h"
#include "core/search/term_counts.h"
#include "core/vault/path_compare.h"
#include "core/vault/vault_index.h"
#include "shared/text_case.h"

namespace tavrik {

namespace {

// Byte length of the Unicode White_Space character at pos, or 0.
std::size_t space_at(std::string_view s, std::size_t pos) {
    const auto b = [&](std::size_t i) {
        return pos + i < s.size() ? static_cast<unsigned char>(s[pos + i]) : 0u;
    };
    const unsigned c0 = b(0);
    if ((c0 >= 0x09 && c0 <= 0x0D) || c0 == 0x20) return 1;
    if (c0 == 0xC2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;
    if (c0 == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3;
    if (c0 == 0xE2 && b(1) == 0x80 &&
        ((b(2) >= 0x80 && b(2) <= 0x8A) || b(2) == 0xA8 || b(2) == 0xA9 || b(2) == 0xAF)) {
        return 3;
    }
    if (c0 == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3;
    if (c0 == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;
    return 0;
}

std::string_view trim_space(std::string_view s) {
    std::size_t start = 0;
    while (start < s.size()) {
        const std::size_t n = space_at(s, start);
        if (n == 0) break;
        start += n;
    }
    std::size_t end = s.size();
    // Walk back over whole characters: find the start of the last character and test it.
    while (end > start) {
        std::size_t c = end - 1;
        while (c > start && (static_cast<unsigned char>(s[c]) & 0xC0) == 0x80) --c;
        if (space_at(s.substr(0, end), c) != end - c) break;
        end = c;
    }
    return s.substr(start, end - start);
}

bool all_ascii_digits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::shared_ptr<const re2::RE2> compile_pattern(std::string_view pattern) {
    re2::RE2::Options options;
    options.set_log_errors(false);
    // Bounds the automaton memory of a typed pattern; matching stays linear in the text.
    options.set_max_mem(std::int64_t{32} << 20);
    auto regex =
        std::make_shared<const re2::RE2>(re2::StringPiece(pattern.data(), pattern.size()), options);
    if (!regex->ok()) return nullptr;
    return regex;
}

void classify(std::string_view prefix, std::string_view body, SearchQuery& q) {
    const std::string lowered = mdtext::lower_ascii(body);
    if (prefix == "path:" && !body.empty()) {
        q.filters.push_back({QueryFilter::Path{lower_text(body)}});
        return;
    }
    if (prefix == "-" && !body.empty()) {
        q.filters.push_back({QueryFilter::Exclude{lowered}});
        return;
    }
    if (prefix.empty()) {
        if (lowered.size() > 5 && lowered.starts_with("path:")) {
            q.filters.push_back({QueryFilter::Path{lower_text(body.substr(5))}});
            return;
        }
        if (lowered.size() > 4 && lowered.starts_with("tag:")) {
            std::string_view tag = std::string_view(lowered).substr(4);
            while (tag.starts_with('#')) tag.remove_prefix(1);
            q.filters.push_back({QueryFilter::Tag{std::string(tag)}});
            return;
        }
        if (lowered.size() >= 2 && lowered[0] == '#' &&
            !all_ascii_digits(std::string_view(lowered).substr(1))) {
            q.filters.push_back({QueryFilter::Tag{lowered.substr(1)}});
            return;
        }
        if (lowered.size() >= 2 && lowered[0] == '-') {
            q.filters.push_back({QueryFilter::Exclude{lowered.substr(1)}});
            return;
        }
        if (body.size() >= 3 && body.front() == '/' && body.back() == '/') {
            if (auto regex = compile_pattern(body.substr(1, body.size() - 2))) {
                q.filters.push_back({QueryFilter::Pattern{std::move(regex)}});
                return;
            }
            q.terms.push_back(lowered);
            return;
        }
    }
    std::string whole = std::string(prefix) + std::string(body);
    if (!trim_space(whole).empty()) q.terms.push_back(mdtext::lower_ascii(whole));
}

}  // namespace

SearchQuery parse_query(std::string_view text) {
    SearchQuery q;
    std::size_t pos = 0;
    auto skip_space = [&] {
        while (pos < text.size()) {
            const std::size_t n = space_at(text, pos);
            if (n == 0) break;
            pos += n;
        }
    };
    skip_space();
    while (pos < text.size()) {
        std::size_t word_end = pos;
        while (word_end < text.size() && space_at(text, word_end) == 0) ++word_end;
        const std::string_view word = text.substr(pos, word_end - pos);
        std::string_view prefix;
        std::string_view body;
        const std::size_t quote = word.find('"');
        if (quote != std::string_view::npos) {
            prefix = word.substr(0, quote);
            const std::size_t open = pos + quote + 1;
            const std::size_t close = text.find('"', open);
            if (close == std::string_view::npos) {
                body = text.substr(open);
                pos = text.size();
            } else {
                body = text.substr(open, close - open);
                pos = close + 1;
            }
        } else {
            body = word;
            pos = word_end;
        }
        if (!(prefix.empty() && trim_space(body).empty())) classify(prefix, body, q);
        skip_space();
    }
    return q;
}

bool might_contain_terms(std::span<std::uint32_t> order, const SearchEntry& entry) {
    return probe_passes_reordering(order, entry.filter.bits());
}

bool filter_matches(const QueryFilter& filter, const std::string& key,
                    const std::optional<std::string>& vault_root, const SearchEntry& entry,
                    const std::vector<std::string>* tags) {
    if (const auto* path = std::get_if<QueryFilter::Path>(&filter.value)) {
        std::string shown = key;
        if (vault_root) {
            if (auto rest = path_below(key, *vault_root)) shown = *rest;
        }
        return lower_text(shown).find(path->text) != std::string::npos;
    }
    if (const auto* tag = std::get_if<QueryFilter::Tag>(&filter.value)) {
        if (!find_ascii_ci(entry.text, tag->text, 0)) return false;
        const std::vector<std::string> extracted = tags ? std::vector<std::string>() : extract_tags(entry.text);
        for (const std::string& t : tags ? *tags : extracted) {
            const std::string lowered = lower_text(t);
            if (lowered == tag->text ||
                (lowered.size() > tag->text.size() && lowered.starts_with(tag->text) &&
                 lowered[tag->text.size()] == '/')) {
                return true;
            }
        }
        return false;
    }
    if (const auto* exclude = std::get_if<QueryFilter::Exclude>(&filter.value)) {
        if (find_ascii_ci(entry.text, exclude->text, 0)) return false;
        return entry.stem.find(exclude->text) == std::string::npos;
    }
    const auto& pattern = std::get<QueryFilter::Pattern>(filter.value);
    return re2::RE2::PartialMatch(re2::StringPiece(entry.text.data(), entry.text.size()),
                                  *pattern.regex);
}

const std::vector<std::string>* indexed_tags(const VaultIndex* notes, std::string_view path,
                                             const SearchEntry& entry) {
    if (!notes || !entry.time) return nullptr;
    const NoteEntry* note = find_entry(*notes, path);
    if (!note || note->edited || !note->stamp) return nullptr;
    if (note->stamp->modified_ns != entry.time->modified || note->stamp->size != entry.time->size)
        return nullptr;
    return &note->tags;
}

}  // namespace tavrik
