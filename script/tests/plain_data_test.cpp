// Script values to plain data and back, and JSON to script values: the refusals with their
// prefixes, the depth limit, enumeration values as their names, and the number kinds.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "core/value/plain_json.h"
#include "script/compiler.h"
#include "script/names.h"
#include "script/plain_data.h"
#include "script/vm.h"

namespace tavrik::script {
namespace {

using nlohmann::json;

void install_names(Context& ctx) {
    Module root({"tavrik"});
    ASSERT_TRUE(install_script_enum(root, ScriptEnum::Event));
    ASSERT_TRUE(install_script_enums(root));
    ASSERT_TRUE(ctx.install(std::move(root)));
    Module ipc({"tavrik", "ipc"});
    ASSERT_TRUE(install_script_enum(ipc, ScriptEnum::IpcEvent));
    ASSERT_TRUE(install_script_enum(ipc, ScriptEnum::IpcClosed));
    ASSERT_TRUE(ctx.install(std::move(ipc)));
}

// Runs `pub fn main() { <body> }` and keeps the Vm for converting its result.
struct ScriptRun {
    std::shared_ptr<Context> ctx = default_context();
    std::unique_ptr<LimitScope> limits;
    std::unique_ptr<Vm> vm;
    Value value;

    explicit ScriptRun(const std::string& body, Limits lim = Limits{1000000, 64 << 20}) {
        install_names(*ctx);
        CompileOutput out = compile(
            Source{"t.rn", "use tavrik::{Zone, Side, Key, Icon, Color, Command, Event, ipc};\npub fn main() { " + body +
                               " }\n",
                   ""},
            *ctx, nullptr);
        for (const Diagnostic& d : out.diagnostics) {
            if (d.severity == Severity::Error) ADD_FAILURE() << place_text(out.sources, d.span) << ": " << d.message;
        }
        limits = std::make_unique<LimitScope>(lim);
        vm = std::make_unique<Vm>(out.unit ? out.unit : compile(Source{"t.rn", "pub fn main() { 0 }", ""}, *ctx, nullptr).unit, ctx);
        CallResult r = vm->call(*vm->function("main"), {});
        EXPECT_TRUE(r.ok) << describe(r.error);
        value = r.value;
    }
    ~ScriptRun() {
        value = Value();
        vm.reset();
    }
};

std::string dump(const PlainData& d) { return data_to_json_or_null(d).dump(); }

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

const std::string kKeepOnly = " can't be kept: only true or false, numbers, text, and lists and objects of those";
const std::string kNesting = "it nests more than 64 deep: lists and objects go at most 64 deep";

TEST(ValueToData, ConvertsOrRefusesWithTheFailingPlace) {
    struct Row {
        std::string body;
        std::string data;   // JSON text of the result, when it converts
        std::string error;  // else the refusal
    };
    const std::string deep65 = repeat("[", 65) + "1" + repeat("]", 65);
    const std::string deep65_empty = repeat("[", 65) + repeat("]", 65);
    const std::string deep66_empty = repeat("[", 66) + repeat("]", 66);
    const Row rows[] = {
        {"[true, 1, 2.5, \"x\", #{b: 1, a: [2]}]", R"([true,1,2.5,"x",{"a":[2],"b":1}])", ""},
        {deep65, "", repeat("item 1: ", 65) + kNesting},
        {deep65_empty, repeat("[", 65) + repeat("]", 65), ""},
        {deep66_empty, "", repeat("item 1: ", 65) + kNesting},
        // Far past the limit, the conversion stops at it.
        {"let m = #{}; for _i in 0..10000 { m = #{children: m}; } m", "", repeat("children: ", 65) + kNesting},
        {"[1, (), 3]", "", "item 2: " + nothing_kept_error()},
        {"#{a: 1, b: #{c: [true, 'x']}}", "", "b: c: item 2: a char" + kKeepOnly},
        {"#{b: 1, a: 2, B: 3}", R"({"B":3,"a":2,"b":1})", ""},
        {"(1, 2)", "", "a Tuple" + kKeepOnly},
        {"Some(1)", "", "a Option" + kKeepOnly},
        {"None", "", "a Option" + kKeepOnly},
        {"|| 1", "", "a Function" + kKeepOnly},
        {"()", "", nothing_kept_error()},
        {"[Zone::BoardTray, #{at: Side::Left, deep: [[Key::Num7]]}]", R"(["board-tray",{"at":"left","deep":[["7"]]}])", ""},
        {"[Icon::FileArchive, Color::OnAccent, Command::CheckForUpdates, Event::AnyNote]",
         R"(["file-archive","on_accent","app.check_updates","note.*"])", ""},
        {"#{why: ipc::Closed::Idle}", "", "why: a tavrik::ipc::Closed" + kKeepOnly},
        {"[ipc::Event::Data]", "", "item 1: a tavrik::ipc::Event" + kKeepOnly},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.body.substr(0, 80));
        ScriptRun run(row.body);
        Result<PlainData> d = value_to_data(*run.vm, run.value);
        if (row.error.empty()) {
            ASSERT_TRUE(d) << d.error();
            EXPECT_EQ(dump(*d), row.data);
        } else {
            ASSERT_FALSE(d);
            EXPECT_EQ(d.error(), row.error);
        }
    }
}

TEST(ValueToData, FloatsKeepEveryBitPatternAndTheDataComesBack) {
    ScriptRun run("0");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Result<PlainData> d = value_to_data(*run.vm, Value::floating(nan));
    ASSERT_TRUE(d);
    ASSERT_TRUE(std::isnan(*d->as_float()));
    Result<Value> back = data_to_value(*run.vm, *d);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->kind(), Kind::Float);
    EXPECT_TRUE(std::isnan(back->as_float()));

    // A value that crosses both ways is the same data again, objects in key order.
    PlainData tree(ValueMap{{"z", ValueList{1, 2.0, "x"}}, {"a", ValueMap{{"k", true}}}});
    Result<Value> v = data_to_value(*run.vm, tree);
    ASSERT_TRUE(v);
    Result<PlainData> again = value_to_data(*run.vm, *v);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, tree);
}

TEST(DataToValue, RefusesDepthAndAllocationsBeyondTheAllowance) {
    ScriptRun run("0");
    PlainData deep = ValueList{};
    for (int i = 0; i < 64; ++i) deep = PlainData(ValueList{deep});
    EXPECT_TRUE(data_to_value(*run.vm, deep));
    PlainData deeper = PlainData(ValueList{deep});
    Result<Value> refused = data_to_value(*run.vm, deeper);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), kNesting);

    ScriptRun small("0", Limits{1000000, 4096});
    Result<Value> big = data_to_value(*small.vm, PlainData(std::string(100000, 'x')));
    ASSERT_FALSE(big);
    EXPECT_NE(big.error().find("memory allowance exceeded"), std::string::npos) << big.error();
    Result<Value> many = json_to_value(*small.vm, json::parse("[" + repeat("\"abcdefgh\",", 500) + "1]"));
    ASSERT_FALSE(many);
    EXPECT_NE(many.error().find("memory allowance exceeded"), std::string::npos) << many.error();
}

TEST(JsonToValue, NullsAreNoneAndNumbersKeepTheirKind) {
    ScriptRun run("0");
    struct Row {
        const char* json;
        const char* debug;
    };
    const Row rows[] = {
        {"[null, 1, null]", "[None, 1, None]"},
        {"18446744073709551615", "18446744073709551616.0"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"9223372036854775807", "9223372036854775807"},
        {"5.0", "5.0"},
        {R"({"b": {"c": "x"}, "a": true})", R"(#{"a": true, "b": #{"c": "x"}})"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.json);
        Result<Value> v = json_to_value(*run.vm, json::parse(row.json));
        ASSERT_TRUE(v) << v.error();
        std::string text;
        ASSERT_TRUE(run.vm->debug(*v, text));
        EXPECT_EQ(text, row.debug);
    }
    json deep = json::array();
    for (int i = 0; i < 65; ++i) deep = json::array({deep});
    Result<Value> refused = json_to_value(*run.vm, deep);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), kNesting);
}

// A view part with `on_click` is told how clicks are answered instead, wherever it sits; one
// with a `target` (or a command) is a view like any other.
TEST(ViewClicks, AnOnClickInAViewPartSaysHowClicksAreAnswered) {
    const std::string told = ": `on_click` isn't a handler a view keeps: give it a `target` and answer clicks with the "
                             "panel's (or tab's, dialog's) `on_click(|target, path| ...)`, or a `command` to run";
    struct Case {
        const char* body;
        std::optional<std::string> fault;
    };
    const Case cases[] = {
        {"[#{ kind: \"button\", label: \"Open\", on_click: || 1 }]", "view::button \u201cOpen\u201d" + told},
        {"#{ kind: \"column\", items: [#{ kind: \"caption\", text: \"x\" }, #{ kind: \"button\", label: \"Go\", "
         "on_click: \"plugin.a.b.go\" }] }",
         "view::button \u201cGo\u201d" + told},
        {"[#{ kind: \"row\", text: \"A\", on_click: #{ path: \"A.md\" } }]", "view::row" + told},
        {"[#{ on_click: 1 }]", "a view part" + told},
        {"[#{ kind: \"button\", label: \"Open\", target: \"A.md\" }, #{ kind: \"button\", label: \"Run\", command: \"x\" }]",
         std::nullopt},
        {"\"just text\"", std::nullopt},
    };
    for (const Case& c : cases) {
        ScriptRun run(c.body);
        EXPECT_EQ(view_click_fault(run.value), c.fault) << c.body;
    }
}

}  // namespace
}  // namespace tavrik::script
