#include "ui/views/math/formula.h"

#include <variant>

#include "shared/text_case.h"
#include "shared/sip_hash.h"

namespace tavrik::math {
namespace {

thread_local bool formula_layout_running = false;

struct FormulaLayoutFlag {
    FormulaLayoutFlag() { formula_layout_running = true; }
    ~FormulaLayoutFlag() { formula_layout_running = false; }
};

std::string_view trim(std::string_view s) {
    const auto white = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && white(s.front())) s.remove_prefix(1);
    while (!s.empty() && white(s.back())) s.remove_suffix(1);
    return s;
}

Result<FormulaLayout> run_layout(std::string_view text, bool display, FormulaColor color) {
    auto parsed = parse_formula(text);
    if (const ParseFailure* f = std::get_if<ParseFailure>(&parsed)) return Error{formula_failure_text(f->display())};
    const auto font = default_math_font();
    if (!font) return Error{std::string(kFormulaCantBeDrawn)};
    MathBox box = layout_math_list(**font, std::get<ParsedFormula>(parsed).list,
                                   display ? MathStyle::Display : MathStyle::Text);
    return FormulaLayout{std::move(box.list), box.width, box.height, box.depth, color};
}

}  // namespace

std::string formula_failure_text(std::string_view error_display) {
    const std::size_t colon = error_display.find(": ");
    const std::string_view rest = trim(colon == std::string_view::npos ? error_display : error_display.substr(colon + 2));
    if (rest.empty()) return std::string(kFormulaCantBeDrawn);
    return capitalize_first(rest);
}

Result<FormulaLayout> layout_formula(std::string_view text, bool display, FormulaColor color) {
    FormulaLayoutFlag flag;
    try {
        return run_layout(text, display, color);
    } catch (...) {
        return Error{std::string(kFormulaCantBeDrawn)};
    }
}

bool in_formula_layout() { return formula_layout_running; }

std::string with_math_macros(const std::optional<std::string>& preamble, std::string_view formula) {
    if (!preamble) return std::string(formula);
    std::string out = *preamble;
    out += '\n';
    out += formula;
    return out;
}

std::uint64_t formula_key(std::string_view text, bool display) {
    SipHasher13 h;
    h.bytes(text);
    h.u8(0xFF);
    h.u8(display ? 1 : 0);
    return h.finish();
}

FormulaSize measure_formula(FormulaCache& cache, std::string_view text, bool display) {
    const std::uint64_t key = formula_key(text, display);
    if (auto it = cache.entries.find(key); it != cache.entries.end()) return it->second;
    FormulaSize size;
    Result<FormulaLayout> laid = layout_formula(text, display, FormulaColor{0.0f, 0.0f, 0.0f, 1.0f});
    if (laid) {
        size.width = static_cast<float>(laid->width);
        size.height = static_cast<float>(laid->height);
        size.depth = static_cast<float>(laid->depth);
    } else {
        size.error = std::make_shared<const std::string>(laid.error());
    }
    if (cache.entries.size() >= kFormulaCacheEntries) cache.entries.clear();
    cache.entries.emplace(key, size);
    return size;
}

}  // namespace tavrik::math
