#include "core/document/edit_text.h"
#include "editor/caret/hidden_tags.h"

#include <algorithm>
#include <optional>

#include "core/markdown/parsed_line.h"
#include "editor/model/note_editor.h"
#include "editor/parse/fold_regions.h"
#include "editor/table/table_typing.h"
#include "shared/utf8.h"

namespace tavrik {

std::vector<std::pair<std::size_t, std::size_t>> hidden_tag_ranges_of_line(std::string_view line) {
    std::vector<CharRange> ranges = hidden_tag_ranges(line);
    std::sort(ranges.begin(), ranges.end());
    return ranges;
}

std::vector<std::pair<CharIdx, CharIdx>> line_hidden_ranges(const Rope& text, LineIdx line) {
    std::string s = line_text(text, line);
    std::vector<std::pair<CharIdx, CharIdx>> out;
    if (s.find('<') == std::string::npos) return out;
    CharIdx base = text.line_to_char(line);
    for (const auto& [start, end] : hidden_tag_ranges_of_line(s))
        out.emplace_back(base + start, base + end);
    return out;
}

ByteRanges empty_span_ranges(std::string_view line, const std::vector<StyleTagPair>& pairs) {
    ByteRanges out;
    (void)line;
    for (const StyleTagPair& p : pairs) {
        if (p.open.end != p.close.start) continue;
        out.emplace_back(p.open.start, p.open.end);
        out.emplace_back(p.close.start, p.close.end);
    }
    return out;
}

namespace {

struct KeptTags {
    std::weak_ptr<const std::string> text;
    std::shared_ptr<const std::vector<StyleTagPair>> pairs;
    std::optional<ByteRanges> empty_spans;
};

// The tags kept for `text`, cleared when they were another text's.
KeptTags& kept_tags_of(const std::shared_ptr<const std::string>& text) {
    thread_local KeptTags kept;
    if (kept.text.lock() != text) {
        kept = KeptTags{};
        kept.text = text;
    }
    return kept;
}

}  // namespace

std::shared_ptr<const std::vector<StyleTagPair>> line_style_tags(const std::shared_ptr<const std::string>& text) {
    if (text->size() < kSharedLineBytes) return std::make_shared<const std::vector<StyleTagPair>>(find_style_tags(*text));
    KeptTags& kept = kept_tags_of(text);
    if (!kept.pairs) kept.pairs = std::make_shared<const std::vector<StyleTagPair>>(find_style_tags(*text));
    return kept.pairs;
}

ByteRanges line_empty_spans(const std::shared_ptr<const std::string>& text) {
    // An empty span's tags meet: "<span ...></span>".
    const auto find = [&] {
        return text->find("></") == std::string::npos ? ByteRanges{} : empty_span_ranges(*text, *line_style_tags(text));
    };
    if (text->size() < kSharedLineBytes) return find();
    KeptTags& kept = kept_tags_of(text);
    if (!kept.empty_spans) kept.empty_spans = find();
    return *kept.empty_spans;
}

ByteRanges colour_tag_ranges(const ParsedLine& parsed, const ByteRanges& empty_spans) {
    ByteRanges out;
    for (const InlineMark& m : parsed.inline_marks) {
        if (!m.target || *m.target != COLOR_MARK) continue;
        out.emplace_back(m.start, m.inner_start);
        out.emplace_back(m.inner_end, m.end);
    }
    out.insert(out.end(), empty_spans.begin(), empty_spans.end());
    return out;
}

ByteRanges selection_ranges_in_line(const std::vector<Selection>& selections, const Rope& text,
                                    LineIdx line) {
    ByteRanges out;
    const CharIdx first = text.line_to_char(line);
    const ByteIdx line_byte = text.line_to_byte(line);
    const std::size_t len = shared_line_text(text, line)->size();
    auto byte_in_line = [&](CharIdx c) {
        std::size_t b = text.char_to_byte(std::max(c, first)) - line_byte;
        return std::min(b, len);
    };
    for (const Selection& s : selections) {
        if (text.char_to_line(s.start()) > line || text.char_to_line(s.end()) < line) continue;
        out.emplace_back(byte_in_line(s.start()), byte_in_line(s.end()));
    }
    return out;
}

ByteRanges hidden_ranges_of_revealed_line(const NoteEditor& editor, LineIdx line) {
    const ParsedLines& lines = *editor.parsed_lines;
    if (!editor.live_preview || line.value >= lines.size()) return {};
    const ParsedLine& p = lines[line.value];
    if (p.kind == LineKind::Fence || p.kind == LineKind::Code || p.kind == LineKind::FrontMatterLine)
        return {};
    const ByteRanges empties = line_empty_spans(shared_line_text(editor.doc.rope(), line));
    ByteRanges candidates = colour_tag_ranges(p, empties);
    ByteRanges sels = selection_ranges_in_line(editor.doc.selections(), editor.doc.rope(), line);
    ByteRanges out;
    for (const auto& h : candidates) {
        bool revealed = false;
        for (const auto& s : sels) {
            bool caret_at_start = s.first == s.second && s.first == h.first;
            if (!caret_at_start && s.first < h.second && h.first < std::max(s.second, s.first + 1))
                revealed = true;
        }
        if (!revealed) out.push_back(h);
    }
    return out;
}

}  // namespace tavrik
