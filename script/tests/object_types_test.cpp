// Object types of the script API: registration with their fields, which fields a script can
// read, the Timer's stop, and the Happening record for each kind of socket happening.

#include <gtest/gtest.h>

#include <set>

#include "script/compiler.h"
#include "script/object_types.h"
#include "script/vm.h"

namespace tavrik::script {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Registers every type under its module, with Timer::stop on a test clock.
void install_all(Context& ctx, std::function<Clock::time_point()> clock,
                 std::vector<std::pair<std::string, double>>* timings) {
    std::map<std::string_view, Module> modules;
    auto module_of = [&](std::string_view path) -> Module& {
        auto it = modules.find(path);
        if (it != modules.end()) return it->second;
        std::vector<std::string> parts;
        std::string_view rest = path;
        while (true) {
            auto cut = rest.find("::");
            parts.emplace_back(rest.substr(0, cut));
            if (cut == std::string_view::npos) break;
            rest = rest.substr(cut + 2);
        }
        return modules.emplace(path, Module(parts)).first->second;
    };
    for (std::size_t i = 0; i < kObjectTypeCount; ++i) {
        auto type = static_cast<ObjectType>(i);
        Module& m = module_of(object_type_info(type).module);
        if (type == ObjectType::Happening) {
            ASSERT_TRUE(install_script_enum(m, ScriptEnum::IpcEvent));
            ASSERT_TRUE(install_script_enum(m, ScriptEnum::IpcClosed));
        }
        Result<TypeRef> t = register_object_type(m, type);
        ASSERT_TRUE(t) << t.error();
        if (type == ObjectType::Timer) {
            ASSERT_TRUE(t->method(timer_stop_method(clock, [timings](std::string_view name, double ms) {
                timings->emplace_back(std::string(name), ms);
            })));
        }
    }
    // Parents before children.
    for (std::string_view path : {"tavrik", "tavrik::events", "tavrik::perf", "tavrik::commands", "tavrik::views",
                                  "tavrik::sections", "tavrik::status", "tavrik::tools", "tavrik::zones",
                                  "tavrik::dialogs", "tavrik::wizards", "tavrik::boards", "tavrik::ipc"}) {
        auto it = modules.find(path);
        ASSERT_NE(it, modules.end()) << path;
        ASSERT_TRUE(ctx.install(std::move(it->second)));
    }
}

struct Fixture {
    Clock::time_point now = Clock::time_point(100s);
    std::vector<std::pair<std::string, double>> timings;
    std::shared_ptr<Context> ctx = default_context();
    std::shared_ptr<const Unit> unit;
    std::string error;

    explicit Fixture(const std::string& src) {
        install_all(*ctx, [this] { return now; }, &timings);
        CompileOutput out = compile(Source{"t.rn", src, ""}, *ctx, nullptr);
        for (const Diagnostic& d : out.diagnostics) {
            if (d.severity == Severity::Error && error.empty()) error = place_text(out.sources, d.span) + ": " + d.message;
        }
        unit = out.unit;
    }
};

TEST(ScriptObjectTypes, RegisteredWithTheirFieldsOnce) {
    std::set<std::string> paths;
    for (const ObjectTypeInfo& info : kObjectTypes) paths.insert(std::string(info.module) + "::" + std::string(info.name));
    EXPECT_EQ(paths.size(), kObjectTypeCount);

    Module views({"tavrik", "views"});
    Result<TypeRef> panel = register_object_type(views, ObjectType::Panel);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->type().fields, std::vector<std::string>{"key"});
    EXPECT_TRUE(panel->type().getters.empty());
    Result<TypeRef> again = register_object_type(views, ObjectType::Panel);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), "conflicting type `tavrik::views::Panel`: it is registered already");

    Module ipc({"tavrik", "ipc"});
    Result<TypeRef> happening = register_object_type(ipc, ObjectType::Happening);
    ASSERT_TRUE(happening);
    const std::vector<std::string> five{"socket", "kind", "bytes", "why", "says"};
    EXPECT_EQ(happening->type().fields, five);
    EXPECT_EQ(happening->type().getters, five);
    Module perf({"tavrik", "perf"});
    EXPECT_EQ(register_object_type(perf, ObjectType::Timer)->type().fields,
              (std::vector<std::string>{"name", "started", "took"}));
}

TEST(ScriptObjectTypes, TimerStopMeasuresOnceAndReportsOnce) {
    Fixture f("pub fn stop(t) { [t.stop(), t.stop()] }\n");
    ASSERT_TRUE(f.unit) << f.error;
    LimitScope limits(Limits{100000, 1 << 20});
    Vm vm(f.unit, f.ctx);

    struct Row {
        std::chrono::nanoseconds after;
        double ms;
    };
    const Row rows[] = {{2500ms + 250us, 2500.25}, {0ns, 0.0}, {-5s, 0.0}, {3s + 7ns, 3000.000007}};
    for (const Row& row : rows) {
        f.timings.clear();
        Value timer;
        ASSERT_TRUE(make_timer(vm, "load", f.now, timer));
        f.now += row.after;
        CallResult r = vm.call(*vm.function("stop"), {timer});
        f.now -= row.after;
        ASSERT_TRUE(r.ok) << describe(r.error);
        const auto& both = static_cast<const ListObj*>(r.value.obj())->items;
        EXPECT_DOUBLE_EQ(both[0].as_float(), row.ms);
        EXPECT_EQ(both[1].as_float(), both[0].as_float());
        ASSERT_EQ(f.timings.size(), 1u);
        EXPECT_EQ(f.timings[0].first, "load");
        EXPECT_DOUBLE_EQ(f.timings[0].second, row.ms);
    }
    EXPECT_DOUBLE_EQ(elapsed_ms(Clock::time_point(1s), Clock::time_point(2s + 1500us)), 1001.5);
}

TEST(ScriptObjectTypes, HappeningsCarryTheirKindAndOnlyTheyCanBeRead) {
    Fixture f(
        "pub fn read(h) { [h.says, h.bytes.len(), h.socket, h.socket] }\n"
        "pub fn kind(h) { match h.kind { tavrik::ipc::Event::Open => \"open\", tavrik::ipc::Event::Data => \"data\","
        " _ => \"closed\" } }\n"
        "pub fn why(h) { match h.why { tavrik::ipc::Closed::Gone => \"gone\", tavrik::ipc::Closed::Idle => \"idle\","
        " _ => \"other\" } }\n"
        "pub fn id_of(h) { h.socket.id }\n");
    ASSERT_TRUE(f.unit) << f.error;
    LimitScope limits(Limits{100000, 1 << 20});
    Vm vm(f.unit, f.ctx);

    struct Row {
        IpcEvent kind;
        std::string bytes;
        IpcClosed why;
        std::string says;
        std::size_t length;
        std::string kind_text, why_text;
    };
    const Row rows[] = {
        {IpcEvent::Open, "", IpcClosed::Idle, "open", 0, "open", "gone"},
        {IpcEvent::Data, "hello", IpcClosed::Idle, "data", 5, "data", "gone"},
        {IpcEvent::Closed, "", IpcClosed::Idle, "idle", 0, "closed", "idle"},
        {IpcEvent::Closed, "", IpcClosed::Gone, "gone", 0, "closed", "gone"},
        {IpcEvent::Closed, "", IpcClosed::TooMuch, "too-much", 0, "closed", "other"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.says);
        Value h;
        ASSERT_TRUE(socket_happening(vm, 7, row.kind, row.bytes, row.why, h));
        CallResult read = vm.call(*vm.function("read"), {h});
        ASSERT_TRUE(read.ok) << describe(read.error);
        const auto& items = static_cast<const ListObj*>(read.value.obj())->items;
        EXPECT_EQ(static_cast<const StringObj*>(items[0].obj())->s, row.says);
        EXPECT_EQ(items[1].as_int(), static_cast<std::int64_t>(row.length));
        for (std::size_t i : {2, 3}) {
            ASSERT_EQ(items[i].kind(), Kind::Host);
            EXPECT_EQ(static_cast<const HostObj*>(items[i].obj())->fields[0].as_int(), 7);
        }
        CallResult kind = vm.call(*vm.function("kind"), {h});
        ASSERT_TRUE(kind.ok) << describe(kind.error);
        EXPECT_EQ(static_cast<const StringObj*>(kind.value.obj())->s, row.kind_text);
        CallResult why = vm.call(*vm.function("why"), {h});
        ASSERT_TRUE(why.ok) << describe(why.error);
        EXPECT_EQ(static_cast<const StringObj*>(why.value.obj())->s, row.why_text);
    }

    // The socket's own fields are not for scripts.
    Value h;
    ASSERT_TRUE(socket_happening(vm, 7, IpcEvent::Open, "", IpcClosed::Gone, h));
    CallResult id = vm.call(*vm.function("id_of"), {h});
    ASSERT_FALSE(id.ok);
    EXPECT_EQ(id.error.kind, ErrorKind::Field);
}

TEST(ScriptObjectTypes, DataTooLargeForTheAllowanceArrivesAsEmptyBytes) {
    Fixture f("pub fn read(h) { [h.says, h.bytes.len()] }\n");
    ASSERT_TRUE(f.unit) << f.error;
    LimitScope limits(Limits{100000, 64 * 1024});
    Vm vm(f.unit, f.ctx);
    Value h;
    ASSERT_TRUE(socket_happening(vm, 1, IpcEvent::Data, std::string(1 << 20, 'x'), IpcClosed::Gone, h));
    CallResult r = vm.call(*vm.function("read"), {h});
    ASSERT_TRUE(r.ok) << describe(r.error);
    const auto& items = static_cast<const ListObj*>(r.value.obj())->items;
    EXPECT_EQ(static_cast<const StringObj*>(items[0].obj())->s, "data");
    EXPECT_EQ(items[1].as_int(), 0);
}

TEST(ScriptObjectTypes, HandleFieldsAreNotReadable) {
    Fixture f("pub fn key(p) { p.key }\n");
    ASSERT_TRUE(f.unit) << f.error;
    LimitScope limits(Limits{100000, 1 << 20});
    Vm vm(f.unit, f.ctx);
    Value key, panel;
    ASSERT_TRUE(vm.make_string("side", key));
    ASSERT_TRUE(make_object(vm, ObjectType::Panel, {key}, panel));
    CallResult r = vm.call(*vm.function("key"), {panel});
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.error.kind, ErrorKind::Field);
    EXPECT_EQ(r.error.text, "a tavrik::views::Panel has no field `key` to read");
}

}  // namespace
}  // namespace tavrik::script
