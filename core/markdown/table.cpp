#include "core/markdown/table.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/markdown/display_width.h"
#include "core/markdown/unicode_text.h"

namespace tavrik {

using namespace mdtext;

namespace {

std::size_t first_non_white(std::string_view s) {
    return s.size() - trim_white_start(s).size();
}

std::pair<std::size_t, std::size_t> trim_range(std::string_view line, std::size_t s, std::size_t e) {
    std::string_view cell = line.substr(s, e - s);
    std::string_view t = trim_white(cell);
    if (t.empty()) return {e, e};
    std::size_t a = s + static_cast<std::size_t>(t.data() - cell.data());
    return {a, a + t.size()};
}

}  // namespace

std::vector<CellSpan> split_table_row(std::string_view line) {
    std::vector<CellSpan> cells;
    const std::size_t first = first_non_white(line);
    const std::size_t stop = trim_white_end(line).size();
    if (first >= stop) return cells;
    std::size_t c = first;
    bool code = false;
    auto produce = [&](std::size_t s, std::size_t e) {
        auto [cs, ce] = trim_range(line, s, e);
        cells.push_back({s, e, cs, ce});
    };
    for (std::size_t i = first; i < stop; ++i) {
        char ch = line[i];
        if (ch == '\\') {
            ++i;
            continue;
        }
        if (ch == '`') {
            // A backtick with no partner later in the row is literal, not a code span's start:
            // it must not swallow the pipes after it.
            code = !code && line.find('`', i + 1) < stop;
            continue;
        }
        if (ch != '|' || code) continue;
        if (i != first) produce(c, i);
        code = false;
        c = i + 1;
    }
    if (c < stop) produce(c, stop);
    return cells;
}

std::vector<std::pair<std::size_t, std::size_t>> cell_content_ranges(std::string_view line) {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    for (const CellSpan& c : split_table_row(line)) out.emplace_back(c.content_start, c.content_end);
    return out;
}

bool is_table_delimiter_row(std::string_view line) {
    std::string_view t = trim_white(line);
    if (t.find('-') == std::string_view::npos) return false;
    for (char c : t) {
        if (c != '|' && c != ':' && c != '-' && c != ' ' && c != '\t') return false;
    }
    return true;
}

Alignment delimiter_alignment(std::string_view t) {
    if (t.empty()) return Alignment::None;
    if (t.size() == 1) return t[0] == ':' ? Alignment::Left : Alignment::None;
    bool f = t.front() == ':', l = t.back() == ':';
    if (f && l) return Alignment::Center;
    if (f) return Alignment::Left;
    if (l) return Alignment::Right;
    return Alignment::None;
}

std::optional<std::pair<std::size_t, std::size_t>> cell_at_column(std::string_view line,
                                                                  std::size_t x) {
    auto cells = split_table_row(line);
    if (cells.empty()) return std::nullopt;
    std::size_t index = cells.size() - 1;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (cells[i].end >= x) {
            index = i;
            break;
        }
    }
    const CellSpan& c = cells[index];
    std::size_t end = std::min(c.end, x);
    std::size_t chars = end < c.content_start ? 0 : count_chars(line.substr(c.content_start, end - c.content_start));
    return std::make_pair(index, chars);
}

std::size_t caret_offset_in_cell(std::string_view line, const CellSpan& span, std::size_t n) {
    if (span.content_start < span.content_end) {
        std::string_view text = line.substr(span.content_start, span.content_end - span.content_start);
        std::size_t b = 0, m = 0;
        while (b < text.size() && m < n) {
            decode_utf8(text, b);
            ++m;
        }
        if (m < n) b = text.size() + (n - m);
        return std::min(span.end, span.content_start + b);
    }
    if (span.start < line.size() && line[span.start] == ' ' && span.end > span.start + 1) {
        return span.start + 1;
    }
    return span.start;
}

std::optional<Table> Table::parse(const std::vector<std::string_view>& lines) {
    if (lines.size() < 2 || !is_table_delimiter_row(lines[1])) return std::nullopt;
    Table t;
    t.indent = std::string(lines[0].substr(0, first_non_white(lines[0])));
    for (const CellSpan& c : split_table_row(lines[1])) {
        t.alignments.push_back(
            delimiter_alignment(lines[1].substr(c.content_start, c.content_end - c.content_start)));
    }
    auto read_row = [](std::string_view line) {
        std::vector<std::string> row;
        for (const CellSpan& c : split_table_row(line)) {
            row.emplace_back(line.substr(c.content_start, c.content_end - c.content_start));
        }
        return row;
    };
    t.rows.push_back(read_row(lines[0]));
    for (std::size_t i = 2; i < lines.size(); ++i) t.rows.push_back(read_row(lines[i]));
    std::size_t columns = std::max<std::size_t>(1, t.alignments.size());
    for (const auto& row : t.rows) columns = std::max(columns, row.size());
    for (auto& row : t.rows) row.resize(columns);
    t.alignments.resize(columns, Alignment::None);
    return t;
}

std::vector<std::size_t> Table::column_widths() const {
    std::vector<std::size_t> widths(column_count(), 3);
    for (const auto& row : rows) {
        // A short row contributes only the cells it has.
        for (std::size_t k = 0; k < widths.size() && k < row.size(); ++k) {
            widths[k] = std::max(widths[k], display_width(row[k]));
        }
    }
    return widths;
}

std::string format_table_row(std::string_view indent, const std::vector<std::string>& cells,
                             const std::vector<std::size_t>& widths,
                             const std::vector<Alignment>& alignments) {
    std::string out;
    std::size_t reserve = indent.size() + 1;
    for (std::size_t w : widths) reserve += w + 3;
    out.reserve(reserve);
    out += indent;
    out += '|';
    static const std::string empty;
    for (std::size_t k = 0; k < widths.size(); ++k) {
        const std::string& cell = k < cells.size() ? cells[k] : empty;
        std::size_t w = display_width(cell);
        std::size_t p = widths[k] > w ? widths[k] - w : 0;
        Alignment a = k < alignments.size() ? alignments[k] : Alignment::None;
        std::size_t left = 0;
        if (a == Alignment::Center) left = p / 2;
        else if (a == Alignment::Right) left = p;
        out += ' ';
        out.append(left, ' ');
        out += cell;
        out.append(p - left, ' ');
        out += " |";
    }
    return out;
}

std::string format_plain_row(const std::vector<std::string>& cells,
                             const std::vector<std::size_t>& widths) {
    return format_table_row("", cells, widths, {});
}

std::string format_delimiter_row(std::string_view indent, const std::vector<std::size_t>& widths,
                                 const std::vector<Alignment>& alignments) {
    std::vector<std::string> cells;
    for (std::size_t k = 0; k < widths.size(); ++k) {
        std::size_t w = widths[k];
        Alignment a = k < alignments.size() ? alignments[k] : Alignment::None;
        auto dashes = [](std::size_t base, std::size_t minus) {
            return std::string(base > minus ? base - minus : 0, '-');
        };
        switch (a) {
            case Alignment::None: cells.push_back(std::string(w, '-')); break;
            case Alignment::Left: cells.push_back(std::string(1, ':').append(dashes(w, 1))); break;
            case Alignment::Center: cells.push_back(std::string(1, ':').append(dashes(w, 2)).append(1, ':')); break;
            case Alignment::Right: cells.push_back(dashes(w, 1) + ":"); break;
        }
    }
    return format_table_row(indent, cells, widths, {});
}

std::vector<std::string> Table::lines() const {
    const auto widths = column_widths();
    std::vector<std::string> out;
    out.reserve(rows.size() + 1);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        out.push_back(format_table_row(indent, rows[r], widths, alignments));
        if (r == 0) out.push_back(format_delimiter_row(indent, widths, alignments));
    }
    return out;
}

std::string Table::to_markdown() const {
    std::string out;
    auto ls = lines();
    for (std::size_t i = 0; i < ls.size(); ++i) {
        if (i) out += '\n';
        out += ls[i];
    }
    return out;
}

std::string new_table_markdown(std::size_t rows, std::size_t columns) {
    std::size_t r = std::max<std::size_t>(rows, 1);
    std::size_t c = std::max<std::size_t>(columns, 1);
    std::vector<std::size_t> widths(c, 3);
    std::string header = format_plain_row(std::vector<std::string>(c), widths);
    std::string out = header + "\n" + format_delimiter_row("", widths, {});
    for (std::size_t i = 0; i < r; ++i) out += "\n" + header;
    return out;
}

void Table::insert_row(std::size_t index) {
    std::size_t at = std::clamp<std::size_t>(index, 1, rows.size());
    rows.insert(rows.begin() + static_cast<long>(at), std::vector<std::string>(column_count()));
}

bool Table::remove_row(std::size_t index) {
    if (index == 0 || index >= rows.size()) return false;
    rows.erase(rows.begin() + static_cast<long>(index));
    return true;
}

bool Table::move_row(std::size_t from, std::size_t to) {
    if (from < 1 || from >= rows.size() || to < 1 || to >= rows.size() || from == to) return false;
    auto row = std::move(rows[from]);
    rows.erase(rows.begin() + static_cast<long>(from));
    rows.insert(rows.begin() + static_cast<long>(to), std::move(row));
    return true;
}

void Table::insert_column(std::size_t index) {
    std::size_t at = std::min(index, column_count());
    for (auto& row : rows) row.insert(row.begin() + static_cast<long>(at), std::string());
    alignments.insert(alignments.begin() + static_cast<long>(at), Alignment::None);
}

bool Table::remove_column(std::size_t index) {
    if (column_count() < 2 || index >= column_count()) return false;
    for (auto& row : rows) row.erase(row.begin() + static_cast<long>(index));
    alignments.erase(alignments.begin() + static_cast<long>(index));
    return true;
}

bool Table::move_column(std::size_t from, std::size_t to) {
    if (from >= column_count() || to >= column_count() || from == to) return false;
    auto move = [&](auto& v) {
        auto item = std::move(v[from]);
        v.erase(v.begin() + static_cast<long>(from));
        v.insert(v.begin() + static_cast<long>(to), std::move(item));
    };
    for (auto& row : rows) move(row);
    move(alignments);
    return true;
}

void Table::sort_by_column(std::size_t column, bool descending) {
    if (column >= column_count() || rows.size() < 3) return;
    std::stable_sort(rows.begin() + 1, rows.end(), [&](const auto& a, const auto& b) {
        return compare_table_cells(a[column], b[column], descending) < 0;
    });
}

namespace {

bool read_plain_number(std::string_view s, double& out) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::string_view body = s.substr(i);
    std::string word = lower_ascii(body);
    if (word == "inf" || word == "infinity") {
        out = s[0] == '-' ? -std::numeric_limits<double>::infinity()
                          : std::numeric_limits<double>::infinity();
        return true;
    }
    if (word == "nan") {
        out = std::numeric_limits<double>::quiet_NaN();
        if (s[0] == '-') out = -out;
        return true;
    }
    std::size_t digits = 0;
    while (i < s.size() && is_ascii_digit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && is_ascii_digit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exp = 0;
        while (i < s.size() && is_ascii_digit(s[i])) ++i, ++exp;
        if (exp == 0) return false;
    }
    if (i != s.size()) return false;
    std::string buf(s);
    out = std::strtod(buf.c_str(), nullptr);
    return true;
}

bool is_grouped(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::string_view rest = s.substr(i);
    std::size_t part = 0;
    std::size_t pos = 0;
    while (true) {
        std::size_t comma = rest.find(',', pos);
        std::string_view p = rest.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
        if (!std::all_of(p.begin(), p.end(), is_ascii_digit)) return false;
        if (part == 0 ? (p.empty() || p.size() > 3) : p.size() != 3) return false;
        ++part;
        if (comma == std::string_view::npos) break;
        pos = comma + 1;
    }
    return true;
}

std::string without(std::string_view s, char c) {
    std::string out;
    for (char x : s) {
        if (x != c) out += x;
    }
    return out;
}

// IEEE 754 total order as integers.
std::int64_t total_order_key(double d) {
    std::int64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits < 0 ? bits ^ std::numeric_limits<std::int64_t>::max() : bits;
}

std::weak_ordering compare_lowered(std::string_view a, std::string_view b) {
    // Each character is replaced by its full lower-case mapping, then code points compare.
    auto lowered = [](std::string_view s) {
        std::string out;
        for (std::size_t i = 0; i < s.size();) {
            std::size_t from = i;
            decode_utf8(s, i);
            out += lower_full(s.substr(from, i - from));
        }
        return out;
    };
    const std::string x = lowered(a), y = lowered(b);
    int c = x.compare(y);  // UTF-8 byte order is code point order
    return c < 0 ? std::weak_ordering::less : c > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent;
}

}  // namespace

std::optional<double> cell_number(std::string_view text) {
    std::string_view s = trim_white(text);
    // With both marks, the one that comes first is the thousands mark.
    std::size_t c = s.find(',');
    std::size_t d = s.find('.');
    std::string src;
    if (c == std::string_view::npos) {
        src = std::string(s);
    } else if (d != std::string_view::npos) {
        if (c < d) {
            src = without(s, ',');
        } else {
            src = without(s, '.');
            std::replace(src.begin(), src.end(), ',', '.');
        }
    } else if (is_grouped(s)) {
        src = without(s, ',');
    } else {
        src = std::string(s);
        std::replace(src.begin(), src.end(), ',', '.');
    }
    double v = 0;
    if (!read_plain_number(src, v)) return std::nullopt;
    return v;
}

std::weak_ordering compare_table_cells(std::string_view a, std::string_view b, bool descending) {
    if (a.empty() || b.empty()) {
        if (a.empty() && b.empty()) return std::weak_ordering::equivalent;
        return a.empty() ? std::weak_ordering::greater : std::weak_ordering::less;
    }
    std::string_view x = descending ? b : a;
    std::string_view y = descending ? a : b;
    auto nx = cell_number(x);
    auto ny = cell_number(y);
    if (nx && ny) {
        auto kx = total_order_key(*nx), ky = total_order_key(*ny);
        return kx < ky ? std::weak_ordering::less : kx > ky ? std::weak_ordering::greater : std::weak_ordering::equivalent;
    }
    if (nx) return std::weak_ordering::less;
    if (ny) return std::weak_ordering::greater;
    return compare_lowered(x, y);
}

}  // namespace tavrik
