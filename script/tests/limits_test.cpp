// Hostile scripts: each is halted or refused, never crashes the process, and leaves the
// memory allowance exactly where it started.

#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>
#include <string>

#include "script/compiler.h"
#include "script/parser.h"
#include "script/run_script.h"
#include "script/vm.h"

namespace tavrik::script {
namespace {

RunOutcome run(const std::string& body_and_items, std::uint64_t budget, std::uint64_t allowance) {
    RunOptions o;
    o.budget = budget;
    o.allowance = allowance;
    return run_script_text(body_and_items, "hostile.rn", "/nonexistent-script-folder", o);
}

// Runs fn on a thread with a 512 KiB stack, as small as a careless host might give. The
// address and thread sanitizers' frames take about twice an uninstrumented build's, and more
// again when optimized: there it is 1 MiB.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::size_t kSmallStack = 1024 * 1024;
#else
constexpr std::size_t kSmallStack = 512 * 1024;
#endif
void on_small_stack(std::function<void()> fn) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kSmallStack);
    pthread_t t;
    auto body = [](void* p) -> void* {
        (*static_cast<std::function<void()>*>(p))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&t, &attr, body, &fn), 0);
    pthread_join(t, nullptr);
    pthread_attr_destroy(&attr);
}

constexpr std::uint64_t kMiB = 1024 * 1024;

TEST(ScriptLimits, BudgetHaltsAfterExactlyItsInstructions) {
    const std::string src = "pub fn main() { let n = 0; while n < 100 { n += 1; } n }";
    RunOutcome full = run(src, 1'000'000, 8 * kMiB);
    ASSERT_EQ(full.status, RunOutcome::Status::Value) << full.text;
    std::uint64_t used = 1'000'000 - full.budget_left;
    RunOutcome exact = run(src, used, 8 * kMiB);
    EXPECT_EQ(exact.status, RunOutcome::Status::Value) << exact.text;
    EXPECT_EQ(exact.budget_left, 0u);
    RunOutcome short_one = run(src, used - 1, 8 * kMiB);
    EXPECT_EQ(short_one.status, RunOutcome::Status::Error);
    EXPECT_EQ(short_one.error_kind, ErrorKind::Budget);
    EXPECT_EQ(short_one.budget_left, 0u);
    EXPECT_EQ(short_one.allowance_left, 8 * kMiB);
}

TEST(ScriptLimits, EndlessLoopsStopAtTheBudget) {
    struct Case {
        const char* name;
        const char* src;
    } cases[] = {
        {"empty loop", "pub fn main() { loop {} }"},
        {"counting", "pub fn main() { let n = 0; loop { n += 1; } }"},
        {"recursion in a closure", "pub fn main() { let v = [1]; loop { v.map(|x| x + 1); } }"},
        // Without per-element charging this would compare a billion elements on one budget.
        {"contains", "pub fn main() { let v = []; for i in 0..20000 { v.push(i); } loop { v.contains(-1); } }"},
        {"string search", "pub fn main() { let s = \"ab\".repeat(100000); loop { s.contains(\"x\"); } }"},
        {"sort", "pub fn main() { let v = []; for i in 0..50000 { v.push(50000 - i); } loop { v.sort(); } }"},
        {"string copies", "pub fn main() { let s = \"ab\".repeat(1000000); loop { let t = `${s}`; let u = s.clone(); } }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunOutcome r = run(c.src, 1'000'000, 16 * kMiB);
        EXPECT_EQ(r.status, RunOutcome::Status::Error);
        EXPECT_EQ(r.error_kind, ErrorKind::Budget) << r.text;
        EXPECT_EQ(r.allowance_left, 16 * kMiB);
    }
}

TEST(ScriptLimits, HugeAllocationsAreRefusedBeforeTheyHappen) {
    struct Case {
        const char* name;
        const char* src;
    } cases[] = {
        {"repeat", "pub fn main() { \"x\".repeat(1 << 62) }"},
        {"doubling vector", "pub fn main() { let v = [\"x\"]; loop { let w = v.clone(); v.extend(w); } }"},
        {"doubling string", "pub fn main() { let s = \"x\"; loop { s += s.clone(); } }"},
        {"with_capacity", "pub fn main() { Vec::with_capacity(1 << 60) }"},
        {"object keys", "pub fn main() { let o = #{}; let i = 0; loop { o[`${i}`] = i; i += 1; } }"},
        {"template", "pub fn main() { let s = \"ab\"; loop { s = `${s}${s}`; } }"},
        {"replace", "pub fn main() { \"a\".repeat(1000).replace(\"a\", \"b\".repeat(100000)) }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunOutcome r = run(c.src, 100'000'000, 4 * kMiB);
        EXPECT_EQ(r.status, RunOutcome::Status::Error);
        EXPECT_EQ(r.error_kind, ErrorKind::Allocation) << r.text;
        EXPECT_NE(r.text.find("memory"), std::string::npos) << r.text;
        EXPECT_EQ(r.allowance_left, 4 * kMiB);
    }
}

TEST(ScriptLimits, DeepRecursionFailsCleanlyOnASmallStack) {
    RunOutcome r;
    on_small_stack([&] {
        r = run("fn f(n) { if n == 0 { 0 } else { 1 + f(n - 1) } } pub fn main() { f(1000000) }",
                1'000'000'000, 64 * kMiB);
    });
    EXPECT_EQ(r.status, RunOutcome::Status::Error);
    EXPECT_TRUE(r.error_kind == ErrorKind::Depth || r.error_kind == ErrorKind::Allocation) << r.text;
    EXPECT_EQ(r.allowance_left, 64 * kMiB);
}

TEST(ScriptLimits, DeepNestingInTheSourceIsADiagnostic) {
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    const int n = 100000;
    struct Case {
        const char* name;
        std::string src;
    } cases[] = {
        {"parentheses", "pub fn main() { " + repeat("(", n) + "1" + repeat(")", n) + " }"},
        {"vectors", "pub fn main() { " + repeat("[", n) + repeat("]", n) + " }"},
        {"blocks", "pub fn main() { " + repeat("{", n) + repeat("}", n) + " }"},
        {"minus signs", "pub fn main() { " + repeat("- ", n) + "x }"},
        {"additions in parentheses", "pub fn main() { " + repeat("(", n) + "1" + repeat(" + 1)", n) + " }"},
        {"additions on the right", "pub fn main() { 1" + repeat(" + (1", n) + repeat(")", n) + " }"},
        {"method chain", "pub fn main() { [1]" + repeat(".len()", n) + " }"},
        {"closures", "pub fn main() { " + repeat("|| ", n) + "1 }"},
        {"patterns", "pub fn main() { let " + repeat("(", n) + "a" + repeat(",)", n) + " = 1; }"},
        {"templates", "pub fn main() { " + repeat("`${", 2000) + "1" + repeat("}`", 2000) + " }"},
        // Six tokens a step: half as many steps stay within the limit on a script's tokens.
        {"if else", "pub fn main() { if true { 1 }" + repeat(" else if true { 1 }", n / 2) + " else { 2 } }"},
        {"modules", "pub fn main() { 1 } " + repeat("mod m { ", n) + repeat("}", n)},
        {"use groups", "use std::" + repeat("{x::", n) + "y" + repeat("}", n) + "; pub fn main() { 1 }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunOutcome r;
        on_small_stack([&] { r = run(c.src, 1'000'000, 8 * kMiB); });
        EXPECT_EQ(r.status, RunOutcome::Status::Diagnostic) << r.text.substr(0, 300);
        EXPECT_NE(r.text.find("nest"), std::string::npos) << r.text.substr(0, 300);
        EXPECT_LT(r.text.size(), 2000u);
    }
}

// A flat chain of operators nests nothing: it compiles, runs and is freed on a small stack,
// left to right, with && and || still stopping early.
TEST(ScriptLimits, LongOperatorChainsAreNotNesting) {
    auto chain = [](const std::string& first, const std::string& step, int n, const std::string& last = "") {
        std::string out = first;
        for (int i = 0; i < n; ++i) out += step;
        return "pub fn main() { " + out + last + " }";
    };
    struct Case {
        const char* name;
        std::string src;
        const char* value;
    } cases[] = {
        {"a sum", chain("1", " + 1", 239'999), "240000"},
        {"from the left", chain("200000", " - 1", 199'999), "1"},
        {"mixed precedence", chain("0", " + 2 * 3 - 1", 50'000), "250000"},
        {"strings", chain("(\"\"", " + \"ab\"", 1000, ").len()"), "2000"},
        {"and", chain("true", " && 1 < 2", 100'000), "true"},
        {"or stops early", chain("false || true", " || 1 / 0 == 1", 50'000), "true"},
        {"and stops early", chain("true && false", " && 1 / 0 == 1", 50'000), "false"},
        {"inside parentheses", chain("(1", " + 1", 99'999, ") * 2"), "200000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunOutcome r;
        on_small_stack([&] { r = run(c.src, 10'000'000, 64 * kMiB); });
        EXPECT_EQ(r.status, RunOutcome::Status::Value) << r.text.substr(0, 300);
        EXPECT_EQ(r.text, c.value);
        EXPECT_EQ(r.allowance_left, 64 * kMiB);
    }
    // An operator failing deep in a chain is a run error with its place, as anywhere else.
    RunOutcome overflow = run(chain("9223372036854775000", " + 1", 10'000), 10'000'000, 64 * kMiB);
    EXPECT_EQ(overflow.status, RunOutcome::Status::Error);
    EXPECT_EQ(overflow.error_kind, ErrorKind::Overflow) << overflow.text;
    EXPECT_NE(overflow.text.find("hostile.rn:1:"), std::string::npos) << overflow.text;
}

TEST(ScriptLimits, DeepValuesFailWithATextAndAreFreedWithoutRecursion) {
    const char* build = "let v = []; for i in 0..200000 { v = [v]; } ";
    struct Case {
        const char* name;
        std::string body;
        ErrorKind kind;
    } cases[] = {
        {"display", std::string(build) + "`${v}`", ErrorKind::Depth},
        {"equality", std::string(build) + "v == v", ErrorKind::Depth},
        {"contains", std::string(build) + "[v].contains(v)", ErrorKind::Depth},
        {"cycle display", "let v = []; v.push(v); `${v}`", ErrorKind::Depth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunOutcome r;
        on_small_stack([&] { r = run("pub fn main() { " + c.body + " }", 100'000'000, 64 * kMiB); });
        EXPECT_EQ(r.status, RunOutcome::Status::Error);
        EXPECT_EQ(r.error_kind, c.kind) << r.text;
        EXPECT_EQ(r.allowance_left, 64 * kMiB);
    }
    // A deep value returned whole is freed by the heap's work list, not by recursion.
    RunOutcome r;
    on_small_stack([&] { r = run(std::string("pub fn main() { ") + build + "v.len() }", 100'000'000, 64 * kMiB); });
    EXPECT_EQ(r.status, RunOutcome::Status::Value) << r.text;
    EXPECT_EQ(r.allowance_left, 64 * kMiB);
}

TEST(ScriptLimits, CyclesAreCollected) {
    // A million vectors, each holding a closure that captures it: 4 MiB only fits them
    // because cycles are collected before an allocation is refused.
    RunOutcome r = run("pub fn main() { for i in 0..1000000 { let v = [i]; v.push(|| v.len()); } 1 }",
                       1'000'000'000, 4 * kMiB);
    EXPECT_EQ(r.status, RunOutcome::Status::Value) << r.text;
    EXPECT_EQ(r.allowance_left, 4 * kMiB);

    RunOutcome objects = run("pub fn main() { for i in 0..100000 { let a = #{}; let b = #{a}; a.b = b; } 1 }",
                             1'000'000'000, 1 * kMiB);
    EXPECT_EQ(objects.status, RunOutcome::Status::Value) << objects.text;
    EXPECT_EQ(objects.allowance_left, 1 * kMiB);
}

TEST(ScriptLimits, ForcingTheCollectorCostsBudget) {
    // Nearly the whole allowance held live, then a cycle made again and again: every cycle
    // needs a collection, and the collections are paid for, so the call still ends quickly.
    RunOutcome r = run("pub fn main() { let keep = []; loop { keep.push([1, 2, 3]); } }"
                       "pub fn fill() { 1 }",
                       1'000'000'000, 2 * kMiB);
    EXPECT_EQ(r.error_kind, ErrorKind::Allocation) << r.text;
    RunOutcome churn = run(
        "pub fn main() { let keep = []; let i = 0; while i < 9000 { keep.push([i]); i += 1; }"
        " loop { let v = []; v.push(|| v.len()); } }",
        2'000'000, 1 * kMiB);
    EXPECT_EQ(churn.status, RunOutcome::Status::Error);
    EXPECT_TRUE(churn.error_kind == ErrorKind::Budget || churn.error_kind == ErrorKind::Allocation) << churn.text;
    EXPECT_EQ(churn.allowance_left, 1 * kMiB);
}

TEST(ScriptLimits, LimitsAreRestoredOnEveryExit) {
    auto ctx = default_context();
    CompileOutput c = compile(Source{"t.rn",
                                     "pub fn ok() { [1, 2, 3] }\n"
                                     "pub fn spin() { loop {} }\n"
                                     "pub fn big() { \"x\".repeat(1 << 40) }\n"
                                     "pub fn cycle() { let v = []; v.push(|| v.len()); v }\n",
                                     ""},
                              *ctx, nullptr);
    ASSERT_TRUE(c.unit);
    Limits outer{123, 456};
    set_limits(outer);
    {
        LimitScope scope(Limits{10'000, 1 * kMiB});
        Vm vm(c.unit, ctx);
        Value ok_fn = *vm.function("ok");
        std::uint64_t before = current_limits().allowance;
        CallResult r = vm.call(ok_fn, {});
        ASSERT_TRUE(r.ok);
        EXPECT_LT(current_limits().allowance, before);  // the returned vector is still held
        r.value = Value();
        EXPECT_EQ(current_limits().allowance, before);

        CallResult spin = vm.call(*vm.function("spin"), {});
        EXPECT_FALSE(spin.ok);
        EXPECT_EQ(spin.error.kind, ErrorKind::Budget);
        EXPECT_EQ(current_limits().budget, 0u);
        set_limits(Limits{10'000, current_limits().allowance});

        CallResult big = vm.call(*vm.function("big"), {});
        EXPECT_FALSE(big.ok);
        EXPECT_EQ(big.error.kind, ErrorKind::Allocation);
        EXPECT_EQ(describe(big.error).rfind("t.rn:3:", 0), 0u) << describe(big.error);

        // A cycle handed to the host and dropped is collected after the next call.
        CallResult cyc = vm.call(*vm.function("cycle"), {});
        ASSERT_TRUE(cyc.ok);
        cyc.value = Value();
        CallResult again = vm.call(ok_fn, {});
        again.value = Value();
        ok_fn = Value();
        EXPECT_EQ(current_limits().allowance, 1 * kMiB);
    }
    EXPECT_EQ(current_limits().budget, outer.budget);
    EXPECT_EQ(current_limits().allowance, outer.allowance);
    set_limits(Limits{});
}

}  // namespace
}  // namespace tavrik::script

namespace tavrik::script {
namespace {

// Sources a hostile author writes: refused when compiled, with their message.
TEST(ScriptLimits, HostileSourcesAreRefusedWhenCompiled) {
    struct Case {
        const char* name;
        std::string src;
        const char* message;
    } cases[] = {
        {"2^63", "pub fn main() { 9223372036854775808 }", "this number doesn't fit in 64 bits"},
        {"2^63 in hex", "pub fn main() { 0x8000000000000000 }", "this number doesn't fit in 64 bits"},
        {"past 64 bits", "pub fn main() { -18446744073709551616 }", "this number doesn't fit in 64 bits"},
        {"a byte that isn't UTF-8", "pub fn main() { \"a\xff\" }", "this script isn't UTF-8 text"},
        {"a lone continuation byte", "pub fn main() { 1 } // \x80", "this script isn't UTF-8 text"},
        {"too many tokens", "pub fn main() { [" + [] {
             std::string items;
             for (std::size_t i = 0; i <= kMaxScriptTokens / 2; ++i) items += "1,";
             return items;
         }() + "1] }",
         "this script is too long"},
        {"too many bytes", "pub fn main() { 1 }" + std::string(kMaxScriptBytes, ' '), "this script is larger than 4 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunOutcome r = run_script_text(c.src, "hostile.rn", {}, RunOptions{});
        EXPECT_EQ(r.status, RunOutcome::Status::Diagnostic);
        EXPECT_NE(r.text.find(c.message), std::string::npos) << r.text.substr(0, 300);
    }
    // The smallest number still reads, with its minus sign.
    RunOutcome smallest = run_script_text("pub fn main() { -9223372036854775808 }", "m.rn", {}, RunOptions{});
    EXPECT_EQ(smallest.text, "-9223372036854775808");
}

// Showing main's value runs under the call's limits: running out there is a failure, never a
// value cut short.
TEST(ScriptLimits, ShowingTheValueRunsUnderTheLimits) {
    const std::string src = "pub fn main() { let v = []; for i in 0..20000 { v.push(\"some text to show\"); } v }";
    RunOptions roomy;
    roomy.budget = 10'000'000;
    RunOutcome whole = run_script_text(src, "m.rn", {}, roomy);
    ASSERT_EQ(whole.status, RunOutcome::Status::Value) << whole.text.substr(0, 200);
    std::uint64_t used = roomy.budget - whole.budget_left;

    RunOptions tight = roomy;
    tight.budget = used - 10;  // enough to build it, not to show it
    RunOutcome cut = run_script_text(src, "m.rn", {}, tight);
    EXPECT_EQ(cut.status, RunOutcome::Status::Error);
    EXPECT_EQ(cut.error_kind, ErrorKind::Budget);
}

}  // namespace
}  // namespace tavrik::script
