#include "core/document/edit_text.h"
#include "editor/parse/drawn_blocks.h"

#include <memory>
#include <string>

#include "core/markdown/unicode_text.h"
#include "editor/parse/fold_regions.h"

namespace tavrik {

namespace {

// The first word after the fence characters.
std::string fence_language(std::string_view line) {
    std::string_view s = mdtext::trim_white_start(line);
    std::size_t i = 0;
    while (i < s.size() && (s[i] == '`' || s[i] == '~')) ++i;
    s = mdtext::trim_white_start(s.substr(i));
    std::size_t j = 0;
    while (j < s.size() && !mdtext::is_white_space(static_cast<unsigned char>(s[j]))) ++j;
    return std::string(s.substr(0, j));
}

}  // namespace

std::vector<DrawnBlock> collect_drawn_blocks(const std::vector<ParsedLine>& lines, const Rope& text,
                                             const DrawnLanguages& diagrams) {
    std::vector<DrawnBlock> out;
    const std::size_t n = std::min(lines.size(), text.len_lines());
    std::size_t i = 0;
    while (i < n) {
        RoleCode role = lines[i].role.code;
        if (role == RoleCode::FenceOpen) {
            std::size_t body = 0;
            while (i + 1 + body < n && lines[i + 1 + body].role.code == RoleCode::FenceBody) ++body;
            std::size_t c = i + 1 + body;
            std::string language = fence_language(line_text(text, LineIdx(i)));
            if (!language.empty() && c < n && lines[c].role.code == RoleCode::FenceClose &&
                diagrams.has_renderer(language)) {
                std::string source;
                for (std::size_t k = i + 1; k < c; ++k) {
                    if (k > i + 1) source += '\n';
                    source += line_text(text, LineIdx(k));
                }
                out.push_back(DrawnBlock{std::make_shared<const std::string>(std::move(language)),
                                         std::make_shared<const std::string>(std::move(source)),
                                         LineIdx(i), LineIdx(c)});
            }
            i = c;
        } else if (role == RoleCode::DisplayMath) {
            std::size_t run = 0;
            while (i + run < n && lines[i + run].role.code == RoleCode::DisplayMath) ++run;
            if (diagrams.has_renderer("math")) {
                std::string joined;
                for (std::size_t k = i; k < i + run; ++k) {
                    if (k > i) joined += '\n';
                    joined += line_text(text, LineIdx(k));
                }
                std::string_view t = mdtext::trim_white(joined);
                std::string source;
                if (t.size() >= 4 && t.starts_with("$$") && t.ends_with("$$"))
                    source = std::string(mdtext::trim_white(t.substr(2, t.size() - 4)));
                out.push_back(DrawnBlock{std::make_shared<const std::string>("math"),
                                         std::make_shared<const std::string>(std::move(source)),
                                         LineIdx(i), LineIdx(i + run - 1)});
            }
            i += run;
        } else {
            ++i;
        }
    }
    return out;
}

std::optional<std::vector<DrawnBlock>> carry_drawn_blocks(const std::vector<DrawnBlock>& blocks,
                                                          const LineShift& edit) {
    std::vector<DrawnBlock> out;
    out.reserve(blocks.size());
    for (DrawnBlock b : blocks) {
        if (b.last.value < edit.c) {
            out.push_back(std::move(b));
            continue;
        }
        if (b.first.value < edit.d) return std::nullopt;
        auto first = move_line(b.first.value, edit);
        auto last = move_line(b.last.value, edit);
        if (!first || !last) return std::nullopt;
        b.first = LineIdx(*first);
        b.last = LineIdx(*last);
        out.push_back(std::move(b));
    }
    return out;
}

}  // namespace tavrik
