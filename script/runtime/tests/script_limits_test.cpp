// The call limits: failure texts come from the error's kind, the failure window counts 60
// seconds back, and the memory allowance carries over from call to call.

#include <gtest/gtest.h>

#include <chrono>

#include "script/runtime/host_requests.h"
#include "script/runtime/script_limits.h"
#include "script/runtime/tests/runtime_test_util.h"

namespace tavrik::script {
namespace {

// Calls `fn` with `args` under `budget` and the limits' allowance.
Result<Value> run_with_limits(ScriptLimits& limits, Vm& vm, const Value& fn, std::vector<Value> args,
                              std::uint64_t budget) {
    CallScope scope(limits, budget);
    return judge_call(vm, vm.call(fn, std::move(args)));
}

using namespace std::chrono_literals;
using testing::compile_text;

TEST(DescribeVmError, ClassifiesByKindAndKeepsTexts) {
    struct Case {
        ErrorKind kind;
        const char* text;
        const char* want;
    } cases[] = {
        {ErrorKind::Budget, "out of budget", "it ran too long and was halted (its instruction budget ran out)"},
        {ErrorKind::Allocation, "Capacity overflow", "it used too much memory: Capacity overflow"},
        // Words alone never make a halt or a memory failure.
        {ErrorKind::Field, "missing field `budget`", "missing field `budget`"},
        {ErrorKind::Panic, "LIMITED edition alloc MEMORY", "LIMITED edition alloc MEMORY"},
        {ErrorKind::Type, "expected a String", "expected a String"},
    };
    for (const Case& c : cases) {
        VmError e;
        e.kind = c.kind;
        e.text = c.text;
        EXPECT_EQ(describe_vm_error(e), c.want) << c.text;
    }
}

TEST(FailureWindow, CountsSixtySecondsBack) {
    struct Case {
        const char* name;
        std::vector<int> seconds;
        std::vector<bool> stops;
    } cases[] = {
        {"spread over more than a minute", {0, 30, 61}, {false, false, false}},
        {"three within a minute", {30, 31, 32}, {false, false, true}},
        {"exactly sixty seconds old stays", {0, 30, 60}, {false, false, true}},
        {"two, a quiet minute, two", {0, 1, 70, 71}, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        ScriptLimits limits = make_script_limits(kCallBudget, kDrawBudget, kMemoryLimit, 3);
        Instant start{};
        for (std::size_t i = 0; i < c.seconds.size(); ++i) {
            EXPECT_EQ(failed_too_often(limits, start + std::chrono::seconds(c.seconds[i])), c.stops[i])
                << c.name << " at " << c.seconds[i];
        }
    }
    EXPECT_EQ(failed_too_often_text(3), "it failed 3 times in a minute");
}

TEST(RunWithLimits, BudgetsAndScriptErrors) {
    // Three passes in one process: a call without a budget (the thread's own) must not count
    // the unlimited budget down.
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        auto compiled = compile_text(R"(
            pub fn spin(n) { let i = 0; while i < n { i += 1; } i }
            pub fn err_text() { Err("no luck") }
            pub fn err_data() { Err(#{ code: 7 }) }
            pub fn err_fn() { Err(|x| x) }
            pub fn err_long() { let v = []; for i in 0..1000 { v.push(i); } Err(v) }
            pub fn fine() { Ok(5) }
        )");
        Vm vm(compiled.unit, compiled.context);
        ScriptLimits limits = make_script_limits(kCallBudget, kDrawBudget, kMemoryLimit, 3);

        // 2,000,000 instructions pass under the drawing budget and fail under the ordinary one.
        auto long_loop = run_with_limits(limits, vm, *vm.function("spin"), {Value::integer(300'000)}, kDrawBudget);
        EXPECT_TRUE(long_loop.ok());
        // As the reference tells authors: a loop of 100,000 steps passes a call's budget.
        EXPECT_TRUE(run_with_limits(limits, vm, *vm.function("spin"), {Value::integer(100'000)}, kCallBudget).ok());
        auto halted = run_with_limits(limits, vm, *vm.function("spin"), {Value::integer(300'000)}, kCallBudget);
        ASSERT_FALSE(halted.ok());
        EXPECT_EQ(halted.error(), "it ran too long and was halted (its instruction budget ran out)");

        auto text = run_with_limits(limits, vm, *vm.function("err_text"), {}, kCallBudget);
        ASSERT_FALSE(text.ok());
        EXPECT_EQ(text.error(), "no luck");
        auto data = run_with_limits(limits, vm, *vm.function("err_data"), {}, kCallBudget);
        ASSERT_FALSE(data.ok());
        EXPECT_EQ(data.error(), R"({"code":7})");
        // A long error value shows its start, cut.
        auto long_data = run_with_limits(limits, vm, *vm.function("err_long"), {}, kCallBudget);
        ASSERT_FALSE(long_data.ok());
        std::string numbers = "[";
        for (int i = 0; i < 100; ++i) numbers += (i ? "," : "") + std::to_string(i);
        EXPECT_EQ(long_data.error(), numbers.substr(0, kPreviewBytes) + "\u2026");
        auto fn = run_with_limits(limits, vm, *vm.function("err_fn"), {}, kCallBudget);
        ASSERT_FALSE(fn.ok());
        EXPECT_EQ(fn.error().rfind("it failed with a ", 0), 0u) << fn.error();
        EXPECT_TRUE(run_with_limits(limits, vm, *vm.function("fine"), {}, kCallBudget).ok());
        // The thread's own limits are back as they were.
        EXPECT_EQ(current_limits().budget, kUnlimited);
        EXPECT_EQ(current_limits().allowance, kUnlimited);
        // Unlimited, a call leaves the thread's budget unlimited.
        EXPECT_TRUE(vm.call(*vm.function("fine"), {}).ok);
        EXPECT_EQ(current_limits().budget, kUnlimited);
    }
}

TEST(RunWithLimits, MemoryKeptBetweenCallsStaysCharged) {
    auto compiled = compile_text(R"(
        pub fn make(n) { let v = []; let i = 0; while i < n { v.push("some text that takes room"); i += 1; } v }
    )");
    Vm vm(compiled.unit, compiled.context);
    ScriptLimits limits = make_script_limits(kCallBudget, kDrawBudget, 1024 * 1024, 3);
    Value kept;
    {
        CallScope scope(limits, kCallBudget);
        auto r = judge_call(vm, vm.call(*vm.function("make"), {Value::integer(1000)}));
        ASSERT_TRUE(r.ok()) << r.error();
        kept = std::move(*r);
    }
    std::uint64_t while_kept = limits.memory_left;
    EXPECT_LT(while_kept, 1024u * 1024u);
    {
        // Dropping the value inside a later call credits it back.
        CallScope scope(limits, kCallBudget);
        kept = Value();
    }
    EXPECT_GT(limits.memory_left, while_kept);
    EXPECT_LE(limits.memory_left, 1024u * 1024u);

    // A call that wants more than is left fails with the memory text.
    auto too_much = run_with_limits(limits, vm, *vm.function("make"), {Value::integer(100000)}, kDrawBudget * 10);
    ASSERT_FALSE(too_much.ok());
    EXPECT_EQ(too_much.error().rfind("it used too much memory: ", 0), 0u) << too_much.error();
}

// A text as a new script string (charged to the allowance); an error passes through.
bool text_result_to_value(Vm& vm, const Result<std::string>& text, Value& out) {
    if (!text) return vm.fail(ErrorKind::Host, text.error());
    return vm.make_string(*text, out);
}

TEST(TextResultToValue, TextIsChargedAndErrorsPassThrough) {
    auto compiled = compile_text("pub fn fine() { 1 }");
    Vm vm(compiled.unit, compiled.context);
    ScriptLimits limits = make_script_limits(kCallBudget, kDrawBudget, 64 * 1024, 3);
    CallScope scope(limits, kCallBudget);
    Value out;
    ASSERT_TRUE(text_result_to_value(vm, Result<std::string>(std::string("h\u00e9llo")), out));
    EXPECT_EQ(out.kind(), Kind::String);
    EXPECT_FALSE(text_result_to_value(vm, Result<std::string>(make_error("the note is gone")), out));
    EXPECT_EQ(vm.last_error().kind, ErrorKind::Host);
    EXPECT_EQ(vm.last_error().text, "the note is gone");
    // A text larger than what is left of the allowance is refused, not made.
    EXPECT_FALSE(text_result_to_value(vm, Result<std::string>(std::string(256 * 1024, 'x')), out));
}

TEST(BytesFromValue, TextOrBytes) {
    auto compiled = compile_text(R"(
        pub fn text() { "héllo" }
        pub fn bytes() { b"ab" }
    )");
    Vm vm(compiled.unit, compiled.context);
    EXPECT_EQ(bytes_from_value(vm.call(*vm.function("text"), {}).value, "what's saved")->size(), 6u);
    EXPECT_EQ(*bytes_from_value(vm.call(*vm.function("bytes"), {}).value, "an entry"), "ab");
    auto list = bytes_from_value(Value(), "an entry");
    ASSERT_FALSE(list.ok());
    EXPECT_EQ(list.error(), "an entry is made from text or bytes");
}

TEST(GuardScriptThread, CatchesFaultsAndReportsTheCrashText) {
    std::string reported;
    guard_script_thread([] { throw ScriptFault("broken"); }, [&](std::string text) { reported = std::move(text); });
    EXPECT_EQ(reported, kCrashText);
    reported.clear();
    guard_script_thread([] {}, [&](std::string text) { reported = std::move(text); });
    EXPECT_TRUE(reported.empty());
}

}  // namespace
}  // namespace tavrik::script
