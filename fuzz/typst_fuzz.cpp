#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/views/typeset/typeset_world.h"
#include "ui/views/typeset/typst_markup.h"
#include "ui/views/typeset/typst_math.h"
#include "ui/views/typeset/typst_renderer.h"

// Any text: the reader either gives a document or a refusal pointing inside the text, the
// formula writer either gives rows or a refusal inside the formula, and a whole block gives an
// SVG or a "Can't typeset this" text, never anything else.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrik::typeset;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const TypesetWorld world(std::make_shared<const tavrik::TypesetFonts>(), main_source(std::string(text)));
    const Parsed parsed = parse_typst(world, PageRules{});
    if (const auto* d = std::get_if<Diagnostic>(&parsed); d && (d->message.empty() || (d->at && *d->at > size)))
        __builtin_trap();

    const auto rows = typst_math_to_tex(text);
    if (const auto* r = std::get_if<MathRefusal>(&rows); r && (r->message.empty() || r->at > size)) __builtin_trap();

    tavrik::DiagramRequest request;
    request.fit_width = size % 2;
    const tavrik::Result<std::string> svg = typeset_block(text, request);
    if (svg.ok() ? !svg->starts_with("<svg")
                 : svg.error() != kNothingToTypeset && !svg.error().starts_with(kCantTypeset))
        __builtin_trap();
    return 0;
}
