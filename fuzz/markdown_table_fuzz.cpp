// The table reader on any lines: a table written back reads as the same table, and the row
// and column edits keep its shape.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/markdown/table.h"
#include "core/markdown/unicode_text.h"

namespace {

bool odd_backticks(const tavrik::Table& t) {
    for (const auto& row : t.rows) {
        for (const auto& cell : row) {
            // Backticks that toggle code, as the row splitter counts them.
            std::size_t n = 0;
            for (std::size_t i = 0; i < cell.size(); ++i) {
                if (cell[i] == '\\') ++i;
                else n += cell[i] == '`';
            }
            if (n % 2) return true;
        }
    }
    return false;
}

void check_shape(const tavrik::Table& t) {
    if (t.rows.empty() || t.alignments.empty()) __builtin_trap();
    for (const auto& row : t.rows) {
        if (row.size() != t.alignments.size()) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!tavrik::is_utf8(text)) return 0;
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t nl = text.find('\n', pos);
        lines.push_back(text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos));
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
    for (std::string_view line : lines) {
        (void)tavrik::is_table_delimiter_row(line);
        auto cells = tavrik::split_table_row(line);
        for (const auto& c : cells) {
            if (c.start > c.end || c.content_start > c.content_end || c.content_end > line.size()) __builtin_trap();
            (void)tavrik::caret_offset_in_cell(line, c, size % 7);
        }
        (void)tavrik::cell_at_column(line, size % 13);
    }
    auto table = tavrik::Table::parse(lines);
    if (!table) return 0;
    check_shape(*table);
    const auto written = table->lines();
    std::vector<std::string_view> views(written.begin(), written.end());
    auto again = tavrik::Table::parse(views);
    if (!again) __builtin_trap();
    if (!odd_backticks(*table) && text.find('\r') == std::string_view::npos && !(*again == *table)) __builtin_trap();

    const std::size_t k = size % (table->column_count() + 1);
    table->insert_row(k);
    table->insert_column(k);
    table->move_column(0, table->column_count() - 1);
    table->move_row(1, table->rows.size() - 1);
    table->sort_by_column(k, (size & 1) != 0);
    table->remove_column(k);
    table->remove_row(k);
    check_shape(*table);
    (void)table->to_markdown();
    return 0;
}
