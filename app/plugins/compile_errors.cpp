#include "app/plugins/compile_errors.h"

#include "core/markdown/lines.h"

namespace tavrik {
namespace {

bool all_digits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// "{file}:{line}:{column}: error: …", the file without blanks: a drawn line of the script
// that quotes ": error: " starts with its number and a bar.
bool is_headline(std::string_view line) {
    const std::size_t error = line.find(": error: ");
    if (error == std::string_view::npos) return false;
    const std::string_view place = line.substr(0, error);
    if (place.find(' ') != std::string_view::npos) return false;
    const std::size_t column = place.rfind(':');
    if (column == std::string_view::npos || !all_digits(place.substr(column + 1))) return false;
    const std::size_t row = place.rfind(':', column - 1);
    return column > 0 && row != std::string_view::npos && row > 0 && all_digits(place.substr(row + 1, column - row - 1));
}

}  // namespace

std::vector<std::string> compile_error_headlines(std::string_view diagnostics) {
    std::vector<std::string> out;
    for (const LineRange& range : markdown::split_lines(diagnostics)) {
        const std::string_view line = diagnostics.substr(range.start, range.end - range.start);
        if (is_headline(line)) out.emplace_back(line);
    }
    return out;
}

std::string compile_errors_text(const std::vector<std::string>& headlines) {
    std::string text;
    const std::size_t shown = headlines.size() > kShownCompileErrors ? kShownCompileErrors : headlines.size();
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0) text += '\n';
        text += headlines[i];
    }
    if (headlines.size() > shown) {
        text += '\n';
        text += std::to_string(headlines.size() - shown);
        text += " more. Run `tavrik plugin check` for the rest.";
    }
    return text;
}

}  // namespace tavrik
