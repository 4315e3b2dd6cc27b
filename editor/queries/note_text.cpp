#include "editor/queries/note_text.h"

#include <cstdio>
#include <unordered_set>

#include "core/markdown/tags.h"
#include "core/markdown/unicode_text.h"
#include "shared/text_case.h"

namespace tavrik {

std::vector<std::string> tag_list_of_note(std::string_view text, const std::vector<ParsedLine>& lines,
                                          const Rope& rope) {
    std::vector<std::string> found = front_matter_tags(text);
    const std::size_t line_count = rope.len_lines();
    for (std::size_t i = 0; i < lines.size() && i < line_count; ++i) {
        const ParsedLine& line = lines[i];
        if (line.kind == LineKind::FrontMatterLine) continue;
        bool tagged = false;
        for (const StyleRun& r : line.runs) tagged = tagged || (r.mask & TAG);
        if (!tagged) continue;
        std::string body = rope.line(LineIdx(i));
        while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.pop_back();
        for (const StyleRun& r : line.runs) {
            if (!(r.mask & TAG)) continue;
            if (r.end < r.start || r.end > body.size() || !mdtext::is_char_boundary(body, r.start) ||
                !mdtext::is_char_boundary(body, r.end))
                continue;
            std::string_view tag = std::string_view(body).substr(r.start, r.end - r.start);
            while (!tag.empty() && tag.front() == '#') tag.remove_prefix(1);
            found.emplace_back(tag);
        }
    }
    std::vector<std::string> out;
    std::unordered_set<std::string> seen;
    for (std::string& tag : found) {
        if (seen.insert(lower_text(tag)).second) out.push_back(std::move(tag));
    }
    return out;
}

std::string math_macro_preamble(const std::vector<std::string>& definitions) {
    std::string out;
    for (const std::string& definition : definitions) {
        const std::size_t eq = definition.find('=');
        if (eq == std::string::npos) continue;
        std::string_view name = mdtext::trim_white(std::string_view(definition).substr(0, eq));
        const std::string_view body = std::string_view(definition).substr(eq + 1);
        while (!name.empty() && name.front() == '\\') name.remove_prefix(1);
        if (name.empty()) continue;
        bool letters = true;
        for (char c : name) letters = letters && mdtext::is_ascii_alpha(c);
        if (!letters) continue;
        int params = 0;
        for (int k = 9; k >= 1 && params == 0; --k) {
            const char mark[] = {'#', static_cast<char>('0' + k), '\0'};
            if (body.find(mark) != std::string_view::npos) params = k;
        }
        if (!out.empty()) out += '\n';
        out += "\\def\\";
        out += name;
        for (int k = 1; k <= params; ++k) {
            out += '#';
            out += std::to_string(k);
        }
        out += '{';
        out += mdtext::trim_white(body);
        out += '}';
    }
    return out;
}

std::string note_size_text(std::uint64_t n) {
    char buf[64];
    const double v = static_cast<double>(n);
    if (n < 1024) std::snprintf(buf, sizeof buf, "%llu bytes", static_cast<unsigned long long>(n));
    else if (n < 1048576) std::snprintf(buf, sizeof buf, "%.0f KB", v / 1024.0);
    else if (n < 1073741824) std::snprintf(buf, sizeof buf, "%.1f MB", v / 1048576.0);
    else std::snprintf(buf, sizeof buf, "%.2f GB", v / 1073741824.0);
    return buf;
}

}  // namespace tavrik
