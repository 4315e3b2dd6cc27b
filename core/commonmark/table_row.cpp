#include "core/commonmark/table_row.h"

#include "core/commonmark/scanners.h"

namespace tavrik::commonmark::detail {

std::vector<TableCell> split_table_row(std::string_view row) {
    std::vector<TableCell> cells;
    std::size_t s = 0;
    std::size_t e = row.size();
    while (s < e && is_space_or_tab(row[s])) ++s;
    while (e > s && is_space_or_tab(row[e - 1])) --e;
    if (s < e && row[s] == '|') ++s;
    bool trailing_pipe = e > s && row[e - 1] == '|' && !(e >= 2 && row[e - 2] == '\\');
    if (trailing_pipe) --e;
    if (s >= e && !trailing_pipe) return cells;
    TableCell cell;
    std::size_t cell_start = s;
    auto close = [&](std::size_t end) {
        std::size_t a = cell_start;
        std::size_t b = end;
        while (a < b && is_space_or_tab(row[a])) ++a;
        while (b > a && is_space_or_tab(row[b - 1])) --b;
        cell.start = a;
        cell.end = b;
        std::vector<std::size_t> kept;
        for (std::size_t d : cell.dropped)
            if (d >= a && d < b) kept.push_back(d);
        cell.dropped = std::move(kept);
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
    return cells;
}

std::size_t count_table_cells(std::string_view row) {
    return split_table_row(row).size();
}

bool parse_delimiter_row(std::string_view row, std::vector<Alignment>* aligns) {
    auto cells = split_table_row(row);
    if (cells.empty()) return false;
    aligns->clear();
    for (const TableCell& c : cells) {
        std::string_view t = row.substr(c.start, c.end - c.start);
        if (t.empty()) return false;
        bool left = t.front() == ':';
        bool right = t.size() > 1 && t.back() == ':';
        std::size_t a = left ? 1 : 0;
        std::size_t b = t.size() - (right ? 1 : 0);
        if (a >= b) return false;
        for (std::size_t i = a; i < b; ++i)
            if (t[i] != '-') return false;
        aligns->push_back(left && right ? Alignment::Center
                          : left        ? Alignment::Left
                          : right       ? Alignment::Right
                                        : Alignment::None);
    }
    return true;
}

}  // namespace tavrik::commonmark::detail
