// Registering host modules, types and enumerations, and the host's side of running a script:
// pub fns by name, function values called with arguments, handles kept across calls.

#include <gtest/gtest.h>

#include <thread>

#include "script/compiler.h"
#include "script/vm.h"

namespace tavrik::script {
namespace {

struct Compiled {
    std::shared_ptr<Context> ctx;
    CompileOutput out;
};

Compiled build(const std::string& src, std::function<void(Context&)> install = nullptr) {
    Compiled c;
    c.ctx = default_context();
    if (install) install(*c.ctx);
    c.out = compile(Source{"t.rn", src, ""}, *c.ctx, nullptr);
    return c;
}

std::string first_error(const Compiled& c) {
    for (const Diagnostic& d : c.out.diagnostics) {
        if (d.severity == Severity::Error) return place_text(c.out.sources, d.span) + ": " + d.message;
    }
    return "";
}

TEST(ScriptRegistration, ConflictsAreErrorsAndRegisterNothing) {
    Module m({"tavrik"});
    ASSERT_TRUE(m.register_type("Zone"));
    std::size_t entries = m.entries.size();
    Result<TypeRef> again = m.register_type("Zone");
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), "conflicting type `tavrik::Zone`: it is registered already");
    EXPECT_EQ(m.entries.size(), entries);

    Result<TypeRef> note = m.register_type("Note");
    ASSERT_TRUE(note);
    ASSERT_TRUE(note->declare_struct({"path", "text"}));
    Result<void> twice = note->declare_struct({"path"});
    ASSERT_FALSE(twice);
    EXPECT_EQ(twice.error(), "conflicting declaration of `tavrik::Note`: it is declared already");
    EXPECT_FALSE(note->declare_enum({"A"}));

    Result<TypeRef> side = m.register_type("Side");
    ASSERT_TRUE(side->declare_enum({"Left", "Right"}));
    EXPECT_FALSE(side->variant_constructor(2));
    ASSERT_TRUE(side->variant_constructor(0));
    EXPECT_FALSE(side->variant_constructor(0));
    ASSERT_TRUE(side->variant_test());
    EXPECT_FALSE(side->variant_test());
    EXPECT_FALSE(m.register_type("Dup")->declare_enum({"A", "A"}));

    ASSERT_TRUE(m.function(NativeFunction{"f", {}, {}, 0, nullptr}));
    EXPECT_EQ(m.function(NativeFunction{"f", {}, {}, 0, nullptr}).error(), "conflicting function `tavrik::f`");

    Context ctx;
    ASSERT_TRUE(ctx.install(std::move(m)));
    Module clash({"tavrik"});
    (void)clash.register_type("Zone");
    EXPECT_EQ(ctx.install(std::move(clash)).error(), "conflicting type `tavrik::Zone`");
}

void install_side(Context& ctx) {
    Module m({"tavrik"});
    auto side = m.enumeration("Side", {"Left", "Right", "Above", "Below"});
    ASSERT_TRUE(side);
    // An enumeration whose variants can't be matched on: no variant test.
    auto plain = m.register_type("Plain");
    ASSERT_TRUE(plain->declare_enum({"One"}));
    ASSERT_TRUE(plain->variant_constructor(0));
    ASSERT_TRUE(side->method(NativeFunction{"is_vertical", {"self"}, {"Whether it's above or below."}, 1,
                                            [](Vm&, std::span<Value> a, Value& out) {
                                                out = Value::boolean(a[0].variant_index() >= 2);
                                                return true;
                                            }}));
    ASSERT_TRUE(ctx.install(std::move(m)));
}

TEST(ScriptRegistration, EnumerationsMatchByVariantOnly) {
    Compiled c = build(
        "use tavrik::Side;\n"
        "fn name(s) { match s { Side::Left => \"left\", Side::Above => \"above\", _ => \"other\" } }\n"
        "pub fn main() { [name(Side::Left), name(Side::Above), name(Side::Below), Side::Below.is_vertical()] }\n",
        install_side);
    ASSERT_TRUE(c.out.unit) << first_error(c);
    LimitScope limits(Limits{100000, 1 << 20});
    Vm vm(c.out.unit, c.ctx);
    CallResult r = vm.call(*vm.function("main"), {});
    ASSERT_TRUE(r.ok) << describe(r.error);
    std::string text;
    ASSERT_TRUE(vm.debug(r.value, text));
    EXPECT_EQ(text, "[\"left\", \"above\", \"other\", true]");

    EXPECT_EQ(first_error(build("pub fn main() { match 1 { tavrik::Plain::One => 1, _ => 2 } }", install_side)),
              "t.rn:1:27: `tavrik::Plain` can't be matched on");
    EXPECT_EQ(first_error(build("pub fn main() { tavrik::Side::Left() }", install_side)),
              "t.rn:1:17: `tavrik::Side::Left` has no fields: write it without ()");
    EXPECT_EQ(first_error(build("pub fn main() { tavrik::Side::Up }", install_side)),
              "t.rn:1:17: no item `Up` in `tavrik::Side`");
}

TEST(ScriptRegistration, ArityIsCheckedBeforeTheBody) {
    int runs = 0;
    auto install = [&](Context& ctx) {
        Module m({"tavrik", "log"});
        ASSERT_TRUE(m.function(NativeFunction{"info", {"message"}, {"Writes a line to the plugin's log."}, 1,
                                              [&](Vm&, std::span<Value>, Value&) {
                                                  ++runs;
                                                  return true;
                                              }}));
        ASSERT_TRUE(ctx.install(std::move(m)));
    };
    EXPECT_EQ(first_error(build("use tavrik::log; pub fn main() { log::info() }", install)),
              "t.rn:1:34: `log::info` takes 1 argument, not 0");
    Compiled c = build("use tavrik::log; pub fn main() { let f = log::info; f(1, 2) }", install);
    ASSERT_TRUE(c.out.unit);
    LimitScope limits(Limits{100000, 1 << 20});
    Vm vm(c.out.unit, c.ctx);
    CallResult r = vm.call(*vm.function("main"), {});
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.error.kind, ErrorKind::Arity);
    EXPECT_EQ(r.error.text, "`log::info` takes 1 argument (message), not 2");
    EXPECT_EQ(runs, 0);
    const NativeFunction& f = c.ctx->natives()[c.ctx->root().modules.at("tavrik")->modules.at("log")->functions.at("info")];
    EXPECT_EQ(f.docs, std::vector<std::string>{"Writes a line to the plugin's log."});
    EXPECT_EQ(f.arg_names, std::vector<std::string>{"message"});
}

TEST(ScriptRegistration, HostCallsFunctionsAndKeepsHandles) {
    Compiled c = build(
        "pub fn counter(start) { let state = #{n: start}; || { state.n += 1; state.n } }\n"
        "pub fn add(a, b) { a + b }\n"
        "fn private() { 1 }\n"
        "pub mod tools { pub fn twice(x) { x * 2 } }\n");
    ASSERT_TRUE(c.out.unit) << first_error(c);
    LimitScope limits(Limits{100000, 1 << 20});
    Vm vm(c.out.unit, c.ctx);
    EXPECT_FALSE(vm.function("main"));
    EXPECT_FALSE(vm.function("private"));
    ASSERT_TRUE(vm.function("tools::twice"));

    CallResult made = vm.call(*vm.function("counter"), {Value::integer(10)});
    ASSERT_TRUE(made.ok);
    Value tick = made.value;  // a handle the host keeps between calls
    for (int want = 11; want <= 13; ++want) {
        CallResult r = vm.call(tick, {});
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.value.as_int(), want);
    }
    CallResult sum = vm.call(*vm.function("add"), {Value::integer(2), Value::integer(3)});
    ASSERT_TRUE(sum.ok);
    EXPECT_EQ(sum.value.as_int(), 5);
    CallResult wrong = vm.call(*vm.function("add"), {Value::integer(2)});
    ASSERT_FALSE(wrong.ok);
    EXPECT_EQ(wrong.error.kind, ErrorKind::Arity);
    CallResult not_fn = vm.call(Value::integer(3), {});
    ASSERT_FALSE(not_fn.ok);
    EXPECT_EQ(not_fn.error.kind, ErrorKind::Type);

    // Handles stay on their thread.
    CallResult elsewhere;
    std::thread other([&] { elsewhere = vm.call(tick, {}); });
    other.join();
    EXPECT_FALSE(elsewhere.ok);
    EXPECT_EQ(elsewhere.error.text, "a script runs on the thread that made it");
}

}  // namespace
}  // namespace tavrik::script
