#include "core/commonmark/table_row.h"

#include "core/commonmark/scanners.h"

namespace tavrik::commonmark::detail {

namespace {

// The row between its outer blanks and outer pipes; false for a row with no cells.
bool cell_span(std::string_view row, std::size_t* from, std::size_t* to) {
    std::size_t s = 0;
    std::size_t e = row.size();
    while (s < e && is_space_or_tab(row[s])) ++s;
    while (e > s && is_space_or_tab(row[e - 1])) --e;
    if (s < e && row[s] == '|') ++s;
    bool trailing_pipe = e > s && row[e - 1] == '|' && !(e >= 2 && row[e - 2] == '\\');
    if (trailing_pipe) --e;
    *from = s;
    *to = e;
    return s < e || trailing_pipe;
}

}  // namespace

void split_table_row(std::string_view row, std::vector<TableCell>& cells) {
    cells.clear();
    std::size_t s = 0;
    std::size_t e = 0;
    if (!cell_span(row, &s, &e)) return;
    TableCell cell;
    std::size_t cell_start = s;
    auto close = [&](std::size_t end) {
        std::size_t a = cell_start;
        std::size_t b = end;
        while (a < b && is_space_or_tab(row[a])) ++a;
        while (b > a && is_space_or_tab(row[b - 1])) --b;
        cell.start = a;
        cell.end = b;
        if (!cell.dropped.empty()) {
            std::vector<std::size_t> kept;
            for (std::size_t d : cell.dropped)
                if (d >= a && d < b) kept.push_back(d);
            cell.dropped = std::move(kept);
        }
        cells.push_back(std::move(cell));
        cell = TableCell{};
    };
    for (std::size_t i = s; i < e; ++i) {
        if (row[i] == '|') {
            if (i > 0 && row[i - 1] == '\\') {
                cell.dropped.push_back(i - 1);
                continue;
            }
            close(i);
            cell_start = i + 1;
        }
    }
    close(e);
}

std::vector<TableCell> split_table_row(std::string_view row) {
    std::vector<TableCell> cells;
    split_table_row(row, cells);
    return cells;
}

std::size_t count_table_cells(std::string_view row) {
    std::size_t s = 0;
    std::size_t e = 0;
    if (!cell_span(row, &s, &e)) return 0;
    std::size_t n = 1;
    for (std::size_t i = s; i < e; ++i)
        if (row[i] == '|' && !(i > 0 && row[i - 1] == '\\')) ++n;
    return n;
}

bool parse_delimiter_row(std::string_view row, std::vector<Alignment>* aligns) {
    std::size_t s = 0;
    std::size_t e = 0;
    if (!cell_span(row, &s, &e)) return false;
    aligns->clear();
    // A delimiter row holds no backslashes, so every pipe ends a cell.
    for (std::size_t from = s;;) {
        std::size_t bar = row.find('|', from);
        std::size_t to = bar == std::string_view::npos || bar > e ? e : bar;
        std::size_t a = from;
        std::size_t b = to;
        while (a < b && is_space_or_tab(row[a])) ++a;
        while (b > a && is_space_or_tab(row[b - 1])) --b;
        std::string_view t = row.substr(a, b - a);
        if (t.empty()) return false;
        bool left = t.front() == ':';
        bool right = t.size() > 1 && t.back() == ':';
        std::size_t i = left ? 1 : 0;
        std::size_t j = t.size() - (right ? 1 : 0);
        if (i >= j) return false;
        for (; i < j; ++i)
            if (t[i] != '-') return false;
        aligns->push_back(left && right ? Alignment::Center
                          : left        ? Alignment::Left
                          : right       ? Alignment::Right
                                        : Alignment::None);
        if (to == e) return true;
        from = to + 1;
    }
}

}  // namespace tavrik::commonmark::detail
