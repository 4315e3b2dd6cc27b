#include "plugin/toml/read_error.h"

#include <algorithm>

#include "core/markdown/unicode_text.h"

namespace tavrik::toml {

namespace {

// Characters (scalar values) in bytes [from, to) of text.
std::size_t count_chars(std::string_view text, std::size_t from, std::size_t to) {
    return mdtext::count_chars(text.substr(from, to - from));
}

}  // namespace

std::string ManifestReadError::render() const {
    if (!range || !text) {
        std::string out = message + "\n";
        if (!key_path.empty()) {
            out += "in `";
            for (std::size_t i = 0; i < key_path.size(); ++i) out += (i ? "." : "") + key_path[i];
            out += "`\n";
        }
        return out;
    }
    const std::string& t = *text;
    std::size_t start = range->start.value;
    std::size_t excess = 0;
    if (start > t.size()) {
        excess = start - t.size();
        start = t.size();
    }
    std::size_t nl = start == 0 ? std::string::npos : t.rfind('\n', start - 1);
    std::size_t line_start = nl == std::string::npos ? 0 : nl + 1;
    std::size_t line_no = 1 + std::count(t.begin(), t.begin() + static_cast<long>(line_start), '\n');
    std::size_t line_end = t.find('\n', line_start);
    if (line_end == std::string::npos) line_end = t.size();
    std::string_view line(t.data() + line_start, line_end - line_start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    std::size_t column = 1 + count_chars(t, line_start, std::min(start, line_start + line.size()))
                         + excess;
    // One caret per character of the range, at least one, never past the line's end.
    std::size_t range_end = std::min(std::max(range->end.value, start), line_start + line.size());
    std::size_t carets = start < range_end ? count_chars(t, start, range_end) : 0;
    std::size_t line_chars = count_chars(line, 0, line.size());
    if (line_chars + 1 > column) carets = std::min(carets, line_chars + 1 - column);
    else carets = 0;
    carets = std::max<std::size_t>(carets, 1);

    std::string l = std::to_string(line_no);
    std::string gutter(l.size() + 1, ' ');
    std::string out;
    out += "TOML parse error at line " + l + ", column " + std::to_string(column) + "\n";
    out += gutter + "|\n";
    out += l + " | " + std::string(line) + "\n";
    out += gutter + "|" + std::string(column, ' ') + std::string(carets, '^') + "\n";
    out += message + "\n";
    return out;
}

void add_problem(ManifestReadError& first, ManifestReadError next) {
    std::vector<ManifestReadError> after = std::move(next.more);
    next.more.clear();
    first.more.push_back(std::move(next));
    for (ManifestReadError& e : after) first.more.push_back(std::move(e));
}

std::vector<std::string> ManifestReadError::problem_lines() const {
    std::vector<const ManifestReadError*> all{this};
    for (const ManifestReadError& e : more) all.push_back(&e);
    // What the whole document lacks (a missing key at the top) is on no one line: it comes last.
    auto whole = [](const ManifestReadError* e) {
        return e->key_path.empty() && e->message.starts_with("missing field ");
    };
    auto start = [&](const ManifestReadError* e) {
        return e->range && !whole(e) ? e->range->start.value : std::size_t(-1);
    };
    std::stable_sort(all.begin(), all.end(), [&](auto* a, auto* b) { return start(a) < start(b); });
    std::vector<std::string> out;
    for (const ManifestReadError* e : all) {
        std::string place;
        if (!e->key_path.empty()) {
            place = "`";
            for (std::size_t i = 0; i < e->key_path.size(); ++i) place += (i ? "." : "") + e->key_path[i];
            place += "`";
        }
        if (e->range && text && !whole(e)) {
            const std::size_t at = std::min(e->range->start.value, text->size());
            const std::size_t line = 1 + static_cast<std::size_t>(std::count(text->begin(), text->begin() + static_cast<long>(at), '\n'));
            place += (place.empty() ? "line " : " (line ") + std::to_string(line) + (place.empty() ? "" : ")");
        }
        out.push_back(place.empty() ? e->message : place + ": " + e->message);
    }
    return out;
}

}  // namespace tavrik::toml
