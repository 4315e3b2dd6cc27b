#include <algorithm>

#include "core/document/color_spans.h"
#include "core/document/document.h"
#include "core/document/edit_text.h"
#include "shared/utf8.h"
#include "core/markdown/style_tags.h"

namespace tavrik {

namespace {

// Bytes of one line still kept, as text, and where each kept byte came from.
struct Filtered {
    std::string text;
    std::vector<std::size_t> origin;
};

Filtered filter(const std::string& line, const std::vector<bool>& keep) {
    Filtered f;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (!keep[i]) continue;
        f.text += line[i];
        f.origin.push_back(i);
    }
    if (!is_utf8(f.text)) {
        f.text.clear();
        f.origin.clear();
    }
    return f;
}

void clear_range(const Filtered& f, std::vector<bool>& keep, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to && i < f.origin.size(); ++i) keep[f.origin[i]] = false;
}

// Clears the keep flags of empty spans and, when asked, of unpaired tags until none is left.
void mark_line(const std::string& line, std::vector<bool>& keep, bool remove_unpaired) {
    while (true) {
        Filtered f = filter(line, keep);
        auto pairs = find_style_tags(f.text);
        auto empty = std::find_if(pairs.begin(), pairs.end(), [](const StyleTagPair& p) {
            return p.open.end == p.close.start;
        });
        if (empty != pairs.end()) {
            clear_range(f, keep, empty->open.start, empty->close.end);
            continue;
        }
        if (!remove_unpaired) return;
        auto unpaired = unbalanced_color_tags(f.text);
        if (unpaired.empty()) return;
        for (const TagRange& r : unpaired) clear_range(f, keep, r.start, r.end);
    }
}

}  // namespace

std::optional<UndoTxn> Document::repair_color_spans(const std::vector<TextChange>& changes,
                                                    bool remove_unpaired) {
    std::vector<LineIdx> lines;
    for (const auto& c : changes) {
        LineIdx first = rope_.char_to_line(std::min(c.from, len_chars()));
        LineIdx last = rope_.char_to_line(std::min(c.to, len_chars()));
        for (LineIdx l = first; l <= last; ++l) lines.push_back(l);
    }
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());

    std::vector<TextChange> deletions;
    for (LineIdx l : lines) {
        std::string text = rope_.line(l);
        if (!contains_color_tags(text) || in_code_fence(rope_, l)) continue;
        std::vector<bool> keep(text.size(), true);
        mark_line(text, keep, remove_unpaired);
        CharIdx start = line_start(l);
        std::size_t r = 0;
        while (r < keep.size()) {
            if (keep[r]) {
                ++r;
                continue;
            }
            std::size_t s = r;
            while (s < keep.size() && !keep[s]) ++s;
            deletions.push_back(
                TextChange{"", start + chars_in_bytes(text, r), start + chars_in_bytes(text, s)});
            r = s;
        }
    }
    if (deletions.empty()) return std::nullopt;
    std::vector<TextChange> inverse = apply_changes(deletions);
    selections_ = carry_selections(selections_, deletions);
    return UndoTxn{std::move(deletions), std::move(inverse)};
}

}  // namespace tavrik
