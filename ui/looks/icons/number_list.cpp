#include "ui/looks/icons/number_list.h"

#include <charconv>
#include <optional>
#include <string>
#include <system_error>

#include "core/markdown/unicode_text.h"

namespace tavrik {
namespace {

bool starts_number(char c) { return (c >= '0' && c <= '9') || c == '.'; }

std::optional<double> read_number(std::string_view piece) {
    std::string_view digits = piece;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    // from_chars would also take "inf" and "nan"; neither is an SVG number.
    if (digits.empty() || !starts_number(digits.front())) return std::nullopt;
    const std::string_view from = piece.front() == '+' ? digits : piece;
    double value = 0.0;
    const auto [end, error] = std::from_chars(from.data(), from.data() + from.size(), value);
    if (error != std::errc() || end != from.data() + from.size()) return std::nullopt;
    return value;
}

}  // namespace

Result<std::vector<double>> number_list(std::string_view text, char separator) {
    std::vector<double> numbers;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        const std::string_view piece = mdtext::trim_white(text.substr(start, end - start));
        const std::optional<double> number = read_number(piece);
        if (!number) return make_error("\u201c" + std::string(piece) + "\u201d is not a number");
        numbers.push_back(*number);
        if (end == std::string_view::npos) return numbers;
        start = end + 1;
    }
}

}  // namespace tavrik
