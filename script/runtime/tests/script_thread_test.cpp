// The script thread and its handle, with bodies standing in for the host loop: names, a
// thread the system refuses, Stop behind queued messages, a fault that stops one script, and
// block drawing, blocking and polled.

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "script/runtime/script_thread.h"
#include "script/runtime/tests/script_asks.h"

namespace tavrik::script {
namespace {

// Whether the call the message makes builds a view or a picture.
bool is_drawing_message(const ScriptMessage& message) {
    return std::holds_alternative<msg::Render>(message) || std::holds_alternative<msg::DrawBlock>(message) ||
           std::holds_alternative<msg::Card>(message) || std::holds_alternative<msg::BoardCard>(message);
}

using namespace std::chrono_literals;

ScriptStart start_for(std::string id) {
    ScriptStart start;
    start.manifest.id = std::move(id);
    return start;
}

template <typename T>
std::optional<T> wait_for(Receiver<T>& rx, std::chrono::milliseconds most = 5000ms) {
    Received<T> got = rx.recv_for(most);
    if (!got.has_value()) return std::nullopt;
    return std::move(got.value);
}

TEST(ScriptMessages, LabelsNameTheWork) {
    ScriptEvent saved;
    saved.kind = 6;
    ScriptEvent ready;
    ready.kind = kLifecycleEventKind;
    ready.step = LifecycleStep::Ready;
    struct Case {
        ScriptMessage message;
        std::optional<std::string> label;
    };
    std::vector<Case> cases;
    cases.push_back({msg::Event{saved}, "note.saved"});
    cases.push_back({msg::Event{ready}, "ready"});
    cases.push_back({msg::Grant{}, std::nullopt});
    cases.push_back({msg::Render{{}, "p1", {}}, "render p1"});
    cases.push_back({msg::Click{"p1", "t", {}}, "click in p1"});
    cases.push_back({msg::RunCommand{"count"}, "command count"});
    cases.push_back({msg::Preview{"pv"}, "preview pv"});
    cases.push_back({msg::SocketEvent{}, "a socket"});
    cases.push_back({msg::Answer{PlainData(1), 1}, "a request's answer"});
    cases.push_back({msg::DrawBlock{{}, "mermaid", "", {}}, "draw mermaid"});
    cases.push_back({msg::Change{"p1", "t", {}, {}}, "change in p1"});
    cases.push_back({msg::Suggest{"p1", "t", "x", {}}, "suggest in p1"});
    cases.push_back({msg::NameLink{"https://a", 1}, "name a link"});
    cases.push_back({msg::ChannelMessage{"ch", {}}, "channel ch"});
    cases.push_back({msg::Heard{"a.b", "n", {}}, "hearing a.b n"});
    cases.push_back({msg::Menu{"panel/own/p", "k", {}}, "menu panel/own/p k"});
    cases.push_back({msg::DialogAnswer{}, "a dialog's answer"});
    cases.push_back({msg::WizardAnswer{}, "a wizard's answer"});
    cases.push_back({msg::TemplateFunction{"f", {}, 1}, "template function f"});
    cases.push_back({msg::Card{{}, "ck", "note", "/v/a.md"}, "card ck"});
    cases.push_back({msg::BoardCard{{}, "bk", {}, {}}, "board card bk"});
    cases.push_back({msg::Stop{}, std::nullopt});
    ASSERT_EQ(cases.size(), kScriptMessageKinds + 1);
    for (const Case& c : cases) EXPECT_EQ(message_label(c.message), c.label) << c.message.index();
    EXPECT_TRUE(is_drawing_message(msg::Render{}));
    EXPECT_FALSE(is_drawing_message(msg::Click{}));
}

TEST(ScriptThread, NamesKeepTheFullIdForLogsAndCutTheSystemName) {
    EXPECT_EQ(script_thread_name("demo.words"), "plugin demo.words");
    EXPECT_EQ(os_thread_name("plugin demo.words"), "plugin demo.wor");
    EXPECT_EQ(os_thread_name("plugin a.b"), "plugin a.b");
    // A cut never ends inside a character: "é" takes the 15th and 16th bytes.
    EXPECT_EQ(os_thread_name("plugin a.bcdefé1"), "plugin a.bcdef");

    auto [tx, rx] = make_channel<std::pair<std::string, std::string>>();
    ScriptHandle h = spawn_script_thread(start_for("demo.words"), {}, [tx = tx](ScriptThreadParts&) {
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        tx.send({name, current_script_thread_name()});
    });
    auto names = wait_for(rx);
    ASSERT_TRUE(names);
    EXPECT_EQ(names->first, "plugin demo.wor");
    EXPECT_EQ(names->second, "plugin demo.words");
}

TEST(ScriptThread, AThreadNeverMadeAnswersAtOnce) {
    // A stack no system gives: the thread is refused and its channel ends go with it.
    ScriptHandle h = spawn_script_thread(start_for("a.b"), {}, [](ScriptThreadParts&) {}, std::size_t{1} << 50);
    EXPECT_FALSE(h.thread.has_value());
    EXPECT_FALSE(h.inbox.send(msg::Stop{}));
    EXPECT_TRUE(h.requests.try_recv().disconnected());
    auto start = std::chrono::steady_clock::now();
    DrawReply reply = ask_script_to_draw(h, "mermaid", "graph", PlainData(), 5s);
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), kNotRunningText);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    ScriptStatus s = script_status(h);
    EXPECT_EQ(s.calls, 0u);
    EXPECT_FALSE(s.slowest);
}

TEST(ScriptThread, StopWaitsBehindQueuedMessages) {
    auto [tx, rx] = make_channel<std::string>();
    std::atomic<bool> go{false};
    ScriptHandle h = spawn_script_thread(start_for("a.b"), {}, [tx = tx, &go](ScriptThreadParts& parts) {
        while (!go) std::this_thread::sleep_for(1ms);
        for (;;) {
            Received<ScriptMessage> m = parts.inbox.recv();
            if (!m.has_value()) return;
            if (std::holds_alternative<msg::Stop>(*m.value)) {
                tx.send("stop");
                return;
            }
            tx.send(*message_label(*m.value));
        }
    });
    send_click(h, "p", "t", {});
    send_render(h, {}, "p", {});
    h = ScriptHandle();  // drops the handle: Stop goes behind the two
    go = true;
    EXPECT_EQ(wait_for(rx), "click in p");
    EXPECT_EQ(wait_for(rx), "render p");
    EXPECT_EQ(wait_for(rx), "stop");
}

TEST(ScriptThread, AFaultStopsThatScriptOnly) {
    std::atomic<int> woken{0};
    ScriptHandle broken = spawn_script_thread(
        start_for("a.broken"), [&] { ++woken; }, [](ScriptThreadParts&) { throw ScriptFault("a bug of ours"); });
    ScriptHandle fine = spawn_script_thread(start_for("a.fine"), {}, [](ScriptThreadParts& parts) {
        for (;;) {
            Received<ScriptMessage> m = parts.inbox.recv();
            if (!m.has_value() || std::holds_alternative<msg::Stop>(*m.value)) return;
            parts.requests.send(req::LogLine{"still here", LogLevelCode::Info});
        }
    });
    auto stopped = wait_for(broken.requests);
    ASSERT_TRUE(stopped);
    ASSERT_TRUE(std::holds_alternative<req::Stopped>(*stopped));
    EXPECT_EQ(std::get<req::Stopped>(*stopped).reason, kCrashText);
    // The window is woken right after the request is sent: give the thread a moment.
    for (int i = 0; i < 200 && woken.load() == 0; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(woken.load(), 1);
    // Nothing else comes from the stopped script; the other one goes on.
    Received<HostRequest> after = broken.requests.recv_for(2s);
    EXPECT_TRUE(after.disconnected());
    send_run_command(fine, "x");
    auto line = wait_for(fine.requests);
    ASSERT_TRUE(line);
    EXPECT_TRUE(std::holds_alternative<req::LogLine>(*line));
}

// A body that answers DrawBlock after `delay` with "<svg/>".
ScriptThreadBody drawer(std::chrono::milliseconds delay) {
    return [delay](ScriptThreadParts& parts) {
        for (;;) {
            Received<ScriptMessage> m = parts.inbox.recv();
            if (!m.has_value() || std::holds_alternative<msg::Stop>(*m.value)) return;
            if (auto* draw = std::get_if<msg::DrawBlock>(&*m.value)) {
                std::this_thread::sleep_for(delay);
                draw->reply.send(DrawReply(std::string("<svg/>")));
            }
        }
    };
}

TEST(ScriptThread, BlocksAreDrawnOrTimeOut) {
    ScriptHandle quick = spawn_script_thread(start_for("a.quick"), {}, drawer(0ms));
    DrawReply ok = ask_script_to_draw(quick, "mermaid", "graph", PlainData(), 5s);
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(*ok, "<svg/>");

    ScriptHandle slow = spawn_script_thread(start_for("a.slow"), {}, drawer(400ms));
    DrawReply late = ask_script_to_draw(slow, "mermaid", "graph", PlainData(), 50ms);
    ASSERT_FALSE(late.ok());
    EXPECT_EQ(late.error(), kDrawTimeoutText);

    // A script that drops the reply unanswered ends the wait at once.
    ScriptHandle dropper = spawn_script_thread(start_for("a.drop"), {}, [](ScriptThreadParts& parts) {
        for (;;) {
            Received<ScriptMessage> m = parts.inbox.recv();
            if (!m.has_value() || std::holds_alternative<msg::Stop>(*m.value)) return;
        }
    });
    auto began = std::chrono::steady_clock::now();
    DrawReply dropped = ask_script_to_draw(dropper, "mermaid", "graph", PlainData(), 5s);
    ASSERT_FALSE(dropped.ok());
    EXPECT_EQ(dropped.error(), kDrawTimeoutText);
    EXPECT_LT(std::chrono::steady_clock::now() - began, 4s);
}

TEST(ScriptThread, PolledDrawingNeverWaits) {
    ScriptHandle slow = spawn_script_thread(start_for("a.slow"), {}, drawer(200ms));
    DrawWait wait = start_draw(slow, "mermaid", "graph", PlainData(), 5s);
    auto first = std::chrono::steady_clock::now();
    EXPECT_FALSE(poll_draw(wait, first));
    std::optional<DrawReply> got;
    while (!(got = poll_draw(wait, std::chrono::steady_clock::now()))) std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(got->ok());
    EXPECT_EQ(**got, "<svg/>");

    DrawWait expired = start_draw(slow, "mermaid", "graph", PlainData(), 5s);
    auto passed = poll_draw(expired, expired.deadline);
    ASSERT_TRUE(passed);
    EXPECT_EQ(passed->error(), kDrawTimeoutText);
}

}  // namespace
}  // namespace tavrik::script
