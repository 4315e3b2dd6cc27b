#include "editor/spelling/spell_pass.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "core/document/edit_text.h"
#include "core/markdown/parsed_line.h"
#include "core/markdown/spell_words.h"
#include "core/markdown/unicode_text.h"
#include "core/text/rope.h"
#include "shared/utf8.h"
#include "shared/sip_hash.h"

namespace tavrik {

namespace {

bool combining_mark(char32_t c) {
    return (c >= 0x300 && c <= 0x36F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
           (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
           (c >= 0xFE20 && c <= 0xFE2F);
}

bool is_apostrophe(char32_t c) { return c == U'\'' || c == 0x2019; }

char32_t peek(std::string_view text, std::size_t at, std::size_t end, std::size_t& next) {
    next = at;
    if (at >= end) return 0;
    const char32_t c = mdtext::decode_utf8(text, next);
    if (next > end) next = end;
    return c;
}

// Byte offsets of one line, ascending, to char offsets.
class CharCounter {
public:
    explicit CharCounter(std::string_view text) : text_(text) {}
    std::uint64_t at(std::size_t byte) {
        if (byte < byte_) byte_ = chars_ = 0;
        for (; byte_ < byte && byte_ < text_.size(); ++byte_)
            if (!is_utf8_continuation(text_[byte_])) ++chars_;
        return chars_;
    }

private:
    std::string_view text_;
    std::size_t byte_ = 0;
    std::uint64_t chars_ = 0;
};

}  // namespace

std::vector<SpellByteRange> spell_words(std::string_view text, std::size_t start, std::size_t end) {
    std::vector<SpellByteRange> words;
    end = std::min(end, text.size());
    std::size_t i = start;
    while (i < end) {
        std::size_t next = i;
        const char32_t c = peek(text, i, end, next);
        if (!mdtext::is_letter_or_digit(c)) {
            i = next;
            continue;
        }
        const std::size_t word_start = i;
        i = next;
        while (i < end) {
            const char32_t d = peek(text, i, end, next);
            if (mdtext::is_letter_or_digit(d) || d == 0x200D || combining_mark(d)) {
                i = next;
                continue;
            }
            if (is_apostrophe(d)) {
                std::size_t after = next;
                if (mdtext::is_letter_or_digit(peek(text, next, end, after))) {
                    i = next;
                    continue;
                }
            }
            break;
        }
        words.push_back({word_start, i});
    }
    return words;
}

std::vector<SpellByteRange> spell_chunks(std::string_view text, std::size_t start, std::size_t end) {
    std::vector<SpellByteRange> words;
    end = std::min(end, text.size());
    std::size_t i = start;
    while (i < end) {
        std::size_t next = i;
        if (mdtext::is_white_space(peek(text, i, end, next))) {
            i = next;
            continue;
        }
        const std::size_t chunk_start = i;
        while (i < end) {
            const char32_t c = peek(text, i, end, next);
            if (mdtext::is_white_space(c)) break;
            i = next;
        }
        if (skip_spell_chunk(text.substr(chunk_start, i - chunk_start))) continue;
        const auto found = spell_words(text, chunk_start, i);
        words.insert(words.end(), found.begin(), found.end());
    }
    return words;
}

std::uint64_t spell_line_hash(std::string_view line) {
    SipHasher13 hasher;
    hasher.bytes(line);
    hasher.u8(0xFF);
    return hasher.finish();
}

bool spell_line_eligible(const ParsedLine& line) {
    if (line.role.code != RoleCode::NoRole && line.role.code != RoleCode::SetextText) return false;
    return line.kind != LineKind::Rule && !is_verbatim_kind(line.kind) && line.kind != LineKind::SetextUnderline;
}

SpellText spell_text_of(const Rope& rope, const SpellSpan& span) {
    SpellText out;
    if (span.from == 0 && span.to == static_cast<std::size_t>(-1)) {
        out.text = line_text(rope, span.line);
        out.hash = spell_line_hash(out.text);
        return out;
    }
    const CharIdx line_char = rope.line_to_char(span.line);
    const std::size_t line_byte = rope.char_to_byte(line_char).value;
    const std::size_t end_byte =
        span.line.value + 1 < rope.len_lines() ? rope.line_to_byte(LineIdx(span.line.value + 1)).value : rope.len_bytes().value;
    const CharIdx from = rope.byte_to_char(ByteIdx(std::min(line_byte + span.from, end_byte)));
    CharIdx to = rope.byte_to_char(ByteIdx(std::min(line_byte + std::min(span.to, end_byte - line_byte), end_byte)));
    if (rope.char_to_byte(to).value < std::min(line_byte + span.to, end_byte)) ++to;
    out.text = rope.slice(from, to);
    while (!out.text.empty() && (out.text.back() == '\n' || out.text.back() == '\r')) out.text.pop_back();
    out.from = rope.char_to_byte(from).value - line_byte;
    out.from_char = from - line_char;
    SipHasher13 hasher;
    hasher.bytes(out.text);
    hasher.u8(0xFE);
    hasher.u64(out.from);
    out.hash = hasher.finish();
    return out;
}

void spell_check_spans(SpellCache& cache, WordChecker& checker, const Rope& rope,
                       const std::vector<ParsedLine>& lines, const std::vector<SpellSpan>& visible) {
    const std::uint64_t generation = checker.generation();
    if (cache.generation != generation || cache.lines.size() > spell_cache_max_lines) {
        cache.lines.clear();
        cache.generation = generation;
    }
    const std::size_t rope_lines = rope.len_lines();
    for (const SpellSpan& span : visible) {
        const LineIdx index = span.line;
        if (index.value >= lines.size() || index.value >= rope_lines) continue;
        const SpellText checked = spell_text_of(rope, span);
        const std::string& text = checked.text;
        if (const auto it = cache.lines.find(index.value); it != cache.lines.end() && it->second.hash == checked.hash)
            continue;
        SpellLine entry{checked.hash, {}};
        bool ready = true;
        const ParsedLine& line = lines[index.value];
        if (spell_line_eligible(line)) {
            CharCounter chars(text);
            // A stretch leaves out the words its ends cut.
            const bool cut_before = checked.from > 0;
            const bool cut_after = span.to != static_cast<std::size_t>(-1) && span.to <= checked.from + text.size();
            const std::size_t lo = cut_before ? std::min(text.find(' '), text.size()) : 0;
            const std::size_t hi = cut_after ? std::max(text.rfind(' ') == std::string::npos ? 0 : text.rfind(' '), lo) : text.size();
            // The line's runs that meet the checked bytes, in bytes of the checked text.
            auto run = std::partition_point(line.runs.begin(), line.runs.end(),
                                            [&](const StyleRun& r) { return r.end <= checked.from + lo; });
            for (; run != line.runs.end() && run->start < checked.from + hi; ++run) {
                if ((run->mask & spell_skip_mask) != 0) continue;
                const std::size_t start = std::max(run->start, checked.from + lo) - checked.from;
                const std::size_t end = std::min(run->end - checked.from, hi);
                for (const auto& word : spell_chunks(text, start, end)) {
                    const std::string_view w(text.data() + word.start, word.end - word.start);
                    if (!is_checkable_word(w)) continue;
                    const SpellAnswer answer = checker.check_word(w);
                    if (answer == SpellAnswer::NotReady) ready = false;
                    else if (answer == SpellAnswer::Misspelt)
                        entry.misspelt.push_back(
                            {checked.from_char + chars.at(word.start), checked.from_char + chars.at(word.end)});
                }
            }
        }
        if (ready) cache.lines[index.value] = std::move(entry);
        else cache.lines.erase(index.value);
    }
}

std::vector<std::string> personal_word_list(std::string_view text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos) nl = text.size();
        const std::string_view word = mdtext::trim_white(text.substr(start, nl - start));
        if (!word.empty()) words.emplace_back(word);
        start = nl + 1;
    }
    return words;
}

std::vector<std::string> read_personal_words_from(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::ostringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    if (!is_utf8(text)) return {};
    return personal_word_list(text);
}

}  // namespace tavrik
