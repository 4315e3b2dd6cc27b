#include "ui/views/typeset/typst_renderer.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/markdown/unicode_text.h"
#include "ui/views/typeset/typeset_layout.h"
#include "ui/views/typeset/typeset_world.h"
#include "ui/views/typeset/typst_markup.h"

namespace tavrik::typeset {
namespace {

std::string typst_rgb(Rgb8 c) { return fmt::format("rgb(\"#{:02x}{:02x}{:02x}\")", c.r, c.g, c.b); }

// Quotes, backslashes and control characters leave a family name, so it stays one quoted text
// on one line of the preamble.
std::optional<std::string> clean_family(const std::optional<std::string>& family) {
    if (!family) return std::nullopt;
    std::string clean = *family;
    std::erase_if(clean, [](char c) { return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20; });
    return clean;
}

std::string font_clause(const std::string& family) { return fmt::format("font: \"{}\"", family); }

bool only_white_space(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const char32_t c = mdtext::decode_utf8(text, i);
        if (!mdtext::is_white_space(c)) return false;
    }
    return true;
}

}  // namespace

PageRules page_rules(double width, Rgb8 text, Rgb8 heading, const std::optional<std::string>& text_family,
                     const std::optional<std::string>& mono_family) {
    PageRules rules;
    rules.width = width;
    rules.text_size = 12.0;
    rules.text_font = clean_family(text_family);
    rules.raw_font = clean_family(mono_family);
    rules.text_fill = text;
    rules.heading_fill = heading;
    return rules;
}

std::string typst_preamble(const PageRules& rules) {
    std::string out =
        fmt::format("#set page(width: {}pt, height: auto, margin: (x: 2pt, y: 4pt), fill: none)\n", rules.width);
    out += fmt::format("#set text({}size: {}pt, fill: {})\n", rules.text_font ? font_clause(*rules.text_font) + ", " : "",
                       rules.text_size, typst_rgb(rules.text_fill));
    out += fmt::format("#show heading: set text(fill: {})\n", typst_rgb(rules.heading_fill));
    out += "#show math.equation: set text(font: \"New Computer Modern Math\")\n";
    if (rules.raw_font) out += fmt::format("#show raw: set text({})\n", font_clause(*rules.raw_font));
    return out;
}

Result<std::string> typeset_block(std::string_view source, const DiagramRequest& request) {
    if (only_white_space(source)) return Error{std::string(kNothingToTypeset)};
    if (source.size() > kTypstSourceLimit) return Error{fmt::format("{}: the block is longer than 256 KiB", kCantTypeset)};
    std::shared_ptr<const TypesetFonts> fonts = current_typeset_fonts();
    const double width = request.fit_width ? static_cast<double>(request.width) * 0.75 : 540.0;
    const TypesetWorld world(fonts, main_source(std::string(source)));
    Parsed parsed = parse_typst(
        world, page_rules(width, request.colors.text, request.colors.heading, fonts->text_family, fonts->mono_family));
    std::variant<std::string, Diagnostic> drawn =
        std::holds_alternative<TypstDocument>(parsed) ? set_document(std::get<TypstDocument>(parsed), world)
                                                      : std::variant<std::string, Diagnostic>(std::get<Diagnostic>(parsed));
    if (auto* svg = std::get_if<std::string>(&drawn)) return std::move(*svg);
    const Diagnostic& d = std::get<Diagnostic>(drawn);
    if (d.message.empty()) return Error{std::string(kCantTypeset)};
    const std::string_view text = world.main().text;
    if (d.at && *d.at <= text.size()) {
        const std::size_t line =
            static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(*d.at), '\n')) + 1;
        return Error{fmt::format("{}: {}, on line {}", kCantTypeset, d.message, line)};
    }
    return Error{fmt::format("{}: {}", kCantTypeset, d.message)};
}

bool TypstRenderer::accepts(std::string_view language) const {
    return mdtext::equals_ignore_ascii_case(language, "typst");
}

Result<std::string> TypstRenderer::render(std::string_view source, const DiagramRequest& request) const {
    return typeset_block(source, request);
}

std::uint64_t TypstRenderer::generation() const { return typeset_fonts_generation(); }

}  // namespace tavrik::typeset
