// Event values per event kind, view keys, the command-run check, and the values a script's
// questions and handlers are charged for across calls.

#include <gtest/gtest.h>

#include <thread>

#include "script/runtime/event_value.h"
#include "script/runtime/host_loop.h"
#include "script/runtime/host_requests.h"
#include "script/runtime/script_host.h"

namespace tavrik::script {
namespace {

ScriptEvent event_of(std::uint8_t kind) {
    ScriptEvent e;
    e.kind = kind;
    return e;
}

TEST(EventValues, FieldsByKind) {
    const std::filesystem::path root = "/v/Vault";
    ScriptEvent second = event_of(1);
    second.args = {"--open", "a.md"};
    second.cwd = "/home/u";
    ScriptEvent vault = event_of(2);
    vault.path = "/v/Other Vault";
    ScriptEvent saved = event_of(6);
    saved.path = root / "sub" / "a.md";
    ScriptEvent renamed = event_of(8);
    renamed.path = root / "a.md";
    renamed.to = "/elsewhere/b.md";
    ScriptEvent theme = event_of(12);
    theme.id = "dusk";
    theme.dark = true;
    ScriptEvent command = event_of(13);
    command.id = "quick_open";
    ScriptEvent sidebar = event_of(14);
    sidebar.section = "tags";
    sidebar.item = "x";
    ScriptEvent down = event_of(15);
    down.repeat = true;
    down.place = "board";
    down.key = KeyPress{"q", true, false, false, false, true};
    ScriptEvent up = event_of(16);
    up.place = "field";
    ScriptEvent hidden = event_of(17);
    hidden.path = root / "h.md";
    hidden.hidden = true;
    ScriptEvent zone = event_of(18);
    zone.zone = "tray";
    ScriptEvent wants = event_of(19);
    wants.id = "s1";
    wants.ms = 40;
    ScriptEvent ended = event_of(20);
    ended.id = "s1";
    ScriptEvent unloading = event_of(kLifecycleEventKind);
    unloading.step = LifecycleStep::Unloading;

    using M = ValueMap;
    using P = PlainData;
    struct Case {
        ScriptEvent event;
        ValueMap want;
    } cases[] = {
        {event_of(0), M{{"name", P("app.ready")}}},
        {second, M{{"name", P("app.second_instance")}, {"args", P(ValueList{P("--open"), P("a.md")})}, {"cwd", P("/home/u")}}},
        {vault, M{{"name", P("vault.opened")}, {"name_of_vault", P("Other Vault")}}},
        {saved, M{{"name", P("note.saved")}, {"path", P("sub/a.md")}}},
        {renamed, M{{"name", P("note.renamed")}, {"from", P("a.md")}, {"to", P("/elsewhere/b.md")}}},
        {theme, M{{"name", P("theme.changed")}, {"id", P("dusk")}, {"dark", P(true)}}},
        {command, M{{"name", P("command.ran")}, {"id", P("quick_open")}}},
        {sidebar, M{{"name", P("sidebar.item")}, {"section", P("tags")}, {"item", P("x")}}},
        {down, M{{"name", P("key.down")}, {"repeat", P(true)}, {"place", P("board")}, {"key", P("q")},
                 {"shift", P(true)}, {"ctrl", P(false)}, {"alt", P(false)}, {"command", P(false)}, {"taken", P(true)}}},
        {up, M{{"name", P("key.up")}, {"place", P("field")}}},
        {hidden, M{{"name", P("hidden.changed")}, {"path", P("h.md")}, {"hidden", P(true)}}},
        {zone, M{{"name", P("zone.changed")}, {"zone", P("tray")}}},
        {wants, M{{"name", P("sound.wants")}, {"id", P("s1")}, {"ms", P(40)}}},
        {ended, M{{"name", P("sound.ended")}, {"id", P("s1")}}},
        {unloading, M{{"name", P("plugin.unloading")}}},
    };
    for (const Case& c : cases) EXPECT_EQ(event_data(c.event, root), PlainData(c.want)) << script_event_name(c.event);

    // With no vault open, a note's path is its full text.
    EXPECT_EQ(event_data(saved, std::nullopt), PlainData(M{{"name", P("note.saved")}, {"path", P("/v/Vault/sub/a.md")}}));
}

TEST(ViewKeys, FormsAndTheirHandlerKeys) {
    using S = ViewKey::Surface;
    struct Case {
        const char* key;
        S surface;
        const char* handler;
        std::int64_t page;
        const char* card;
    } cases[] = {
        {"p", S::View, "p", 0, ""},
        {"dialog/d", S::Dialog, "dialog/d", 0, ""},
        {"wizard/w/2", S::Wizard, "wizard/w", 2, ""},
        {"wizard/w/-1", S::Wizard, "wizard/w", -1, ""},
        {"wizard/a/b/3", S::Wizard, "wizard/a/b", 3, ""},
        {"wizard/w/two", S::View, "wizard/w/two", 0, ""},
        {"wizard/w", S::View, "wizard/w", 0, ""},
        {"wizard/w/", S::View, "wizard/w/", 0, ""},
        {"board/kind/c7", S::BoardCard, "board/kind", 0, "c7"},
        {"board/kind", S::View, "board/kind", 0, ""},
    };
    for (const Case& c : cases) {
        ViewKey k = parse_view_key(c.key);
        EXPECT_EQ(k.surface, c.surface) << c.key;
        EXPECT_EQ(k.handler_key, c.handler) << c.key;
        EXPECT_EQ(k.page, c.page) << c.key;
        EXPECT_EQ(k.card, c.card) << c.key;
    }
    EXPECT_EQ(empty_view(), PlainData(ValueMap{{"kind", "empty"},
                                               {"icon", "plugin"},
                                               {"title", "Nothing here yet"},
                                               {"body", "Its script hasn't said what this shows."}}));
    EXPECT_EQ(error_view("boom"), PlainData(ValueMap{{"kind", "error"}, {"text", "This couldn't be shown: boom"}}));
}

TEST(CheckCommandRun, NeedsCommandsAndTheEffectsPermission) {
    PermissionCheck check = [](const EffectiveGrant& g, Permission p) -> Result<void> {
        if (g.permissions.contains(p)) return {};
        return make_error("demo.words wasn't given permission to: " + std::string(permission_name(p)));
    };
    auto grant_of = [](std::initializer_list<Permission> ps) {
        EffectiveGrant g;
        for (Permission p : ps) g.permissions.insert(p);
        return g;
    };
    using E = CommandEffect;
    const EffectiveGrant commands = grant_of({Permission::Commands});
    const EffectiveGrant all = grant_of({Permission::Commands, Permission::Editor, Permission::NotesWrite});
    struct Case {
        const char* name;
        EffectiveGrant grant;
        CommandRun run;
        const char* error;
    } cases[] = {
        {"no commands", EffectiveGrant{}, {"quick_open", {}, E::Other}, "demo.words wasn't given permission to: commands"},
        {"tavrik's", commands, {"quick_open", {}, E::Other}, nullptr},
        {"its own", commands, {"plugin.demo.words.count", {}, E::Other}, nullptr},
        {"another's by id", commands, {"plugin.demo.wordsx.count", {}, E::Other},
         "“plugin.demo.wordsx.count” is another plugin's command: a script runs only its own, and tavrik's"},
        {"another's by owner", commands, {"count", std::string("a.b"), E::Other},
         "“count” is another plugin's command: a script runs only its own, and tavrik's"},
        {"note in front", commands, {"heading_1", {}, E::ChangesNoteInFront},
         "“heading_1” changes the note in front: demo.words wasn't given permission to: editor"},
        {"note in front, with editor", all, {"heading_1", {}, E::ChangesNoteInFront}, nullptr},
        {"other notes", commands, {"note.delete_forever", {}, E::ChangesNotesOrVault},
         "“note.delete_forever” changes notes or the vault: demo.words wasn't given permission to: notes.write"},
        {"other notes, with notes.write", all, {"note.delete_forever", {}, E::ChangesNotesOrVault}, nullptr},
        {"updating", all, {"app.update", {}, E::NeverForScripts},
         "“app.update” isn't run by scripts: it updates tavrik, signs out or opens a vault"},
    };
    for (const Case& c : cases) {
        Result<void> r = check_command_run(c.grant, check, "demo.words", c.run);
        if (c.error) EXPECT_EQ(r.ok() ? "" : r.error(), c.error) << c.name;
        else EXPECT_TRUE(r.ok()) << c.name << ": " << r.error();
    }
}

TEST(HostRequests, QueuedRequestsWakeTheApplicationAndAnswersMatchTheirSerial) {
    std::thread([] {
        auto [req_tx, req_rx] = make_channel<HostRequest>();
        auto [ans_tx, ans_rx] = make_channel<SerialAnswer>();
        int woken = 0;
        ScriptHost host;
        host.requests = req_tx;
        host.answers = std::move(ans_rx);
        host.waker = [&] { ++woken; };
        install_host(std::move(host));
        for (int i = 0; i < 1000; ++i) queue_request(req::LogLine{std::to_string(i), LogLevelCode::Info});
        EXPECT_EQ(woken, 1000);
        for (int i = 0; i < 1000; ++i) {
            Received<HostRequest> r = req_rx.try_recv();
            ASSERT_TRUE(r.has_value());
            EXPECT_EQ(std::get<req::LogLine>(*r.value).text, std::to_string(i));
        }
        // A late answer to an earlier question comes first and is dropped.
        ans_tx.send({7, answer::Data{PlainData("late")}});
        ans_tx.send({1, answer::Done{}});
        AskAnswer a = ask_app(ask::EditorText{});
        EXPECT_TRUE(std::holds_alternative<answer::Done>(a));
        Received<HostRequest> asked = req_rx.try_recv();
        ASSERT_TRUE(asked.has_value());
        EXPECT_EQ(std::get<req::Ask>(*asked.value).serial, 1u);
        // A stopped application: requests are dropped without a word.
        req_rx = Receiver<HostRequest>();
        queue_request(req::LogLine{"after", LogLevelCode::Info});
        uninstall_host();
    }).join();
}

TEST(HostRequests, AskTablesAndBytes) {
    EXPECT_EQ(ask_permission(ask::ReadNote{}), Permission::NotesRead);
    EXPECT_EQ(ask_permission(ask::WriteNote{}), Permission::NotesWrite);
    EXPECT_EQ(ask_permission(ask::PickFiles{}), Permission::FilesPick);
    EXPECT_EQ(ask_permission(ask::Paste{}), Permission::ClipboardRead);
    EXPECT_EQ(ask_permission(ask::ChangeDrawing{}), Permission::NotesWrite);
    EXPECT_EQ(ask_permission(ask::IsSealed{}), Permission::Ui);
    EXPECT_EQ(ask_timeout(ask::SaveFile{}), std::chrono::seconds(1800));
    EXPECT_EQ(ask_timeout(ask::ReadNote{}), std::chrono::seconds(5));
    EXPECT_EQ(bytes_from_value(Value::integer(1), "what's saved").error(), "what's saved is made from text or bytes");
}

}  // namespace
}  // namespace tavrik::script
