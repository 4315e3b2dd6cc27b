// Compiles and runs any bytes as a Rune script's `pub fn main()` at a budget of 100,000
// instructions and an allowance of 4 MiB: it must end in a value or an error, and leave the
// allowance exactly where it started.
// Seeds: each line of script/tests/data/expressions.txt as `pub fn main() { <expression> }`,
// and every .rn file under script/tests/data/programs/.

#include <cstddef>
#include <cstdint>
#include <string>

#include "script/compiler.h"
#include "script/vm.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrik::script;
    static const auto ctx = default_context();
    std::string text(reinterpret_cast<const char*>(data), size);
    CompileOutput out = compile(Source{"fuzz.rn", text, ""}, *ctx, nullptr);
    if (!out.unit) return 0;
    constexpr std::uint64_t kAllowance = 4 * 1024 * 1024;
    LimitScope limits(Limits{100'000, kAllowance});
    {
        Vm vm(out.unit, ctx);
        if (auto main = vm.function("main")) {
            CallResult r = vm.call(*main, {});
            std::string shown;
            if (r.ok) vm.debug(r.value, shown);
        }
    }
    if (current_limits().allowance != kAllowance) __builtin_trap();
    return 0;
}
