#include "core/markdown/line_scanners.h"

#include "core/markdown/rules.h"
#include "core/markdown/unicode_text.h"

namespace tavrik {

using namespace mdtext;

namespace {

std::size_t skip_white(std::string_view s, std::size_t i) {
    while (i < s.size()) {
        std::size_t j = i;
        if (!is_white_space(decode_utf8(s, j))) break;
        i = j;
    }
    return i;
}

}  // namespace

std::optional<std::vector<StyleRun>> link_reference_runs(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && i < 4 && line[i] == ' ') ++i;
    if (i > 3 || i >= line.size() || line[i] != '[') return std::nullopt;
    std::size_t open = i;
    std::size_t close = line.find("]:", open + 1);
    if (close == std::string_view::npos) return std::nullopt;
    std::vector<StyleRun> runs;
    append_run(runs, 0, open + 1, SYNTAX);
    append_run(runs, open + 1, close, LINK);
    append_run(runs, close, close + 2, SYNTAX);
    std::size_t dest = skip_white(line, close + 2);
    append_run(runs, close + 2, dest, 0);
    std::size_t dest_end = dest;
    while (dest_end < line.size()) {
        std::size_t j = dest_end;
        if (is_white_space(decode_utf8(line, j))) break;
        dest_end = j;
    }
    append_run(runs, dest, dest_end, URL);
    append_run(runs, dest_end, line.size(), SYNTAX);
    return runs;
}

std::optional<std::pair<char, std::size_t>> fence_opener(std::string_view text) {
    if (text.empty() || (text[0] != '`' && text[0] != '~')) return std::nullopt;
    char c = text[0];
    std::size_t n = 0;
    while (n < text.size() && text[n] == c) ++n;
    if (n < 3) return std::nullopt;
    if (c == '`' && text.find('`', n) != std::string_view::npos) return std::nullopt;
    return std::make_pair(c, n);
}

std::optional<CalloutHeader> callout_header(std::string_view line, std::size_t depth) {
    std::size_t i = 0;
    for (std::size_t d = 0; d <= depth; ++d) {
        i = skip_white(line, i);
        if (i >= line.size() || line[i] != '>') return std::nullopt;
        ++i;
        if (i < line.size() && line[i] == ' ') ++i;
    }
    if (line.substr(i, 2) != "[!") return std::nullopt;
    std::size_t marker = i;
    std::size_t close = line.find(']', i + 2);
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view name = line.substr(i + 2, close - i - 2);
    if (name.empty()) return std::nullopt;
    for (std::size_t k = 0; k < name.size();) {
        if (is_white_space(decode_utf8(name, k))) return std::nullopt;
    }
    std::size_t p = close + 1;
    std::uint8_t fold = 2;
    if (p < line.size() && line[p] == '+') {
        fold = 0;
        ++p;
    } else if (p < line.size() && line[p] == '-') {
        fold = 1;
        ++p;
    }
    if (p < line.size() && line[p] == ' ') ++p;
    return CalloutHeader{marker, p, static_cast<std::uint8_t>(callout_kind(name)), fold};
}

std::optional<ListPrefix> parse_list_prefix(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) return std::nullopt;
    ListPrefix out;
    out.indent = std::string(line.substr(0, i));
    std::size_t m = i;
    char c = line[i];
    if (c == '*' || c == '+' || c == '-' || c == '>') {
        ++i;
    } else if (is_ascii_digit(c)) {
        while (i < line.size() && is_ascii_digit(line[i])) ++i;
        if (i - m > 9 || i >= line.size() || (line[i] != '.' && line[i] != ')')) return std::nullopt;
        ++i;
    } else {
        return std::nullopt;
    }
    if (i >= line.size()) {
        if (c != '>') return std::nullopt;
        out.marker = "> ";
        out.content_start = i;
        return out;
    }
    if (line[i] != ' ' && line[i] != '\t') return std::nullopt;
    ++i;
    out.marker = std::string(line.substr(m, i - m));
    out.content_start = i;
    if (c == '>') return out;
    std::string_view rest = line.substr(i);
    auto box = [&](std::string_view b, TaskState st) {
        if (rest.substr(0, 4) == std::string(b) + " ") {
            out.task = st;
            out.content_start += 4;
            return true;
        }
        if (rest == b) {
            out.task = st;
            out.content_start += 3;
            return true;
        }
        return false;
    };
    if (!box("[ ]", TaskState::Unchecked) && !box("[x]", TaskState::Checked)) {
        box("[X]", TaskState::Checked);
    }
    return out;
}

}  // namespace tavrik
