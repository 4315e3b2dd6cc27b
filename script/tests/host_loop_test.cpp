// The host loop on real script threads with fixture plugins (script/tests/data/plugins) and a
// test module standing for the script API: what each message calls and with what, the fixed
// views, failures counted to a stop, faults, questions and their time-out, and timers.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "script/api/install_api.h"
#include "script/compiler.h"
#include "script/runtime/host_loop.h"
#include "script/runtime/host_requests.h"
#include "script/runtime/tests/script_asks.h"
#include "script/tests/test_api_module.h"
#include "shared/private_temp_dir.h"

namespace tavrik::script {
namespace {

using namespace std::chrono_literals;

class HostLoop : public ::testing::Test {
protected:
    void SetUp() override {
        auto dir = private_temp_dir("host-loop");
        ASSERT_TRUE(dir.ok());
        temp = *dir;
    }
    void TearDown() override { std::filesystem::remove_all(temp); }

    ScriptStart start_for(const std::string& plugin, std::vector<Permission> permissions = {}) {
        ScriptStart start;
        start.manifest.id = "test." + plugin;
        start.manifest.main = "main.rn";
        start.folder = std::filesystem::path(TAVRIK_SOURCE_DIR) / "script/tests/data/plugins" / plugin;
        start.data_folder = temp / "plugin-data" / start.manifest.id;
        start.vault_folder = temp / "vault";
        start.secrets = std::make_shared<MemorySecretStore>();
        for (Permission p : permissions) start.grant.permissions.insert(p);
        start.services.modules = api::api_installers();
        start.services.modules.push_back(testing::test_api_module());
        return start;
    }

    static void lifecycle(const ScriptHandle& h, LifecycleStep step, std::vector<std::string> texts = {},
                          std::string setting = {}) {
        ScriptEvent e;
        e.kind = kLifecycleEventKind;
        e.step = step;
        e.texts = std::move(texts);
        e.setting = std::move(setting);
        h.inbox.send(msg::Event{e});
    }

    // The next request, waiting at most 10 seconds.
    static HostRequest next(ScriptHandle& h) {
        Received<HostRequest> got = h.requests.recv_for(10s);
        if (!got.has_value()) {
            ADD_FAILURE() << "no request came";
            return req::NameLinks{};
        }
        return std::move(*got.value);
    }

    // The text of the next log, error or stop request ("log: ...", "error: ...", "stopped: ...").
    static std::string next_line(ScriptHandle& h) {
        HostRequest r = next(h);
        if (auto* l = std::get_if<req::LogLine>(&r)) return "log: " + l->text;
        if (auto* e = std::get_if<req::ErrorLine>(&r)) return "error: " + e->text;
        if (auto* s = std::get_if<req::Stopped>(&r)) return "stopped: " + s->reason;
        return "request " + std::to_string(r.index());
    }

    static req::ShowView next_view(ScriptHandle& h) {
        HostRequest r = next(h);
        if (auto* v = std::get_if<req::ShowView>(&r)) return *v;
        ADD_FAILURE() << "request " << r.index() << " came instead of a view";
        return {};
    }

    std::filesystem::path temp;
};

TEST_F(HostLoop, EveryCallShape) {
    ScriptHandle h = spawn_script_host(start_for("shapes", {Permission::NotesRead}), {});
    const std::filesystem::path vault = temp / "vault";
    lifecycle(h, LifecycleStep::Load);
    EXPECT_EQ(next_line(h), R"(log: "load")");
    lifecycle(h, LifecycleStep::Updated, {"1.0.0", "1.1.0"});
    EXPECT_EQ(next_line(h), R"(log: "updated" | "1.0.0" | "1.1.0")");
    lifecycle(h, LifecycleStep::Ready);
    EXPECT_EQ(next_line(h), R"(log: "ready")");
    lifecycle(h, LifecycleStep::HeldBack, {"net", "ipc"});
    EXPECT_EQ(next_line(h), R"(log: "held_back" | ["net", "ipc"])");

    send_render(h, {1, 2}, "p", msg::Render::Context{vault / "notes" / "a.md", "# A"});
    EXPECT_EQ(next_line(h), R"(log: "render p" | true)");
    req::ShowView view = next_view(h);
    EXPECT_EQ(view.ticket, (Ticket{1, 2}));
    EXPECT_EQ(view.key, "p");
    EXPECT_EQ(view.item, vault / "notes" / "a.md");
    EXPECT_EQ(view.parts, PlainData(ValueList{PlainData(ValueMap{{"kind", "note"}, {"text", "hi"}})}));

    send_render(h, {}, "nobody", std::nullopt);
    EXPECT_EQ(next_view(h).parts, empty_view());
    send_render(h, {}, "dialog/d", std::nullopt);
    EXPECT_EQ(next_line(h), R"(log: "render dialog")");
    EXPECT_EQ(next_view(h).parts, PlainData(ValueList{}));
    send_render(h, {}, "wizard/w/2", std::nullopt);
    EXPECT_EQ(next_line(h), R"(log: "render wizard" | 2)");
    next_view(h);
    send_render(h, {}, "wizard/w/two", std::nullopt);  // not a page: a key of its own
    EXPECT_EQ(next_view(h).parts, empty_view());

    send_click(h, "p", "go", vault / "notes" / "a.md");
    EXPECT_EQ(next_line(h), R"(log: "click p" | "go" | Some("notes/a.md"))");
    send_click(h, "p", std::nullopt, std::nullopt);  // no target: nothing is called
    send_click(h, "dialog/d", "ok", std::nullopt);
    EXPECT_EQ(next_line(h), R"(log: "click dialog" | "ok")");
    send_click(h, "board/bk/c7", "open", vault / "b.board");
    EXPECT_EQ(next_line(h), R"(log: "click board" | "open" | #{"id": "c7", "path": "b.board"})");
    send_change(h, "p", "field", PlainData(3), std::nullopt);
    EXPECT_EQ(next_line(h), R"(log: "change p" | "field" | 3 | None)");
    send_suggest(h, "p", "f", "ab", std::nullopt);
    EXPECT_EQ(next_line(h), R"(log: "suggest p" | "f" | "ab" | None)");
    send_suggest(h, "@settings", "f", "ab", std::nullopt);
    EXPECT_EQ(next_line(h), R"(log: "suggest settings" | "f" | "ab")");

    send_run_command(h, "count");
    EXPECT_EQ(next_line(h), R"(log: "command" | "count")");
    send_place_run(h, "panel/own/p", "item", PlainData(1));
    EXPECT_EQ(next_line(h), R"(log: "menu bare")");
    send_place_run(h, "drawing-tray", "item", PlainData("x"));
    EXPECT_EQ(next_line(h), R"(log: "menu value" | "x")");
    send_place_run(h, "drawing-tray", "unknown", PlainData("x"));  // silent
    send_heard(h, "a.other", "news", PlainData(ValueList{PlainData(1)}));
    EXPECT_EQ(next_line(h), R"(log: "heard" | [1])");
    h.inbox.send(msg::NameLink{"https://example.org", 9});
    EXPECT_EQ(next_line(h), R"(log: "title" | 9 | "https://example.org")");

    send_card(h, "ck", "note", vault / "a.md", {3, 4});
    EXPECT_EQ(next_line(h), R"(log: "card" | #{"path": "a.md", "place": "note"})");
    view = next_view(h);
    EXPECT_EQ(view.key, "card/ck");
    EXPECT_EQ(view.parts, PlainData(ValueList{PlainData("c")}));
    send_card(h, "quiet", "note", vault / "a.md", {});
    EXPECT_EQ(next_view(h).parts, PlainData(ValueList{}));
    send_card(h, "none", "note", vault / "a.md", {});
    EXPECT_EQ(next_view(h).parts, PlainData(ValueList{}));
    send_board_card(h, "bk", vault / "b.board", PlainData(ValueMap{{"id", "c7"}}), {});
    EXPECT_EQ(next_line(h), R"(log: "board card" | #{"id": "c7", "path": "b.board"})");
    view = next_view(h);
    EXPECT_EQ(view.key, "board/bk/c7");  // the card's own view, as the window asked for it
    send_board_card(h, "none", std::nullopt, PlainData(), {});
    EXPECT_EQ(next_view(h).parts, PlainData(ValueList{}));

    send_template_function(h, 5, "upper", PlainData("abc"));
    HostRequest answer = next(h);
    ASSERT_TRUE(std::holds_alternative<req::TemplateAnswer>(answer));
    EXPECT_EQ(std::get<req::TemplateAnswer>(answer).answer, "ABC");
    EXPECT_EQ(std::get<req::TemplateAnswer>(answer).serial, 5);
    send_template_function(h, 6, "later", PlainData("abc"));  // the script answers later: nothing
    send_template_function(h, 8, "missing", PlainData("abc"));
    answer = next(h);
    ASSERT_TRUE(std::holds_alternative<req::TemplateAnswer>(answer));
    EXPECT_EQ(std::get<req::TemplateAnswer>(answer).serial, 8);

    PlainData theme(ValueMap{{"dark", true}, {"scale", 1.0}});
    DrawReply svg = ask_script_to_draw(h, "dots", "a -> b", theme, 5s);
    ASSERT_TRUE(svg.ok()) << svg.error();
    EXPECT_EQ(*svg, "<svg>a -> b true</svg>");
    DrawReply none = ask_script_to_draw(h, "gone", "x", theme, 5s);
    EXPECT_EQ(none.ok() ? "" : none.error(), "its script hasn't said how to draw ```gone blocks");

    ScriptEvent saved;
    saved.kind = 6;
    saved.path = vault / "notes" / "a.md";
    h.inbox.send(msg::Event{saved});
    EXPECT_EQ(next_line(h), R"(log: "event" | "note.saved" | "notes/a.md" | true)");
    ScriptEvent opened;
    opened.kind = 2;
    opened.path = temp / "other vault";
    h.inbox.send(msg::Event{opened});
    EXPECT_EQ(next_line(h), R"(log: "vault" | "other vault")");
    saved.path = temp / "other vault" / "b.md";  // paths now count from the new vault
    h.inbox.send(msg::Event{saved});
    EXPECT_EQ(next_line(h), R"(log: "event" | "note.saved" | "b.md" | true)");
    ScriptEvent key;
    key.kind = 15;
    key.place = "editor";
    key.key = KeyPress{"a"};
    h.inbox.send(msg::Event{key});
    EXPECT_EQ(next_line(h), R"(log: "key" | "a" | "editor" | true | true)");

    // Dialogs, wizards, requests and channel messages the script starts itself.
    send_run_command(h, "waits");
    EXPECT_EQ(next_line(h), R"(log: "dialog" | 1)");
    EXPECT_EQ(next_line(h), R"(log: "wizard" | 2)");
    EXPECT_EQ(next_line(h), R"(log: "request" | 1)");
    EXPECT_EQ(next_line(h), R"(log: "channel" | #{"n": 1})");
    h.inbox.send(msg::DialogAnswer{true, 0, std::nullopt, 1});
    EXPECT_EQ(next_line(h), R"(log: "confirmed" | true)");
    h.inbox.send(msg::DialogAnswer{true, 0, std::nullopt, 1});  // answered already: nothing
    h.inbox.send(msg::WizardAnswer{2, 1, false});
    EXPECT_EQ(next_line(h), R"(log: "wizard closed" | 1)");
    h.inbox.send(msg::Answer{PlainData("x"), 1});
    EXPECT_EQ(next_line(h), R"(log: "answer" | "x")");
    h.inbox.send(msg::Answer{PlainData("x"), 1});  // taken already: nothing
    send_run_command(h, "count");
    EXPECT_EQ(next_line(h), R"(log: "command" | "count")");

    ScriptStatus status = script_status(h);
    EXPECT_GT(status.calls, 20u);
    ASSERT_TRUE(status.slowest);
    EXPECT_GT(status.compile_ms, 0);
}

TEST_F(HostLoop, FailuresInTheirWordsThenTheStop) {
    ScriptHandle h = spawn_script_host(start_for("shapes"), {});
    lifecycle(h, LifecycleStep::Load);
    EXPECT_EQ(next_line(h), R"(log: "load")");
    h.inbox.send(msg::Preview{"nothing"});
    EXPECT_EQ(next_line(h), "error: preview nothing: its script didn't say what it shows (preview::on)");
    send_template_function(h, 7, "broken", PlainData("abc"));
    HostRequest answer = next(h);
    ASSERT_TRUE(std::holds_alternative<req::TemplateAnswer>(answer));
    EXPECT_FALSE(std::get<req::TemplateAnswer>(answer).answer);
    EXPECT_EQ(next_line(h), "error: templates::add(\"broken\"): no");
    DrawReply bad = ask_script_to_draw(h, "bad", "x", PlainData(ValueMap{}), 5s);
    EXPECT_EQ(bad.ok() ? "" : bad.error(), "a block is drawn as SVG text");
    EXPECT_EQ(next_line(h), "error: ```bad: a block is drawn as SVG text");
    EXPECT_EQ(next_line(h), "stopped: it failed 3 times in a minute");
    EXPECT_TRUE(h.requests.recv_for(5s).disconnected());
    DrawReply gone = ask_script_to_draw(h, "dots", "x", PlainData(ValueMap{}), 5s);
    EXPECT_EQ(gone.ok() ? "" : gone.error(), kNotRunningText);
}

TEST_F(HostLoop, PanelsSeeNoNoteWithoutPermission) {
    ScriptHandle h = spawn_script_host(start_for("shapes"), {});
    lifecycle(h, LifecycleStep::Load);
    EXPECT_EQ(next_line(h), R"(log: "load")");
    send_render(h, {}, "p", msg::Render::Context{temp / "vault" / "a.md", "# A"});
    EXPECT_EQ(next_line(h), R"(log: "render p" | false)");
}

TEST_F(HostLoop, SettingChangedReadsTheStoreFirst) {
    ScriptStart start = start_for("shapes");
    PluginSetting shout{};
    shout.key = "shout";
    shout.kind = SwitchSetting{};
    shout.default_value = PlainData(false);
    start.manifest.settings.push_back(shout);
    std::filesystem::path store_file = start.data_folder / "store.toml";
    ScriptHandle h = spawn_script_host(std::move(start), {});
    lifecycle(h, LifecycleStep::Load);
    EXPECT_EQ(next_line(h), R"(log: "load")");
    Store changed;
    changed.settings["shout"] = PlainData(true);
    ASSERT_TRUE(save_store(store_file, changed).ok());
    lifecycle(h, LifecycleStep::SettingChanged, {}, "shout");
    EXPECT_EQ(next_line(h), R"(log: "setting_changed" | "shout" | true)");
}

TEST_F(HostLoop, AScriptThatDoesntCompile) {
    ScriptHandle h = spawn_script_host(start_for("broken"), {});
    std::string first = next_line(h);
    EXPECT_EQ(first.rfind("error: ", 0), 0u) << first;
    EXPECT_NE(first.find("main.rn"), std::string::npos) << first;
    EXPECT_EQ(next_line(h), "stopped: its script doesn't compile");
    EXPECT_TRUE(h.requests.recv_for(5s).disconnected());
}

TEST_F(HostLoop, AnUnreadableStore) {
    ScriptStart start = start_for("shapes");
    std::filesystem::create_directories(start.data_folder);
    std::ofstream(start.data_folder / "store.toml") << "data = [";
    ScriptHandle h = spawn_script_host(std::move(start), {});
    std::string line = next_line(h);
    EXPECT_EQ(line.rfind("stopped: its store can't be read: ", 0), 0u) << line;
    EXPECT_TRUE(h.requests.recv_for(5s).disconnected());
}

TEST_F(HostLoop, AnEndlessHandlerIsHaltedThreeTimesThenStopped) {
    ScriptHandle h = spawn_script_host(start_for("endless"), {});
    lifecycle(h, LifecycleStep::Load);
    // 2,000,000 instructions pass in a render and fail in a command.
    send_render(h, {}, "long", std::nullopt);
    EXPECT_EQ(next_view(h).parts, PlainData(ValueList{PlainData("done")}));
    send_run_command(h, "long");
    const std::string halted = "it ran too long and was halted (its instruction budget ran out)";
    EXPECT_EQ(next_line(h), "error: long: " + halted);
    send_run_command(h, "forever");
    EXPECT_EQ(next_line(h), "error: forever: " + halted);
    send_run_command(h, "forever");
    EXPECT_EQ(next_line(h), "error: forever: " + halted);
    EXPECT_EQ(next_line(h), "stopped: it failed 3 times in a minute");
    EXPECT_TRUE(h.requests.recv_for(5s).disconnected());
}

TEST_F(HostLoop, AFaultInAHostFunctionStopsThatScriptOnly) {
    ScriptHandle faulty = spawn_script_host(start_for("faulty"), {});
    ScriptHandle other = spawn_script_host(start_for("faulty"), {});
    lifecycle(faulty, LifecycleStep::Load);
    lifecycle(other, LifecycleStep::Load);
    send_run_command(faulty, "crash");
    EXPECT_EQ(next_line(faulty), std::string("stopped: ") + kCrashText);
    EXPECT_TRUE(faulty.requests.recv_for(5s).disconnected());
    send_run_command(other, "fine");
    EXPECT_EQ(next_line(other), R"(log: "fine")");
}

TEST_F(HostLoop, StopWaitsBehindQueuedMessages) {
    ScriptHandle h = spawn_script_host(start_for("shapes"), {});
    lifecycle(h, LifecycleStep::Load);
    send_run_command(h, "count");
    send_render(h, {}, "dialog/d", std::nullopt);
    Receiver<HostRequest> requests = std::move(h.requests);
    h = ScriptHandle();  // Stop goes behind the two
    std::vector<std::string> seen;
    for (;;) {
        Received<HostRequest> r = requests.recv_for(10s);
        if (!r.has_value()) {
            EXPECT_TRUE(r.disconnected());
            break;
        }
        seen.push_back(std::to_string(r.value->index()));
    }
    // load's line, the command's line, the dialog's line and its view.
    EXPECT_EQ(seen, (std::vector<std::string>{"6", "6", "6", "9"}));
}

TEST_F(HostLoop, AQuestionUnansweredTimesOutAndItsLateAnswerIsIgnored) {
    ScriptHandle h = spawn_script_host(start_for("asker"), {});
    lifecycle(h, LifecycleStep::Load);
    send_run_command(h, "ask");
    HostRequest first = next(h);
    ASSERT_TRUE(std::holds_alternative<req::Ask>(first));
    EXPECT_EQ(std::get<req::Ask>(first).serial, 1u);
    std::string failed = next_line(h);  // after 5 seconds
    EXPECT_NE(failed.find(kNoAnswerText), std::string::npos) << failed;
    // The late answer comes first; the second question waits on for its own serial.
    answer_ask(h, 1, answer::Data{PlainData("late")});
    send_run_command(h, "ask");
    HostRequest second = next(h);
    ASSERT_TRUE(std::holds_alternative<req::Ask>(second));
    EXPECT_EQ(std::get<req::Ask>(second).serial, 2u);
    answer_ask(h, 2, answer::Data{PlainData("# A")});
    EXPECT_EQ(next_line(h), R"(log: "answer" | "# A")");
}

TEST_F(HostLoop, GrantAndStopCountNoTurn) {
    ScriptHandle h = spawn_script_host(start_for("shapes"), {});
    lifecycle(h, LifecycleStep::Load);
    EXPECT_EQ(next_line(h), R"(log: "load")");
    // The figures are written as the turn ends, just after its requests went.
    auto calls_become = [&](std::uint64_t n) {
        for (int i = 0; i < 500 && script_status(h).calls < n; ++i) std::this_thread::sleep_for(10ms);
        return script_status(h).calls;
    };
    EXPECT_EQ(calls_become(1), 1u);
    h.inbox.send(msg::Grant{});
    send_run_command(h, "count");
    EXPECT_EQ(next_line(h), R"(log: "command" | "count")");
    EXPECT_EQ(calls_become(2), 2u);
    std::this_thread::sleep_for(50ms);
    ScriptStatus status = script_status(h);
    EXPECT_EQ(status.calls, 2u);
    ASSERT_TRUE(status.slowest);
    EXPECT_TRUE(status.slowest->label == "load" || status.slowest->label == "command count") << status.slowest->label;
}

TEST_F(HostLoop, ATimerWakesTheLoopWithoutMessages) {
    ScriptHandle h = spawn_script_host(start_for("timers"), {});
    lifecycle(h, LifecycleStep::Load);
    EXPECT_EQ(next_line(h), R"(log: "tick")");
    EXPECT_EQ(next_line(h), R"(log: "tick")");
    ScriptStatus status = script_status(h);
    ASSERT_TRUE(status.slowest);
}

TEST(Allowance, HandlerClosuresStayChargedAndRemovingThemCreditsBack) {
    std::thread([] {
        auto context = default_context();
        auto modules = install_api(PermissionSet{}, {api::api_installer(), testing::test_api_module()});
        ASSERT_TRUE(modules.ok()) << modules.error();
        for (Module& m : *modules) ASSERT_TRUE(context->install(std::move(m)).ok());
        CompileOutput out = compile(Source{"keep.rn", R"(
            use tavrik::test;
            pub fn keep() {
                let i = 0;
                while i < 50 { let big = "x".repeat(10000); test::on("note.saved", |_e| big.len()); i += 1; }
            }
            pub fn let_go() { test::off("note.saved"); }
        )", ""}, *context, nullptr);
        ASSERT_TRUE(out.unit);
        Vm vm(out.unit, context);
        install_host(ScriptHost{});
        constexpr std::uint64_t kLimit = 16 * 1024 * 1024;
        ScriptLimits limits = make_script_limits(kCallBudget, kDrawBudget, kLimit, 3);
        {
            CallScope scope(limits, kCallBudget);
            ASSERT_TRUE(judge_call(vm, vm.call(*vm.function("keep"), {})).ok());
        }
        const std::uint64_t kept = limits.memory_left;
        EXPECT_LT(kept, kLimit - 50 * 10000);
        {
            CallScope scope(limits, kCallBudget);
            ASSERT_TRUE(judge_call(vm, vm.call(*vm.function("let_go"), {})).ok());
        }
        EXPECT_GT(limits.memory_left, kept + 50 * 10000);
        EXPECT_LE(limits.memory_left, kLimit);
        uninstall_host();
    }).join();
}

}  // namespace
}  // namespace tavrik::script
