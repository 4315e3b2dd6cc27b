#pragma once
// A script that doesn't compile, as the window tells it: the engine's diagnostics hold each
// error as a headline ("main.rn:2:13: error: unknown name `x`") and a drawing of the line with a
// caret, which only a fixed-width terminal shows well. The window lists the headlines, the
// first few of them when there are many, and sends the person to `tavrik plugin check`.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

inline constexpr std::size_t kShownCompileErrors = 3;

// Each error's headline, in order; none when the text holds no diagnostic.
std::vector<std::string> compile_error_headlines(std::string_view diagnostics);
// The headlines, one a line; past kShownCompileErrors the first ones and
// "{n} more. Run `tavrik plugin check` for the rest."
std::string compile_errors_text(const std::vector<std::string>& headlines);

}  // namespace tavrik
