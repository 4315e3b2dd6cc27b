#pragma once
// A pipe table as text: read, edited row- and column-wise, sorted, and written back with its
// pipes lined up in a fixed-width font. Also the row geometry the editor uses without a Table.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrik {

enum class Alignment : std::uint8_t { None = 0, Left = 1, Center = 2, Right = 3 };

struct CellSpan {
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t content_start = 0;
    std::size_t content_end = 0;

    friend bool operator==(const CellSpan&, const CellSpan&) = default;
};

std::vector<CellSpan> split_table_row(std::string_view line);
std::vector<std::pair<std::size_t, std::size_t>> cell_content_ranges(std::string_view line);
bool is_table_delimiter_row(std::string_view line);
// The alignment a delimiter cell's trimmed text asks for.
Alignment delimiter_alignment(std::string_view cell);
std::optional<std::pair<std::size_t, std::size_t>> cell_at_column(std::string_view line,
                                                                  std::size_t x);
std::size_t caret_offset_in_cell(std::string_view line, const CellSpan& span, std::size_t n);

struct Table {
    std::vector<std::vector<std::string>> rows;  // row 0 is the header
    std::vector<Alignment> alignments;           // one per column
    std::string indent;

    static std::optional<Table> parse(const std::vector<std::string_view>& lines);

    std::size_t column_count() const { return alignments.size(); }
    std::vector<std::size_t> column_widths() const;
    std::vector<std::string> lines() const;
    std::string to_markdown() const;

    void insert_row(std::size_t index);
    bool remove_row(std::size_t index);
    bool move_row(std::size_t from, std::size_t to);
    void insert_column(std::size_t index);
    bool remove_column(std::size_t index);
    bool move_column(std::size_t from, std::size_t to);
    void sort_by_column(std::size_t column, bool descending);

    friend bool operator==(const Table&, const Table&) = default;
};

std::string format_table_row(std::string_view indent, const std::vector<std::string>& cells,
                             const std::vector<std::size_t>& widths,
                             const std::vector<Alignment>& alignments);
std::string format_plain_row(const std::vector<std::string>& cells,
                             const std::vector<std::size_t>& widths);
std::string format_delimiter_row(std::string_view indent, const std::vector<std::size_t>& widths,
                                 const std::vector<Alignment>& alignments);
std::string new_table_markdown(std::size_t rows, std::size_t columns);

std::weak_ordering compare_table_cells(std::string_view a, std::string_view b, bool descending);
std::optional<double> cell_number(std::string_view text);

}  // namespace tavrik
