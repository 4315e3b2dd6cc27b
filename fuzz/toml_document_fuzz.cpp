// Any bytes: the TOML reader refuses or reads them without crashing, and what it reads
// has ranges inside the text, every converted number and every rendered error included.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plugin/toml/number_literal.h"
#include "plugin/toml/parser.h"

using namespace tavrik::toml;

static void walk(const Node& n, std::size_t size) {
    if (n.range.start.value > n.range.end.value || n.range.end.value > size) std::abort();
    if (n.kind == NodeKind::Integer) (void)convert_integer(n.text);
    if (n.kind == NodeKind::Float) (void)convert_float(n.text);
    for (const auto& item : n.items) walk(item, size);
    for (const auto& [k, v] : n.entries) walk(v, size);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto doc = parse_toml(text, ParseLimits{.max_bytes = 1 << 16});
    if (doc.ok()) {
        walk(doc.value(), size);
    } else {
        ManifestReadError e = doc.error();
        e.text = std::make_shared<const std::string>(text);
        (void)e.render();
    }
    return 0;
}
