// Compiles any bytes as a Rune script: no input may crash the lexer, parser or compiler, or
// make them recurse without bound.
// Seeds: each line of script/tests/data/expressions.txt as `pub fn main() { <expression> }`,
// and every .rn file under script/tests/data/programs/.

#include <cstddef>
#include <cstdint>
#include <string>

#include "script/compiler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrik::script;
    static const auto ctx = default_context();
    std::string text(reinterpret_cast<const char*>(data), size);
    CompileOutput out = compile(Source{"fuzz.rn", text, ""}, *ctx, nullptr);
    std::string rendered = render_diagnostics(out.sources, out.diagnostics);
    (void)rendered;
    return 0;
}
