#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ui/views/diagrams/mermaid/mermaid.h"

// Any text: a diagram's SVG or the one refusal, never anything else.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    tavrik::DiagramRequest request;
    request.colors.dark = size % 2 == 0;
    const tavrik::Result<std::string> svg = tavrik::render_mermaid(text, request);
    if (svg.ok() ? !svg->starts_with("<svg") : svg.error() != tavrik::kNotAMermaidDiagram) __builtin_trap();
    return 0;
}
