#pragma once
// Read-only text blocks: program code coloured by a highlighting result, with optional line
// numbers and sideways scrolling; and one line of the application's log.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/kit/gui/response.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/text/galley.h"
#include "ui/kit/widgets/code_spans.h"

namespace tavrik {

struct LogLineView {
    std::string time = {};
    std::string message = {};
    std::vector<std::pair<std::string, std::string>> fields = {};
    std::string detail = {};
    std::optional<std::string> tag = {};
    float tag_width = 0.0f;
    std::uint8_t level = 2;  // 0 error, 1 warning, 2 info, 3 debug
};

void code_view(const KitContext& kit, std::string_view code, const CodeSpansPtr& spans,
               bool line_numbers);
// The line's response (it senses clicks) and whether its copy button was pressed.
std::pair<Response, bool> log_line(const KitContext& kit, const LogLineView& view, bool expanded);

// The code laid out with its colours (cached by content).
// The theme colour of a token class.
Color32 syntax_kind_color(const Theme& theme, SyntaxKind kind);

GalleyPtr layout_code(const KitContext& kit, std::string_view code, const CodeSpansPtr& spans);

}  // namespace tavrik
