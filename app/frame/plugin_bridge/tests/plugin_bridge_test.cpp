// The plugin bridge in a headless App: real script threads for a plugin's start, and scripts
// stood in for by their channels where the test decides what a script asks and when.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <thread>

#include "app/frame/stages/chord_stage.h"
#include "app/frame/stages/key_stage.h"
#include "app/notes/documents/note_names.h"
#include "app/notes/documents/note_tabs.h"
#include "app/commands/item_lists/plugin_places.h"
#include "app/commands/runner/command_runner.h"
#include "app/panels/panel_toggle.h"
#include "app/plugins/host_requests.h"
#include "app/plugins/view_pump.h"
#include "app/plugins/views/view_requests.h"
#include "app/plugins/plugin_items.h"
#include "app/plugins/plugin_zones.h"
#include "app/plugins/plugin_commands.h"
#include "app/plugins/plugin_lifecycle.h"
#include "app/plugins/plugin_pump.h"
#include "app/plugins/plugin_table.h"
#include "app/plugins/script_start.h"
#include "app/process/sound/sound_request.h"
#include "app/desktop/clipboard.h"
#include "app/desktop/shell.h"
#include "app/tests/app_fixture.h"
#include "app/tests/plugin_manifest_fixture.h"
#include "app/vaults/opening/open_vault.h"
#include "fs/sealed_fs.h"
#include "fs/sealed_vault.h"
#include "fs/vault_file.h"
#include "shared/hex.h"
#include "plugin/plugin_folders.h"
#include "shared/semver.h"
#include "script/services/data_formats.h"
#include "app/tests/stood_in_script.h"

namespace tavrik {
namespace {

namespace req = script::req;
namespace ask = script::ask;

using FakeScript = StoodInScript;

struct PluginBridgeTest : AppFixture {
    void SetUp() override {
        AppFixture::SetUp();
        build();
        settle();
    }

    // Installs the plugin with everything it asks for granted.
    void install(const PluginManifest& manifest) {
        PluginTable& table = plugin_table(*app);
        InstalledPlugin installed;
        installed.path = homes.root / "plugins" / manifest.id;
        installed.loaded = manifest;
        table.installed_plugins.push_back(std::move(installed));
        grant_plugin(table.grants, manifest);
    }

    FakeScript run_fake(const std::string& id) { return stand_in_script(plugin_table(*app), id); }

    script::AskAnswer ask_once(const std::string& plugin, FakeScript& script, script::AppAsk question) {
        EXPECT_TRUE(handle_host_request(*app, plugin, req::Ask{std::move(question), 7}, 1.0));
        std::vector<script::SerialAnswer> got = script.take_answers();
        EXPECT_EQ(got.size(), 1u);
        if (got.empty()) return script::answer::Failed{"no answer"};
        EXPECT_EQ(got[0].first, 7u);
        return got[0].second;
    }
};

std::string shown(const PlainData& data) {
    Result<std::string> text = script::data_json_text(data);
    return text ? *text : "(not data)";
}

std::string failure_of(const script::AskAnswer& answer) {
    const auto* failed = std::get_if<script::answer::Failed>(&answer);
    return failed ? failed->reason : std::string();
}

TEST_F(PluginBridgeTest, ANotesPropertyTypesAreAnsweredAsTheInspectorGivesThem) {
    install(test_plugin_manifest("a.reader", {Permission::NotesRead}));
    FakeScript reader = run_fake("a.reader");
    testing_app::write_file(vault / "Typed.md", "---\ntags: [a]\ncount: 3\nwhen: 2024-01-05\nfree: words\n---\nBody\n");
    const script::AskAnswer answer = ask_once("a.reader", reader, ask::PropertyTypes{"Typed"});
    const auto* types = std::get_if<script::answer::Data>(&answer);
    ASSERT_NE(types, nullptr) << failure_of(answer);
    const ValueMap expected = {{"tags", Value("tags")}, {"count", Value("number")}, {"when", Value("date")},
                               {"free", Value("text")}};
    EXPECT_EQ(types->value, PlainData(expected));
    EXPECT_TRUE(std::holds_alternative<script::answer::Done>(ask_once("a.reader", reader, ask::PropertyTypes{"Missing"})));
    EXPECT_EQ(failure_of(ask_once("a.reader", reader, ask::PropertyTypes{"../outside"})),
              "“../outside” isn't a path in the vault");
}

TEST_F(PluginBridgeTest, NoteAsksAreAnsweredOnTheVaultAndRefusedWithoutTheirPermission) {
    install(test_plugin_manifest("a.reader", {Permission::NotesRead}));
    install(test_plugin_manifest("a.writer", {Permission::NotesRead, Permission::NotesWrite}));
    FakeScript reader = run_fake("a.reader");
    FakeScript writer = run_fake("a.writer");
    FakeScript stranger = run_fake("a.stranger");

    EXPECT_EQ(failure_of(ask_once("a.stranger", stranger, ask::ReadNote{"Welcome"})), "it isn't installed");
    const std::string refused = failure_of(ask_once("a.reader", reader, ask::WriteNote{"Welcome", "gone"}));
    EXPECT_NE(refused.find("wasn't given permission"), std::string::npos) << refused;
    EXPECT_EQ(testing_app::read_file(vault / "Welcome.md"), "# Welcome\n\nHello #start\n");

    const script::AskAnswer answer = ask_once("a.reader", reader, ask::ReadNote{"Projects/Plan"});
    const auto* read = std::get_if<script::answer::Data>(&answer);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->value, PlainData(std::string("# Plan\n\n- [ ] one #work\n")));

    struct Row {
        script::AppAsk question;
        std::string failure;  // empty: done
    };
    const std::vector<Row> rows = {
        {ask::WriteNote{"Missing", "x"}, "there's no note “Missing”; notes::create makes one"},
        {ask::WriteNote{"../outside", "x"}, "“../outside” isn't a path in the vault"},
        {ask::WriteNote{"/outside/x.md", "x"}, "“/outside/x.md” isn't a path in the vault"},
        {ask::CreateNote{"/outside/x.md", "x"}, "“/outside/x.md” isn't a path in the vault"},
        {ask::CreateNote{"photo.png", "x"}, "“photo.png” isn't a note"},
        {ask::CreateNote{"Welcome", "x"}, "there's a note “Welcome” already"},
        {ask::CreateNote{"Ideas/New", "# New\n"}, ""},
        {ask::CreateNote{"Deep/Er/Down", "# Down\n"}, ""},
        {ask::WriteNote{"Deep/Er/Down", "# Deeper\n"}, ""},
        {ask::RenameNote{"Ideas/Gone", "Other"}, "there's no note “Ideas/Gone”"},
        {ask::RenameNote{"Ideas/New", "Renamed"}, ""},
        {ask::DeleteNote{"Ideas/New"}, "there's no note “Ideas/New”"},
        {ask::DeleteNote{"Projects/Plan"}, ""},
        {ask::ReadBoard{"Board"}, "there's no board “Board”"},
    };
    for (const Row& row : rows) {
        script::AskAnswer answer = ask_once("a.writer", writer, row.question);
        if (row.failure.empty())
            EXPECT_TRUE(std::holds_alternative<script::answer::Done>(answer)) << failure_of(answer);
        else
            EXPECT_EQ(failure_of(answer), row.failure);
    }
    EXPECT_EQ(testing_app::read_file(vault / "Ideas" / "Renamed.md"), "# New\n");
    EXPECT_EQ(testing_app::read_file(vault / "Deep" / "Er" / "Down.md"), "# Deeper\n");
    EXPECT_FALSE(std::filesystem::exists(vault / "outside")) << "an absolute path lands nowhere in the vault";
    // A file where a folder must go: the folder can't be made and the answer says so.
    testing_app::write_file(vault / "Blocked", "a file");
    const std::string blocked = failure_of(ask_once("a.writer", writer, ask::CreateNote{"Blocked/Child", "x"}));
    EXPECT_TRUE(blocked.starts_with("couldn't make it: ")) << blocked;
    EXPECT_FALSE(std::filesystem::exists(vault / "Projects" / "Plan.md")) << "moved to the Trash";
    EXPECT_FALSE(std::filesystem::exists(homes.root / "outside.md"));
}

TEST_F(PluginBridgeTest, ReadingAMissingNoteGivesNothingAndAPathThatIsntANoteFails) {
    install(test_plugin_manifest("a.reader", {Permission::NotesRead}));
    FakeScript reader = run_fake("a.reader");
    EXPECT_TRUE(std::holds_alternative<script::answer::Done>(ask_once("a.reader", reader, ask::ReadNote{"Missing"})));
    struct Row {
        std::string path, failure;
    };
    for (const Row& row : std::vector<Row>{{"../x", "“../x” isn't a path in the vault"},
                                           {"/etc/passwd", "“/etc/passwd” isn't a path in the vault"},
                                           {"photo.png", "“photo.png” isn't a note"},
                                           {"Plan.canvas", "“Plan.canvas” isn't a note"}})
        EXPECT_EQ(failure_of(ask_once("a.reader", reader, ask::ReadNote{row.path})), row.failure) << row.path;
}

TEST_F(PluginBridgeTest, RenamingKeepsTheNoteInItsFolderAndATakenNameGoesToTheStatusLine) {
    install(test_plugin_manifest("a.writer", {Permission::NotesRead, Permission::NotesWrite}));
    FakeScript writer = run_fake("a.writer");
    testing_app::write_file(vault / "Work" / "A.md", "# A\n");
    testing_app::write_file(vault / "Work" / "Taken.md", "# Taken\n");
    rescan_vault(*app);
    struct Row {
        std::string name, status;
    };
    for (const Row& row : std::vector<Row>{{"Taken", "“Taken.md” already exists"},
                                           {"B#1", "Names can't contain “#”: links to the note would break"}}) {
        app->status.text.reset();
        EXPECT_TRUE(std::holds_alternative<script::answer::Done>(
            ask_once("a.writer", writer, ask::RenameNote{"Work/A", row.name})));
        ASSERT_TRUE(app->status.text) << row.name;
        EXPECT_EQ(*app->status.text, row.status);
        EXPECT_TRUE(std::filesystem::exists(vault / "Work" / "A.md")) << row.name;
    }
    EXPECT_TRUE(std::holds_alternative<script::answer::Done>(ask_once("a.writer", writer, ask::RenameNote{"Work/A", "B"})));
    EXPECT_EQ(testing_app::read_file(vault / "Work" / "B.md"), "# A\n");
    EXPECT_FALSE(std::filesystem::exists(vault / "B.md")) << "the name is a name, not a path from the top";
}

TEST_F(PluginBridgeTest, WritingAnOpenNoteIsAnUndoableEditOfItsTab) {
    install(test_plugin_manifest("a.writer", {Permission::NotesRead, Permission::NotesWrite}));
    FakeScript writer = run_fake("a.writer");
    open_vault_file(*app, vault / "Welcome.md", 1.0);
    ASSERT_EQ(app->notes.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<script::answer::Done>(
        ask_once("a.writer", writer, ask::WriteNote{"Welcome", "# Rewritten\n"})));
    Document& doc = app->notes[0].editor.doc;
    EXPECT_EQ(doc.rope().to_string(), "# Rewritten\n");
    EXPECT_EQ(testing_app::read_file(vault / "Welcome.md"), "# Welcome\n\nHello #start\n") << "saved later, as any edit";
    const script::AskAnswer read = ask_once("a.writer", writer, ask::ReadNote{"Welcome"});
    ASSERT_TRUE(std::holds_alternative<script::answer::Data>(read));
    EXPECT_EQ(std::get<script::answer::Data>(read).value, PlainData(std::string("# Rewritten\n")));
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.rope().to_string(), "# Welcome\n\nHello #start\n");
}

TEST_F(PluginBridgeTest, SearchTagsPropertiesFolderNotesAndHiddenPathsAreAnswered) {
    install(test_plugin_manifest("a.asker", {Permission::NotesRead, Permission::Ui}));
    FakeScript asker = run_fake("a.asker");
    testing_app::write_file(vault / "Projects" / "projects.md", "---\nstatus: open\ncount: 3\n---\nAbout #work\n");
    rescan_vault(*app);
    auto data = [&](script::AppAsk q) {
        const script::AskAnswer a = ask_once("a.asker", asker, std::move(q));
        const auto* d = std::get_if<script::answer::Data>(&a);
        EXPECT_NE(d, nullptr) << failure_of(a);
        return shown(d ? d->value : PlainData());
    };
    auto texts = [](std::initializer_list<const char*> list) {
        ValueList out;
        for (const char* t : list) out.emplace_back(std::string(t));
        return shown(PlainData(std::move(out)));
    };

    EXPECT_EQ(data(ask::SearchNotes{"hello", 50}), R"([{"path":"Welcome.md","snippet":"Hello #start","title":"Welcome"}])");

    EXPECT_EQ(data(ask::TaggedNotes{"##Work"}), texts({"Projects/Plan.md"}));
    EXPECT_EQ(data(ask::NoteProperties{"Projects/projects"}), R"({"count":3,"status":"open"})");
    EXPECT_TRUE(std::holds_alternative<script::answer::Done>(ask_once("a.asker", asker, ask::NoteProperties{"Gone"})));
    EXPECT_EQ(data(ask::FolderNote{" /Projects/ "}), R"("Projects/projects.md")");
    EXPECT_TRUE(std::holds_alternative<script::answer::Done>(ask_once("a.asker", asker, ask::FolderNote{""})));

    struct Row {
        script::AppAsk question;
        std::string failure;
    };
    for (const Row& row : std::vector<Row>{
             {ask::FolderNote{"../up"}, "“../up” isn't a path in the vault"},
             {ask::SetHidden{" Nowhere/ ", true}, "there's nothing at “Nowhere” in the vault"},
             {ask::SetHidden{"", true}, "there's nothing at “” in the vault"},
             {ask::SetHidden{"../x", true}, "there's nothing at “../x” in the vault"},
             {ask::SetHidden{" /Projects/ ", true}, ""},
         }) {
        const script::AskAnswer a = ask_once("a.asker", asker, row.question);
        if (row.failure.empty()) EXPECT_TRUE(std::holds_alternative<script::answer::Done>(a)) << failure_of(a);
        else EXPECT_EQ(failure_of(a), row.failure);
    }
    EXPECT_EQ(data(ask::ListHidden{}), texts({"Projects"}));
    EXPECT_EQ(data(ask::IsHidden{"Projects/Plan.md"}), "true");
    EXPECT_TRUE(std::holds_alternative<script::answer::Done>(ask_once("a.asker", asker, ask::SetHidden{"Projects", false})));
    EXPECT_EQ(data(ask::ListHidden{}), texts({}));
}

TEST_F(PluginBridgeTest, FailedCallsGiveANoticeAMinuteAndAStopIsShownUntilItStartsAgain) {
    install(test_plugin_manifest("a.loop", {}));
    install(test_plugin_manifest("b.loop", {}));
    FakeScript loop = run_fake("a.loop");
    FakeScript other = run_fake("b.loop");
    run_frame();
    const std::size_t before = app->notices.listed.size();
    const std::string halted = "main.rn: it ran too long and was halted (its instruction budget ran out)";
    struct Row {
        const char* plugin;
        double at;
        bool noticed;
    };
    for (const Row& row : {Row{"a.loop", 10.0, true}, Row{"a.loop", 30.0, false}, Row{"b.loop", 31.0, true},
                           Row{"a.loop", 69.9, false}, Row{"a.loop", 70.0, true}}) {
        const std::size_t had = app->notices.listed.size();
        ASSERT_TRUE(handle_host_request(*app, row.plugin, req::ErrorLine{halted}, row.at));
        run_frame();
        EXPECT_EQ(app->notices.listed.size(), had + (row.noticed ? 1 : 0)) << row.plugin << " at " << row.at;
    }
    ASSERT_EQ(app->notices.listed.size(), before + 3);
    EXPECT_EQ(app->notices.listed.back().notice.text, halted);
    EXPECT_EQ(app->notices.listed.back().notice.heading, std::optional<std::string>("Plugin a.loop"));

    // The stop is told at once, within the same minute.
    ASSERT_TRUE(handle_host_request(*app, "a.loop", req::Stopped{"it failed 3 times in a minute"}, 71.0));
    run_frame();
    ASSERT_EQ(app->notices.listed.size(), before + 4);
    EXPECT_EQ(app->notices.listed.back().notice.text, "It stopped: it failed 3 times in a minute");
    EXPECT_FALSE(plugin_table(*app).running_scripts.contains("a.loop"));
    EXPECT_EQ(plugin_table(*app).stopped_plugins.at("a.loop"), "it failed 3 times in a minute");
    start_plugin_script(*app, *find_loaded_plugin(plugin_table(*app), "a.loop"));
    EXPECT_FALSE(plugin_table(*app).stopped_plugins.contains("a.loop")) << "started again, it isn't stopped";
    stop_plugin_script(*app, "a.loop");
}

TEST_F(PluginBridgeTest, AFloodIsStoppedWhileAnotherPluginsAsksAreAnsweredInOrder) {
    install(test_plugin_manifest("a.flood", {}));
    install(test_plugin_manifest("b.calm", {Permission::NotesRead}));
    FakeScript flood = run_fake("a.flood");
    FakeScript calm = run_fake("b.calm");
    for (std::uint64_t i = 0; i <= kMaxWaitingRequests; ++i) (void)flood.requests.send(req::LogLine{"again"});
    for (std::uint64_t serial = 1; serial <= 12; ++serial)
        (void)calm.requests.send(req::Ask{ask::ReadNote{"Welcome"}, serial});

    // Each look at the clock moves it on by a millisecond: a frame hands out only a few.
    auto at = std::chrono::steady_clock::now();
    plugin_table(*app).clock = [&at] { return at += std::chrono::milliseconds(1); };
    std::vector<std::uint64_t> serials;
    int frames = 0;
    for (; frames < 400 && (serials.size() < 12 || plugin_table(*app).running_scripts.contains("a.flood")); ++frames) {
        pump_scripts(*app, 10.0 + frames);
        for (const auto& [serial, answer] : calm.take_answers()) serials.push_back(serial);
    }
    EXPECT_GT(frames, 2) << "a frame went over its share of time";
    EXPECT_EQ(serials, (std::vector<std::uint64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_FALSE(plugin_table(*app).running_scripts.contains("a.flood"));
    ASSERT_TRUE(app->status.text);
    EXPECT_EQ(*app->status.text, "Plugin a.flood stopped: it asked for more than tavrik can keep up with");
}

TEST_F(PluginBridgeTest, StoppedScriptsLeaveTheTableAndTheirCommands) {
    install(test_plugin_manifest("a.tasks", {Permission::Commands}));
    FakeScript script = run_fake("a.tasks");
    req::AddCommand add;
    add.key = "gather";
    add.title = "Gather tasks";
    ASSERT_TRUE(handle_host_request(*app, "a.tasks", add, 1.0));
    const ExtraCommand* command = nullptr;
    for (const ExtraCommand& c : app->registry.commands)
        if (c.id == "plugin.a.tasks.gather") command = &c;
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->title, "Gather tasks");
    ASSERT_TRUE(run_plugin_command(*app, *command));
    bool sent = false;
    for (auto got = script.inbox.try_recv(); got.has_value(); got = script.inbox.try_recv())
        if (const auto* run = std::get_if<script::msg::RunCommand>(&*got.value)) sent = run->key == "gather";
    EXPECT_TRUE(sent);

    ASSERT_TRUE(handle_host_request(*app, "a.tasks", req::Stopped{"it took too long"}, 2.0));
    EXPECT_FALSE(plugin_table(*app).running_scripts.contains("a.tasks"));
    EXPECT_FALSE(has_command(app->registry, "plugin.a.tasks.gather"));
    EXPECT_EQ(app->status.text.value_or(""), "Plugin a.tasks stopped: it took too long");
}

TEST_F(PluginBridgeTest, CommandShortcutsBecomeChordsOnlyWhenTheyHoldCtrlOrAlt) {
    install(test_plugin_manifest("a.keys", {Permission::Commands}));
    FakeScript script = run_fake("a.keys");
    struct Row {
        const char* shortcut;
        bool chord;
        const char* warning;  // empty: none
    };
    const Row rows[] = {
        {"Ctrl+Alt+G", true, ""},
        {"Alt+F5", true, ""},
        {"G", false, "“G” types, or moves about, as it is, so it has no shortcut"},
        {"Shift+F5", false, "“Shift+F5” types, or moves about"},
        {"Ctrl+Nonsense", false, "“Ctrl+Nonsense” isn't a shortcut tavrik knows, so it has none"},
    };
    int n = 0;
    for (const Row& row : rows) {
        req::AddCommand add;
        add.key = "k" + std::to_string(n++);
        add.title = "Keyed";
        add.shortcut = row.shortcut;
        const Result<void> added = handle_host_request(*app, "a.keys", add, 1.0);
        const std::string id = "plugin.a.keys." + add.key;
        const ExtraCommand* command = nullptr;
        for (const ExtraCommand& c : app->registry.commands)
            if (c.id == id) command = &c;
        ASSERT_NE(command, nullptr) << row.shortcut << ": the command is added either way";
        EXPECT_EQ(command->chord.has_value(), row.chord) << row.shortcut;
        EXPECT_EQ(command->group, "Plugin a.keys") << "no category: the plugin's name";
        if (*row.warning) {
            ASSERT_FALSE(added) << row.shortcut;
            EXPECT_EQ(added.error().rfind("Command " + add.key + ": " + row.warning, 0), 0u) << added.error();
        } else {
            EXPECT_TRUE(added) << row.shortcut;
        }
    }
    // The chord is in force beside the built-in ones, so a key press runs it.
    bool in_force = false;
    for (const commands::ChordInForce& chord : chords_in_force(*app))
        in_force = in_force || (chord.id == "plugin.a.keys.k0" && chord.chord.alt && chord.chord.command &&
                                chord.chord.key == Key::G);
    EXPECT_TRUE(in_force);

    req::AddCommand grouped;
    grouped.key = "grouped";
    grouped.title = "Grouped";
    grouped.category = "Tasks";
    ASSERT_TRUE(handle_host_request(*app, "a.keys", grouped, 1.0));
    EXPECT_EQ(app->registry.commands.back().group, "Tasks");
    // A snippet takes the editor permission: without it nothing is added.
    req::AddCommand snippet;
    snippet.key = "snip";
    snippet.title = "Snip";
    snippet.snippet = "- [ ] $0";
    EXPECT_TRUE(handle_host_request(*app, "a.keys", snippet, 1.0));
    EXPECT_FALSE(has_command(app->registry, "plugin.a.keys.snip"));
}

TEST_F(PluginBridgeTest, StatusItemsAreReadFromTheScriptsValueKeptInPlaceAndForgotten) {
    PluginManifest manifest = test_plugin_manifest("a.status", {Permission::Ui});
    manifest.colors.push_back(ColorSpec{"accent", "Accent", std::nullopt, std::nullopt, std::nullopt});
    install(manifest);
    FakeScript script = run_fake("a.status");
    const auto items = [&] { return app->status_bar_items.plugin_items; };

    ASSERT_TRUE(handle_host_request(*app, "a.status", req::SetStatusItem{"sync", PlainData(std::string("Synced"))}, 1.0));
    ASSERT_EQ(items().size(), 1u);
    const StatusItem plain = items()[0].second;
    EXPECT_EQ(plain.id, "a.status/sync");
    EXPECT_EQ(plain.text, "Synced");
    EXPECT_EQ(plain.hint, "Plugin a.status");
    EXPECT_EQ(plain.side, StatusSide::Right);
    EXPECT_EQ(plain.order, 0);
    EXPECT_FALSE(plain.icon);
    EXPECT_FALSE(plain.card);

    ValueMap object{{"text", Value(std::string("Busy"))},     {"side", Value(std::string("middle"))},
                    {"order", Value(205.9)},                  {"color", Value(std::string("accent"))},
                    {"icon_color", Value(std::string("#ff00ff"))}, {"icon", Value(std::string("no-such-icon"))}};
    ASSERT_TRUE(handle_host_request(*app, "a.status", req::SetStatusItem{"other", PlainData(ValueMap{})}, 1.0));
    const Result<void> warned = handle_host_request(*app, "a.status", req::SetStatusItem{"sync", PlainData(object)}, 2.0);
    ASSERT_FALSE(warned);
    EXPECT_EQ(warned.error(),
              "“a.status/sync” asked for a side “middle”, which isn't one of right, left; it goes to right");
    ASSERT_EQ(items().size(), 2u);
    const StatusItem busy = items()[0].second;  // replaced where it stood
    EXPECT_EQ(busy.text, "Busy");
    EXPECT_EQ(busy.side, StatusSide::Right);
    EXPECT_EQ(busy.order, 205);
    EXPECT_EQ(busy.color.value_or(""), "a.status/accent");
    EXPECT_EQ(busy.icon_color.value_or(""), "#ff00ff");
    EXPECT_TRUE(busy.icon) << "an unknown icon name falls back to the plugin icon";

    ASSERT_TRUE(handle_host_request(*app, "a.status", req::SetStatusItem{"other", std::nullopt}, 3.0));
    EXPECT_EQ(items().size(), 1u);
    // A plugin no longer installed only removes.
    ASSERT_TRUE(handle_host_request(*app, "a.gone", req::SetStatusItem{"x", PlainData(std::string("x"))}, 3.0));
    EXPECT_EQ(items().size(), 1u);
    ASSERT_TRUE(handle_host_request(*app, "a.status", req::Stopped{"done"}, 4.0));
    EXPECT_TRUE(items().empty());
}

TEST_F(PluginBridgeTest, ToolButtonsJoinTheFormattingBarByZoneAndOrder) {
    install(test_plugin_manifest("a.tools", {Permission::Ui}));
    FakeScript script = run_fake("a.tools");
    const auto set = [&](const char* key, ValueMap object) {
        return handle_host_request(*app, "a.tools", req::SetToolItem{key, PlainData(std::move(object))}, 1.0);
    };
    ASSERT_TRUE(set("first", {{"command", Value(std::string("bold"))}}));
    ASSERT_TRUE(set("second", {{"order", Value(std::int64_t{900})}}));
    const Result<void> capital = set("odd", {{"zone", Value(std::string("Center"))}, {"order", Value(std::int64_t{150})}});
    ASSERT_FALSE(capital);
    EXPECT_EQ(capital.error(),
              "“a.tools/odd” asked for a zone “Center”, which isn't one of left, center, right; it goes to left");
    ASSERT_TRUE(set("right", {{"zone", Value(std::string("right"))}, {"order", Value(std::int64_t{-5})}}));
    ASSERT_TRUE(set("number", {{"zone", Value(std::int64_t{1})}}));
    const ToolItemRegistry& bar = plugin_table(*app).formatting_bar_items;
    const auto& items = bar.plugin_items;
    ASSERT_EQ(items.size(), 5u);
    const ToolItem& first = items[0].second;
    EXPECT_EQ(first.zone, ToolZone::Left);
    EXPECT_EQ(first.order, 900);
    EXPECT_FALSE(first.on);
    EXPECT_TRUE(first.enabled);
    EXPECT_EQ(first.hint, "Plugin a.tools");
    EXPECT_EQ(first.group, "a.tools");
    EXPECT_EQ(items[4].second.zone, ToolZone::Left) << "a number for a zone: left, without a word";
    // Set again, the first keeps its place ahead of the second of equal order.
    ASSERT_TRUE(set("first", {{"command", Value(std::string("italic"))}}));

    ToolItem own_a, own_b;
    own_a.id = "own.a";
    own_a.order = 100;
    own_b.id = "own.b";
    own_b.order = 200;
    std::vector<std::string> ids;
    for (const ToolItem& item : collect_formatting_bar_buttons(bar, {own_a, own_b})) ids.push_back(item.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"own.a", "a.tools/odd", "own.b", "a.tools/first", "a.tools/second",
                                             "a.tools/number", "a.tools/right"}));

    ASSERT_TRUE(handle_host_request(*app, "a.tools", req::SetToolItem{"second", std::nullopt}, 2.0));
    EXPECT_EQ(items.size(), 4u);
    ASSERT_TRUE(handle_host_request(*app, "a.tools", req::Stopped{"done"}, 3.0));
    EXPECT_TRUE(plugin_table(*app).formatting_bar_items.plugin_items.empty());
}

TEST_F(PluginBridgeTest, ScriptsSupplyOnlyTheIconsTheirManifestLeavesThem) {
    PluginManifest manifest = test_plugin_manifest("a.icons", {Permission::Ui});
    manifest.icons.push_back(IconSpec{"star", std::nullopt, true});
    manifest.icons.push_back(IconSpec{"filed", std::string("filed.svg"), true});
    install(manifest);
    FakeScript script = run_fake("a.icons");
    const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\"><rect width=\"16\" height=\"16\"/></svg>";
    ASSERT_TRUE(handle_host_request(*app, "a.icons", req::IconImage{"star", svg, true}, 1.0));
    ASSERT_TRUE(handle_host_request(*app, "a.icons", req::IconImage{"star", svg, true}, 1.0));
    EXPECT_EQ(plugin_table(*app).script_icon_ids, (std::vector<std::string>{"a.icons.star"}));

    struct Row {
        const char* plugin;
        script::HostRequest request;
        const char* warning;
    };
    const Row rows[] = {
        {"a.icons", req::IconImage{"filed", svg, true}, "Icon filed: its manifest doesn't leave it to its script"},
        {"a.gone", req::IconImage{"star", svg, true}, "Icon star: its manifest doesn't leave it to its script"},
        {"a.icons", req::IconDrawing{"missing", PlainData(ValueList{})}, "Icon missing: its manifest doesn't leave it to its script"},
        {"a.icons", req::IconDrawing{"star", PlainData(std::string("a circle"))}, "Icon star: "},
    };
    for (const Row& row : rows) {
        const Result<void> refused = handle_host_request(*app, row.plugin, row.request, 2.0);
        ASSERT_FALSE(refused) << row.warning;
        EXPECT_EQ(refused.error().rfind(row.warning, 0), 0u) << refused.error();
    }
    EXPECT_EQ(plugin_table(*app).script_icon_ids.size(), 1u);
}

// Without a note in front the path, text and selection answer nothing while changes fail; a
// plugin's view in front leaves no note in front even when a note was current before it.
TEST_F(PluginBridgeTest, EditorAsksWithoutANoteInFront) {
    install(test_plugin_manifest("a.editor", {Permission::Editor}));
    FakeScript editor = run_fake("a.editor");
    const auto check_none_in_front = [&](const char* when) {
        for (const script::AppAsk& read : {script::AppAsk{ask::EditorPath{}}, script::AppAsk{ask::EditorText{}},
                                           script::AppAsk{ask::EditorSelection{}}})
            EXPECT_TRUE(std::holds_alternative<script::answer::Done>(ask_once("a.editor", editor, read))) << when;
        EXPECT_EQ(failure_of(ask_once("a.editor", editor, ask::EditorInsert{"x"})), "there's no note in front") << when;
    };
    while (!app->notes.empty()) close_note_tab(*app, 0, 0.0);
    check_none_in_front("no note open");

    open_document(*app, vault / "Welcome.md", true, OpenOptions{}, 0.0);
    settle();
    ASSERT_TRUE(app->current_note);
    const std::string before = app->notes[*app->current_note].editor.doc.rope().to_string();
    const TabId view_tab = app->next_tab_id++;
    app->plugin_view_tabs.push_back(PluginViewTab{"plugin.a.editor.view", view_tab, nullptr});
    insert_after_current(app->groups, view_tab);
    focused_group(app->groups).current = view_tab;  // the current note is left as it was
    check_none_in_front("a plugin's view in front");
    EXPECT_EQ(app->notes[0].editor.doc.rope().to_string(), before) << "the note behind the view isn't typed into";
}

TEST_F(PluginBridgeTest, EditorAsksTypeIntoAndSelectInTheNoteInFront) {
    install(test_plugin_manifest("a.editor", {Permission::Editor}));
    install(test_plugin_manifest("a.reader", {Permission::NotesRead}));
    FakeScript editor = run_fake("a.editor");
    FakeScript reader = run_fake("a.reader");
    open_document(*app, vault / "Welcome.md", true, OpenOptions{}, 0.0);
    settle();
    const auto text = [&] { return app->notes[*app->current_note].editor.doc.rope().to_string(); };
    const std::string before = text();  // "# Welcome\n\nHello #start\n"

    EXPECT_NE(failure_of(ask_once("a.reader", reader, ask::EditorInsert{"x"})).find("wasn't given permission"),
              std::string::npos);
    EXPECT_EQ(text(), before);

    EXPECT_TRUE(std::holds_alternative<script::answer::Done>(ask_once("a.editor", editor, ask::SetSelection{9, 2})));
    const script::AskAnswer selected = ask_once("a.editor", editor, ask::EditorSelection{});
    const auto* data = std::get_if<script::answer::Data>(&selected);
    ASSERT_NE(data, nullptr);
    const ValueMap want{{"start", Value(std::int64_t{2})}, {"end", Value(std::int64_t{9})}, {"text", Value(std::string("Welcome"))}};
    EXPECT_EQ(data->value, PlainData(want)) << "a backward selection still reads start before end";

    ASSERT_TRUE(std::holds_alternative<script::answer::Done>(ask_once("a.editor", editor, ask::EditorInsert{"Hi"})));
    EXPECT_EQ(text(), "# Hi\n\nHello #start\n");
    ASSERT_TRUE(std::holds_alternative<script::answer::Done>(ask_once("a.editor", editor, ask::EditorReplace{"!", 500, 900})));
    EXPECT_EQ(text(), "# Hi\n\nHello #start\n!") << "a range past the end appends";
    ASSERT_TRUE(std::holds_alternative<script::answer::Done>(ask_once("a.editor", editor, ask::EditorReplace{"Yo", 2, 4})));
    EXPECT_EQ(text(), "# Yo\n\nHello #start\n!");
    // A snippet goes in at the selection, and one ending in "[[" opens the link menu.
    ASSERT_TRUE(std::holds_alternative<script::answer::Done>(ask_once("a.editor", editor, ask::SetSelection{0, 0})));
    ASSERT_TRUE(std::holds_alternative<script::answer::Done>(ask_once("a.editor", editor, ask::EditorSnippet{"see [["})));
    EXPECT_EQ(text(), "see [[# Yo\n\nHello #start\n!");
    EXPECT_NE(app->notes[*app->current_note].editor.link_menu.phase, LinkMenuPhase::Closed);
    app->notes[*app->current_note].read_only = true;
    EXPECT_EQ(failure_of(ask_once("a.editor", editor, ask::EditorInsert{"no"})), "the note in front is only shown, not edited");
    EXPECT_EQ(text(), "see [[# Yo\n\nHello #start\n!");
}

TEST(ItemOrder, TruncatesAndClampsToThirtyTwoBits) {
    const std::pair<Value, std::int32_t> rows[] = {
        {Value(205.9), 205},
        {Value(-3.5), -3},
        {Value(std::int64_t{10000000000}), 2147483647},
        {Value(-1e12), -2147483647 - 1},
        {Value(std::nan("")), 0},
        {Value(std::string("7")), 900},
    };
    for (const auto& [value, want] : rows) EXPECT_EQ(item_order(value, 900), want);
}

TEST_F(PluginBridgeTest, ZonesTakeOtherPluginsItemsAndRunThemThroughTheirScripts) {
    install(test_plugin_manifest("a.owner", {Permission::Ui}));
    install(test_plugin_manifest("a.guest", {Permission::Ui}));
    install(test_plugin_manifest("a.quiet", {}));
    FakeScript owner = run_fake("a.owner");
    FakeScript guest = run_fake("a.guest");
    PluginTable& table = plugin_table(*app);

    ASSERT_TRUE(handle_host_request(*app, "a.owner", req::OpenZone{"tools", "Tools"}, 1.0));
    ASSERT_TRUE(handle_host_request(*app, "a.owner", req::OpenZone{"tools", "Tools again"}, 1.0));
    ASSERT_TRUE(handle_host_request(*app, "a.quiet", req::OpenZone{"quiet", "Quiet"}, 1.0));
    ASSERT_EQ(table.plugin_zones.size(), 1u) << "one record per zone; without ui none";
    EXPECT_EQ(table.plugin_zones[0].title, "Tools again");

    req::PutPlaceItem put{"zone/a.owner/tools", "count", "Count words", std::nullopt, std::nullopt, std::nullopt, ""};
    ASSERT_TRUE(handle_host_request(*app, "a.guest", put, 2.0));
    ASSERT_TRUE(handle_host_request(*app, "a.guest", put, 2.0));
    ASSERT_EQ(table.place_items.size(), 1u);
    EXPECT_TRUE(table.places_changed);
    EXPECT_EQ(table.place_items[0].icon.value_or(""), "plugin");

    struct Row {
        const char* place;
        const char* warning;
    };
    const Row rows[] = {
        {"zone/a.owner/other", "a.owner has no place called other; it opens “Tools again” (a.owner/tools)"},
        {"zone/a.quiet/x", "a.quiet opens no places for other plugins, so nothing will show in a.quiet/x"},
    };
    for (const Row& row : rows) {
        req::PutPlaceItem misplaced = put;
        misplaced.place = row.place;
        const Result<void> kept = handle_host_request(*app, "a.guest", misplaced, 2.0);
        ASSERT_FALSE(kept) << row.place;
        EXPECT_EQ(kept.error(), row.warning);
    }
    EXPECT_EQ(table.place_items.size(), 3u) << "the items are kept all the same";

    // The owner runs the entry: the guest's script is told, with the place and key.
    ASSERT_TRUE(handle_host_request(*app, "a.owner", req::RunZoneEntry{"tools", "a.guest", "count"}, 3.0));
    ASSERT_TRUE(handle_host_request(*app, "a.owner", req::RunZoneEntry{"tools", "a.guest", "missing"}, 3.0));
    std::vector<std::string> told;
    for (auto got = guest.inbox.try_recv(); got.has_value(); got = guest.inbox.try_recv())
        if (const auto* menu = std::get_if<script::msg::Menu>(&*got.value)) told.push_back(menu->place + " " + menu->key);
    EXPECT_EQ(told, (std::vector<std::string>{"zone/a.owner/tools count"}));

    // Closing the zone takes out what others put into it.
    ASSERT_TRUE(handle_host_request(*app, "a.owner", req::CloseZone{"tools"}, 4.0));
    EXPECT_TRUE(table.plugin_zones.empty());
    EXPECT_EQ(table.place_items.size(), 2u);
}

TEST_F(PluginBridgeTest, PlaceItemsShowInTheSidebarsMenusAndAPickReachesTheScript) {
    install(test_plugin_manifest("a.menu", {Permission::Ui}));
    FakeScript script = run_fake("a.menu");
    req::PutPlaceItem put{"heading/favourites", "pin", "Pin all", std::nullopt, std::nullopt, std::nullopt, ""};
    ASSERT_TRUE(handle_host_request(*app, "a.menu", put, 1.0));
    const std::vector<MenuEntry> rows =
        heading_menu_items(zone_entries(*app), plugin_presence(*app), "heading/favourites", std::nullopt);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(heading_menu_items(zone_entries(*app), plugin_presence(*app), "heading/Favourites", std::nullopt).empty());

    ASSERT_TRUE(run_place_item(*app, "a.menu", "heading/favourites", "pin", "Ideas"));
    bool told = false;
    for (auto got = script.inbox.try_recv(); got.has_value(); got = script.inbox.try_recv())
        if (const auto* menu = std::get_if<script::msg::Menu>(&*got.value))
            told = menu->key == "pin" && menu->value == PlainData("Ideas");
    EXPECT_TRUE(told);
    EXPECT_FALSE(run_place_item(*app, "a.stopped", "heading/favourites", "pin", ""));

    ASSERT_TRUE(handle_host_request(*app, "a.menu", req::Stopped{"done"}, 2.0));
    EXPECT_TRUE(zone_entries(*app).empty()) << "a stopped plugin's items go with it";
}

TEST_F(PluginBridgeTest, KeysGoToPluginsThatHearThemWithWhereTheyWentAndOnlyTheirNamesWhenAllowed) {
    install(test_plugin_manifest("a.which", {Permission::Keys, Permission::KeysWhich}));
    install(test_plugin_manifest("a.blind", {Permission::Keys}));
    FakeScript which = run_fake("a.which");
    FakeScript blind = run_fake("a.blind");
    for (const char* id : {"a.which", "a.blind"}) ASSERT_TRUE(handle_host_request(*app, id, req::Hear{"key.down"}, 1.0));
    open_document(*app, vault / "Welcome.md", true, OpenOptions{}, 0.0);
    settle();
    h.key(Key::G);
    run_frame();
    run_frame();
    const auto downs = [](FakeScript& script) {
        std::vector<script::ScriptEvent> out;
        for (auto got = script.inbox.try_recv(); got.has_value(); got = script.inbox.try_recv())
            if (const auto* e = std::get_if<script::msg::Event>(&*got.value))
                if (e->event.kind == static_cast<std::uint8_t>(PluginEventKind::KeyDown)) out.push_back(e->event);
        return out;
    };
    const std::vector<script::ScriptEvent> seen = downs(which);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].place, "editor");
    ASSERT_TRUE(seen[0].key);
    EXPECT_EQ(seen[0].key->key, "g");
    const std::vector<script::ScriptEvent> unnamed = downs(blind);
    ASSERT_EQ(unnamed.size(), 1u);
    EXPECT_FALSE(unnamed[0].key) << "without keys.which a plugin hears a key, not which";
}

TEST_F(PluginBridgeTest, APluginThatTookTheKeysKeepsTheTypingFromTheEditor) {
    install(test_plugin_manifest("a.taker", {Permission::Keys, Permission::KeysWhich, Permission::KeysTake}));
    FakeScript taker = run_fake("a.taker");
    open_document(*app, vault / "Welcome.md", true, OpenOptions{}, 0.0);
    settle();
    const std::string before = app->notes[*app->current_note].editor.doc.rope().to_string();
    ASSERT_TRUE(handle_host_request(*app, "a.taker", req::TakeKeys{true}, 1.0));
    h.type("x");
    run_frame();
    run_frame();
    EXPECT_EQ(app->notes[*app->current_note].editor.doc.rope().to_string(), before);
    ASSERT_TRUE(handle_host_request(*app, "a.taker", req::TakeKeys{false}, 1.0));
    h.type("x");
    run_frame();
    run_frame();
    EXPECT_NE(app->notes[*app->current_note].editor.doc.rope().to_string(), before);
}

TEST(KeyPlace, FollowsWhereTheKeyboardIsInOrder) {
    const std::string_view view = "a.b/panel";
    struct Row {
        KeyFacts facts;
        std::string_view place;
    };
    const Row rows[] = {
        {KeyFacts{}, "window"},
        {KeyFacts{.palette = true, .editor = true}, "palette"},
        {KeyFacts{.editor = true, .board = true}, "editor"},
        {KeyFacts{.board = true, .plugin_view = view}, "board"},
        {KeyFacts{.plugin_view = view, .tree = true}, "plugin"},
        {KeyFacts{.tree = true, .plugin_pressed_last = true}, "sidebar"},
        {KeyFacts{.plugin_pressed_last = true, .wants_text = true}, "plugin"},
        {KeyFacts{.wants_text = true}, "field"},
    };
    for (const Row& row : rows) EXPECT_EQ(key_place(row.facts), row.place);
}

TEST_F(PluginBridgeTest, PanelsAreRegisteredOnceWithTheirToggleAndGoWithTheScript) {
    install(test_plugin_manifest("a.panel", {Permission::Ui}));
    FakeScript script = run_fake("a.panel");
    const req::AddSurface add{"side", "Side", std::nullopt, false, script::PluginSurfaceKind::Panel};
    ASSERT_TRUE(handle_host_request(*app, "a.panel", add, 1.0));
    req::AddSurface again = add;
    again.title = "Side again";
    ASSERT_TRUE(handle_host_request(*app, "a.panel", again, 1.0));
    ASSERT_TRUE(handle_host_request(*app, "a.panel", req::AddSurface{"t", "Tab", std::nullopt, true, script::PluginSurfaceKind::Tab}, 1.0));
    const std::vector<PanelKind> kinds = panel_kinds(*app);
    EXPECT_EQ(std::count_if(kinds.begin(), kinds.end(), [](const PanelKind& k) { return k.id == "a.panel/side"; }), 1);
    const PanelKind* panel = find_panel(kinds, "a.panel/side");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->label, "Side again");
    EXPECT_EQ(std::count_if(app->registry.commands.begin(), app->registry.commands.end(),
                            [](const ExtraCommand& c) { return c.id == "panel.toggle.a.panel/side"; }),
              1);
    EXPECT_TRUE(has_command(app->registry, "view.open.plugin.a.panel.t"));
    ASSERT_TRUE(handle_host_request(*app, "a.panel", req::OpenTab{"t"}, 1.0));
    ASSERT_EQ(app->plugin_view_tabs.size(), 1u) << "the tab view opens in a tab";
    EXPECT_EQ(app->plugin_view_tabs[0].view->tab_title(), "Tab");

    CommandGui gui;
    run_command_by_id(*app, gui, "panel.toggle.a.panel/side", 1.0);
    EXPECT_EQ(app->shown_panel.value_or(""), "a.panel/side");
    app->shown_panel.reset();
    ASSERT_TRUE(handle_host_request(*app, "a.panel", req::ShowPanel{"side"}, 1.0));
    EXPECT_EQ(app->shown_panel.value_or(""), "a.panel/side");
    ASSERT_TRUE(handle_host_request(*app, "a.panel", req::ShowPanel{"nothing"}, 1.0));
    EXPECT_EQ(app->shown_panel.value_or(""), "a.panel/side");

    ASSERT_TRUE(handle_host_request(*app, "a.panel", req::Stopped{"done"}, 2.0));
    EXPECT_EQ(find_panel(panel_kinds(*app), "a.panel/side"), nullptr);
    EXPECT_FALSE(has_command(app->registry, "panel.toggle.a.panel/side"));
    EXPECT_FALSE(has_command(app->registry, "view.open.plugin.a.panel.t"));
    EXPECT_FALSE(app->shown_panel);
}

// A preview of a plugin's panel or tab waits for its script to add it, named by key or slash
// id; a surface of another kind or key leaves it waiting.
TEST_F(PluginBridgeTest, APendingSurfaceOpensWhenItsPluginAddsIt) {
    install(test_plugin_manifest("a.panel", {Permission::Ui}));
    install(test_plugin_manifest("a.blind", {}));
    FakeScript script = run_fake("a.panel");
    FakeScript blind = run_fake("a.blind");
    using Kind = script::PluginSurfaceKind;
    const auto add = [](std::string key, Kind kind) { return req::AddSurface{std::move(key), "Title", std::nullopt, false, kind}; };
    for (const char* wanted : {"side", "a.panel/side"}) {
        app->shown_panel.reset();
        plugin_table(*app).pending_surface_open = std::pair{Kind::Panel, std::string(wanted)};
        ASSERT_TRUE(handle_host_request(*app, "a.blind", add("side", Kind::Panel), 1.0));  // without ui: not added
        ASSERT_TRUE(handle_host_request(*app, "a.panel", add("other", Kind::Panel), 1.0));
        ASSERT_TRUE(handle_host_request(*app, "a.panel", add("side", Kind::Tab), 1.0));
        ASSERT_TRUE(handle_host_request(*app, "a.panel", add("side", Kind::Section), 1.0));
        EXPECT_FALSE(app->shown_panel) << wanted;
        ASSERT_TRUE(plugin_table(*app).pending_surface_open) << wanted;
        ASSERT_TRUE(handle_host_request(*app, "a.panel", add("side", Kind::Panel), 1.0));
        EXPECT_EQ(app->shown_panel.value_or(""), "a.panel/side") << wanted;
        EXPECT_FALSE(plugin_table(*app).pending_surface_open) << wanted;
    }
    EXPECT_TRUE(app->plugin_view_tabs.empty());
    plugin_table(*app).pending_surface_open = std::pair{Kind::Tab, std::string("board")};
    ASSERT_TRUE(handle_host_request(*app, "a.panel", add("board", Kind::Tab), 1.0));
    ASSERT_EQ(app->plugin_view_tabs.size(), 1u);
    EXPECT_EQ(app->plugin_view_tabs[0].view_id, "plugin.a.panel.board");
    EXPECT_FALSE(plugin_table(*app).pending_surface_open);
    // Added again later, it opens no second tab.
    ASSERT_TRUE(handle_host_request(*app, "a.panel", add("board", Kind::Tab), 1.0));
    EXPECT_EQ(app->plugin_view_tabs.size(), 1u);
}

// A preview of a plugin's own is handed to that plugin once, right after its plugin.ready.
TEST_F(PluginBridgeTest, APreviewIsHandedToItsPluginWhenItIsReady) {
    install(test_plugin_manifest("a.demo", {}));
    install(test_plugin_manifest("a.other", {}));
    FakeScript demo = run_fake("a.demo");
    FakeScript other = run_fake("a.other");
    plugin_table(*app).demo_handover = std::pair{std::string("a.demo"), std::string("tour")};
    const auto previews = [](FakeScript& script) {
        std::vector<std::string> names;
        for (auto got = script.inbox.try_recv(); got.has_value(); got = script.inbox.try_recv())
            if (const auto* p = std::get_if<script::msg::Preview>(&*got.value)) names.push_back(p->name);
        return names;
    };
    PluginEvent ready;
    ready.kind = PluginEventKind::Plugin;
    ready.own = PluginOwnEvent::Ready;
    PluginEvent loaded = ready;
    loaded.own = PluginOwnEvent::Loaded;
    queue_plugin_event(*app, "a.demo", loaded);
    queue_plugin_event(*app, "a.other", ready);
    pump_scripts(*app, 1.0);
    EXPECT_TRUE(previews(demo).empty()) << "not before its script is ready";
    EXPECT_TRUE(previews(other).empty());
    queue_plugin_event(*app, "a.demo", ready);
    pump_scripts(*app, 2.0);
    EXPECT_EQ(previews(demo), std::vector<std::string>{"tour"});
    EXPECT_FALSE(plugin_table(*app).demo_handover);
    queue_plugin_event(*app, "a.demo", ready);
    pump_scripts(*app, 3.0);
    EXPECT_TRUE(previews(demo).empty()) << "handed over once";
}

// Card kinds need ui and notes.read; a card of one on an open board is drawn by asking its
// plugin's script with the card as scripts see it, and the kinds go with the script.
TEST_F(PluginBridgeTest, BoardCardKindsAreKeptPerPluginAndTheirCardsAskedOfTheScript) {
    install(test_plugin_manifest("a.cards", {Permission::Ui, Permission::NotesRead}));
    install(test_plugin_manifest("a.blind", {Permission::Ui}));
    FakeScript script = run_fake("a.cards");
    const auto kind = [](std::string key, std::string title) {
        return req::AddBoardCardKind{std::move(key), std::move(title), std::nullopt, 240, 160, PlainData(ValueMap{})};
    };
    ASSERT_TRUE(handle_host_request(*app, "a.blind", kind("task", "Blind"), 1.0));
    ASSERT_TRUE(handle_host_request(*app, "a.cards", kind("task", "Task"), 1.0));
    ASSERT_TRUE(handle_host_request(*app, "a.cards", kind("note", "Note"), 1.0));
    ASSERT_TRUE(handle_host_request(*app, "a.cards", kind("task", "Task again"), 1.0));
    const auto titles = [&] {
        std::vector<std::string> out;
        for (const BoardCardKind& k : plugin_table(*app).board_card_kinds) out.push_back(k.plugin + " " + k.title);
        return out;
    };
    EXPECT_EQ(titles(), (std::vector<std::string>{"a.cards Task again", "a.cards Note"}));

    const std::filesystem::path board = vault / "B.canvas";
    {
        std::ofstream(board) << R"({"nodes":[{"id":"c1","type":"text","text":"T","x":0,"y":0,"width":240,"height":160,)"
                                R"("tavrik":{"card":"a.cards/task","data":{"n":1}}}],"edges":[]})";
    }
    open_document(*app, board, true, OpenOptions{}, 0.0);
    ASSERT_EQ(app->boards.size(), 1u);
    PluginViews& store = plugin_views(*app);
    request_plugin_view(store, PluginViewKey{"a.cards", "board/task/c1", board}, 5);
    request_plugin_view(store, PluginViewKey{"a.cards", "board/task/gone", board}, 6);
    pump_plugin_views(*app, 1.0);
    std::vector<script::msg::BoardCard> sent;
    for (auto got = script.inbox.try_recv(); got.has_value(); got = script.inbox.try_recv())
        if (auto* card = std::get_if<script::msg::BoardCard>(&*got.value)) sent.push_back(std::move(*card));
    ASSERT_EQ(sent.size(), 1u) << "a card not on the open board is not asked for";
    EXPECT_EQ(sent[0].kind, "task");
    EXPECT_EQ(sent[0].board, board);
    EXPECT_EQ(sent[0].ticket, (script::Ticket{1, 5}));
    const auto* fields = std::get_if<ValueMap>(&sent[0].data.data);
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(fields->at("id"), PlainData("c1"));
    EXPECT_EQ(fields->at("data"), PlainData(ValueMap{{"n", PlainData(1)}}));
    EXPECT_NE(store.views.find(PluginViewKey{"a.cards", "board/task/gone", board}), store.views.end());

    ASSERT_TRUE(handle_host_request(*app, "a.cards", req::RemoveBoardCardKind{"note"}, 2.0));
    ASSERT_TRUE(handle_host_request(*app, "a.cards", req::RemoveBoardCardKind{"never"}, 2.0));
    EXPECT_EQ(titles(), (std::vector<std::string>{"a.cards Task again"}));
    ASSERT_TRUE(handle_host_request(*app, "a.cards", req::Stopped{"done"}, 3.0));
    EXPECT_TRUE(titles().empty());
}

TEST_F(PluginBridgeTest, ViewsAskedForReachTheirScriptsOnceTypingPauses) {
    install(test_plugin_manifest("a.view", {Permission::Ui, Permission::NotesRead}));
    FakeScript script = run_fake("a.view");
    open_document(*app, vault / "Welcome.md", true, OpenOptions{}, 0.0);
    const std::filesystem::path note = app->notes[*app->current_note].path;
    const auto renders = [&] {
        std::vector<script::msg::Render> out;
        for (auto got = script.inbox.try_recv(); got.has_value(); got = script.inbox.try_recv())
            if (auto* render = std::get_if<script::msg::Render>(&*got.value)) out.push_back(std::move(*render));
        return out;
    };
    (void)renders();
    PluginViews& store = plugin_views(*app);

    app->notes[*app->current_note].last_edit = 10.0;
    request_plugin_view(store, PluginViewKey{"a.view", "side", note}, std::nullopt);
    pump_plugin_views(*app, 10.1);
    EXPECT_TRUE(renders().empty()) << "typed into 0.1 s ago: it waits";
    pump_plugin_views(*app, 10.3);
    std::vector<script::msg::Render> sent = renders();
    ASSERT_EQ(sent.size(), 1u) << "held back a frame, then sent once";
    EXPECT_EQ(sent[0].key, "side");
    ASSERT_TRUE(sent[0].context);
    EXPECT_EQ(sent[0].context->text, app->notes[*app->current_note].editor.doc.rope().to_string());

    // A plugin whose script doesn't run gets the words saying so, and its card stays empty.
    request_plugin_view(store, PluginViewKey{"a.off", "side", std::nullopt}, std::nullopt);
    request_plugin_view(store, PluginViewKey{"a.off", "card/info", note}, std::nullopt);
    pump_plugin_views(*app, 11.0);
    const auto shown = store.views.find(PluginViewKey{"a.off", "side", std::nullopt});
    ASSERT_NE(shown, store.views.end());
    const auto* words = std::get_if<view_part::Note>(&shown->second.part->data);
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words->text, kViewNotRunning);
    const auto card = store.views.find(PluginViewKey{"a.off", "card/info", note});
    ASSERT_NE(card, store.views.end());
    EXPECT_NE(std::get_if<view_part::Column>(&card->second.part->data), nullptr);
}

TEST_F(PluginBridgeTest, ScriptsRunOnlyTheCommandsTheirGrantCovers) {
    install(test_plugin_manifest("a.none", {}));
    install(test_plugin_manifest("a.cmds", {Permission::Commands}));
    install(test_plugin_manifest("a.writer", {Permission::Commands, Permission::NotesWrite}));
    struct Row {
        const char* plugin;
        const char* command;
        bool runs;
    };
    const Row rows[] = {
        {"a.none", "toggle_sidebar", false},  {"a.cmds", "toggle_sidebar", true},
        {"a.cmds", "new_note", false},        {"a.writer", "new_note", true},
        {"a.writer", "vault.sign_out", false}, {"a.cmds", "bold", false},
        {"a.gone", "toggle_sidebar", false},
    };
    for (const Row& row : rows) {
        app->pending_commands.clear();
        Result<void> ran = run_command_for_plugin(*app, row.plugin, row.command);
        EXPECT_EQ(static_cast<bool>(ran), row.runs) << row.plugin << " " << row.command;
        EXPECT_EQ(app->pending_commands.size(), row.runs ? 1u : 0u);
    }
}

TEST_F(PluginBridgeTest, AnInstalledPluginsScriptStartsWritesItsFileAndOpensItInATab) {
    const PluginManifest manifest = test_plugin_manifest("test.hello", {Permission::Ui});
    const std::filesystem::path folder = *app->config_home / "plugins" / "test.hello";
    testing_app::write_file(folder / "plugin.toml",
                            "id = \"test.hello\"\nname = \"Hello\"\nversion = \"1.0.0\"\nauthor = \"Tests\"\n"
                            "license = \"MIT\"\ndescription = \"Says hello.\"\nmain = \"main.rn\"\n"
                            "permissions = [\"ui\"]\n");
    testing_app::write_file(folder / "main.rn",
                            "use tavrik::files;\nuse tavrik::log;\n\npub fn load() {\n"
                            "    files::write(\"hello.md\", \"# Hello from a plugin\\n\");\n"
                            "    log::info(\"wrote hello\");\n    files::open(\"hello.md\");\n}\n");
    Grants grants;
    grant_plugin(grants, manifest);
    ASSERT_TRUE(save_grants(grants_toml_path(*app->config_home), grants));
    refresh_plugins(*app);
    start_plugin_scripts(*app);
    ASSERT_TRUE(plugin_table(*app).running_scripts.contains("test.hello"));

    const std::filesystem::path written = *app->config_home / "plugin-data" / "test.hello" / "files" / "hello.md";
    bool opened = false;
    for (int i = 0; i < 300 && !opened; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        run_frame();
        for (const OpenNote& note : app->notes) opened = opened || note.path == written;
    }
    EXPECT_TRUE(opened) << "the plugin's file did not open in a tab";
    EXPECT_EQ(testing_app::read_file(written), "# Hello from a plugin\n");
    EXPECT_NE(testing_app::read_file(*app->config_home / "plugin-data" / "test.hello" / "store.toml").find("1.0.0"),
              std::string::npos);

    // Turned off in Settings: the script stops and grants.toml keeps it off; on again, it runs.
    ASSERT_TRUE(set_plugin_turned_on(*app, "test.hello", false));
    EXPECT_FALSE(plugin_table(*app).running_scripts.contains("test.hello"));
    EXPECT_FALSE(plugin_enabled(load_grants(grants_toml_path(*app->config_home)), "test.hello"));
    ASSERT_TRUE(set_plugin_turned_on(*app, "test.hello", true));
    EXPECT_TRUE(plugin_table(*app).running_scripts.contains("test.hello"));
    stop_plugin_scripts(*app);
    EXPECT_TRUE(plugin_table(*app).running_scripts.empty());
}

TEST_F(PluginBridgeTest, APluginUninstalledWhileItRunsIsStoppedAsRemovedAndItsDataStaysGone) {
    const PluginManifest manifest = test_plugin_manifest("test.gone", {});
    const std::filesystem::path folder = *app->config_home / "plugins" / "test.gone";
    testing_app::write_file(folder / "plugin.toml",
                            "id = \"test.gone\"\nname = \"Gone\"\nversion = \"1.0.0\"\nauthor = \"Tests\"\n"
                            "license = \"MIT\"\nmain = \"main.rn\"\n");
    testing_app::write_file(folder / "main.rn", "pub fn ready() {}\n");
    Grants grants;
    grant_plugin(grants, manifest);
    ASSERT_TRUE(save_grants(grants_toml_path(*app->config_home), grants));
    refresh_plugins(*app);
    start_plugin_scripts(*app);
    ASSERT_TRUE(plugin_table(*app).running_scripts.contains("test.gone"));
    pump_scripts(*app, 10.0);  // the watch takes its first look
    const std::filesystem::path data = *app->config_home / "plugin-data" / "test.gone";
    ASSERT_TRUE(std::filesystem::exists(data));

    // What `tavrik plugin uninstall` does from another process.
    std::filesystem::remove_all(data);
    std::filesystem::remove_all(folder);
    pump_scripts(*app, 12.0);
    EXPECT_FALSE(plugin_table(*app).running_scripts.contains("test.gone"));
    EXPECT_FALSE(find_loaded_plugin(plugin_table(*app), "test.gone"));
    ASSERT_TRUE(app->status.text);
    EXPECT_EQ(*app->status.text, "Gone was removed");
    pump_scripts(*app, 14.0);
    run_frame();
    EXPECT_FALSE(std::filesystem::exists(data)) << "nothing wrote its data folder back";
}

TEST_F(PluginBridgeTest, SharesReachOnlyRunningPluginsThatHearTheSharerAndMayHear) {
    install(test_plugin_manifest("a.sharer", {Permission::PluginsShare}));
    PluginManifest hearer = test_plugin_manifest("b.hearer", {Permission::PluginsHear});
    hearer.heard = {"a.sharer"};
    install(hearer);
    PluginManifest deaf = test_plugin_manifest("c.deaf", {});
    deaf.heard = {"a.sharer"};
    install(deaf);
    install(test_plugin_manifest("d.other", {Permission::PluginsHear}));
    FakeScript sharer = run_fake("a.sharer");
    std::map<std::string, FakeScript> listeners;
    for (const char* id : {"b.hearer", "c.deaf", "d.other"}) listeners.emplace(id, run_fake(id));

    ASSERT_TRUE(handle_host_request(*app, "a.sharer", req::ShareValue{"tasks", PlainData(std::string("3"))}, 1.0));
    for (auto& [id, script] : listeners) {
        std::vector<script::msg::Heard> heard;
        for (auto got = script.inbox.try_recv(); got.has_value(); got = script.inbox.try_recv())
            if (auto* h = std::get_if<script::msg::Heard>(&*got.value)) heard.push_back(*h);
        if (id == "b.hearer") {
            ASSERT_EQ(heard.size(), 1u);
            EXPECT_EQ(heard[0].plugin, "a.sharer");
            EXPECT_EQ(heard[0].name, "tasks");
        } else {
            EXPECT_TRUE(heard.empty()) << id;
        }
    }
}

PlainData sound_details(std::initializer_list<std::pair<const char*, PlainData>> fields) {
    ValueMap map;
    for (const auto& [key, value] : fields) map.emplace(key, value);
    return PlainData(std::move(map));
}

TEST(SoundRequests, AreDescribedAndCheckedAsTheyAreDecoded) {
    struct Row {
        PlainData details;
        std::string description;  // empty: refused with `problem`
        std::string problem;
    };
    ValueList half_second(44'100, PlainData(0.5));
    const std::vector<Row> rows = {
        {sound_details({{"source", PlainData(std::string("bytes"))}, {"bytes", PlainData(std::string(3000, 'x'))}}),
         "a sound file (3 KB)", ""},
        {sound_details({{"source", PlainData(std::string("bytes"))}, {"bytes", PlainData(std::string(1, 'x'))}}),
         "a sound file (1 KB)", ""},
        {sound_details({{"source", PlainData(std::string("bytes"))}, {"bytes", PlainData(std::string(1024, 'x'))}}),
         "a sound file (1 KB)", ""},
        {sound_details({{"source", PlainData(std::string("samples"))}, {"samples", PlainData(half_second)},
                        {"rate", PlainData(std::int64_t{44'100})}, {"channels", PlainData(std::int64_t{2})}}),
         "0.50 s of its own samples", ""},
        {sound_details({{"source", PlainData(std::string("note"))}, {"frequency", PlainData(440.4)},
                        {"wave", PlainData(std::int64_t{3})}, {"duration_ms", PlainData(std::int64_t{200})}}),
         "a 440 Hz triangle note", ""},
        {sound_details({{"source", PlainData(std::string("stream"))}, {"rate", PlainData(std::int64_t{48'000})},
                        {"channels", PlainData(std::int64_t{1})}}),
         "a stream it feeds", ""},
        {sound_details({{"source", PlainData(std::string("named"))}, {"name", PlainData(std::string("ding"))}}),
         "“ding”", ""},
        {sound_details({{"source", PlainData(std::string("stream"))}, {"rate", PlainData(std::int64_t{48'000})},
                        {"channels", PlainData(std::int64_t{3})}}),
         "", "a sound has one or two channels"},
        {sound_details({{"source", PlainData(std::string("note"))}, {"wave", PlainData(std::int64_t{9})}}), "",
         "a note's wave is 0 to 4"},
        {sound_details({{"source", PlainData(std::string("tape"))}}), "", "there's no sound source “tape”"},
    };
    for (const Row& row : rows) {
        Result<SoundRequest> decoded = decode_sound_request(0, 1, 2.0f, false, row.details);
        if (row.description.empty()) {
            ASSERT_FALSE(decoded);
            EXPECT_EQ(decoded.error(), row.problem);
            continue;
        }
        ASSERT_TRUE(decoded) << decoded.error();
        const auto& play = std::get<sound_request::Play>(*decoded);
        EXPECT_EQ(describe_sound(play.kind), row.description);
        EXPECT_EQ(play.volume, 1.0f) << "a volume over 1 is kept to 1";
    }
    EXPECT_TRUE(std::holds_alternative<sound_request::StopAll>(*decode_sound_request(3, 0, 1, false, PlainData())));
    EXPECT_FALSE(decode_sound_request(4, 0, 1, false, PlainData()));
}

TEST_F(PluginBridgeTest, PluginSoundsFollowThePermissionTheSettingAndThePluginsFolder) {
    std::vector<std::string> lines;
    plugin_table(*app).log_observer = [&](std::string_view, int, std::string_view text) { lines.emplace_back(text); };
    const std::filesystem::path folder = homes.root / "plugins" / "a.sounds";
    PluginManifest sounds = test_plugin_manifest("a.sounds", {Permission::Sound});
    sounds.sounds = {{"outside", "../secret.wav"}, {"missing", "gone.wav"}, {"huge", "huge.wav"}};
    install(sounds);
    install(test_plugin_manifest("a.mute", {}));
    testing_app::write_file(homes.root / "plugins" / "secret.wav", "RIFF");
    std::filesystem::create_directories(folder);
    {
        std::ofstream huge(folder / "huge.wav", std::ios::binary);
        huge.seekp((16 << 20), std::ios::beg);
        huge.put('x');  // one byte over 16 MiB
    }
    auto named = [](const char* name) {
        return req::Sound{0, 1, 1.0f, false,
                              sound_details({{"source", PlainData(std::string("named"))}, {"name", PlainData(std::string(name))}})};
    };
    ASSERT_TRUE(handle_host_request(*app, "a.mute", named("outside"), 1.0));
    EXPECT_TRUE(lines.empty()) << "a plugin without the permission is dropped without a word";
    EXPECT_FALSE(app->sound);

    for (const char* name : {"outside", "missing", "huge", "nothing"})
        ASSERT_TRUE(handle_host_request(*app, "a.sounds", named(name), 1.0));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Couldn't play “outside”: ../secret.wav isn't in its folder",
                         "Couldn't play “missing”: there's no gone.wav",
                         "Couldn't play “huge”: huge.wav is over 16 MB",
                         "Couldn't play “nothing”: there's no sound called “nothing”",
                     }));
    lines.clear();
    ASSERT_TRUE(handle_host_request(*app, "a.sounds", req::Sound{2, 5, 1.0f, false, PlainData()}, 1.0));
    ASSERT_TRUE(handle_host_request(*app, "a.sounds", req::Sound{1, 5, 1.0f, false, PlainData(ValueList{})}, 1.0));
    EXPECT_EQ(lines, (std::vector<std::string>{"Couldn't feed it: sound 5 isn't a stream that's playing"}));
    EXPECT_FALSE(app->sound) << "stopping and feeding never make the sound state";

    lines.clear();
    app->settings.play_sounds = false;
    ASSERT_TRUE(handle_host_request(*app, "a.sounds",
                                    req::Sound{0, 2, 1.0f, false,
                                                   sound_details({{"source", PlainData(std::string("bytes"))},
                                                                  {"bytes", PlainData(std::string(3000, 'x'))}})},
                                    1.0));
    EXPECT_EQ(lines, (std::vector<std::string>{"Didn't play a sound file (3 KB): sounds from plugins are off in Settings"}));
    EXPECT_FALSE(app->sound);
}

TEST_F(PluginBridgeTest, AnEncryptedVaultHoldsNotesBackUnlessItLetsThePluginIn) {
    const std::filesystem::path file = homes.root / "sealed" / "Secret.tvault";
    std::filesystem::create_directories(file.parent_path());
    auto sealed = create_vault_file(file, "pw", KdfParams{64, 1, 1, kKdfArgon2id});
    ASSERT_TRUE(sealed);
    open_vault(*app, file, std::make_shared<SealedFs>(*sealed), 1.0);
    const PluginManifest manifest = test_plugin_manifest("a.reader", {Permission::NotesRead, Permission::Net});
    install(manifest);
    std::vector<std::string> lines;
    plugin_table(*app).log_observer = [&](std::string_view, int, std::string_view text) { lines.emplace_back(text); };

    std::optional<EffectiveGrant> grant = effective_grant(*app, manifest);
    ASSERT_TRUE(grant);
    EXPECT_TRUE(grant->withheld.contains(Permission::NotesRead));
    EXPECT_FALSE(grant->withheld.contains(Permission::Net));
    announce_held_back(*app, manifest);
    EXPECT_EQ(lines, (std::vector<std::string>{"This vault keeps notes.read from it"}));
    const PluginInbox& inbox = plugin_table(*app).events.inboxes.at("a.reader");
    ASSERT_FALSE(inbox.events.empty());
    EXPECT_EQ(inbox.events.back().list, (std::vector<std::string>{"notes.read"}));

    const VaultId id = sealed_vault_id(**sealed);
    set_vault_plugin(plugin_table(*app).vaults, hex_encode(std::span<const std::uint8_t>(id)), "a.reader", true);
    EXPECT_TRUE(effective_grant(*app, manifest)->withheld.empty()) << "vaults.toml lets it in";
}

TEST_F(PluginBridgeTest, OneWayRequestsNeedTheirPermissionAndTheRightKindOfAddress) {
    auto shell = std::make_shared<RecordingShell>();
    app->shell = shell;
    auto clipboard = std::make_shared<MemoryClipboard>();
    app->clipboard = clipboard;
    install(test_plugin_manifest("a.all", {Permission::Notify, Permission::ClipboardWrite, Permission::LinksOpen,
                                  Permission::Accounts, Permission::Net}));
    install(test_plugin_manifest("a.none", {}));
    struct Row {
        std::string plugin;
        script::HostRequest request;
        std::vector<RecordingShell::Call> calls;  // what the shell was asked, cumulative
        std::optional<std::string> clipboard;
        bool error = false;
    };
    const std::vector<Row> rows = {
        {"a.none", req::OpenLink{"https://example.org/x"}, {}, std::nullopt},
        {"a.gone", req::OpenLink{"https://example.org/x"}, {}, std::nullopt},
        {"a.all", req::OpenLink{"https://example.org/x"}, {{"url", "https://example.org/x"}}, std::nullopt},
        // Another scheme waits for the person's yes in the OpenOutside question.
        {"a.all", req::OpenLink{"ms-settings:privacy"}, {{"url", "https://example.org/x"}}, std::nullopt},
        {"a.all", req::OpenLink{"zoommtg:join"}, {{"url", "https://example.org/x"}}, std::nullopt, true},
        {"a.all", req::OpenLink{"no scheme here"}, {{"url", "https://example.org/x"}}, std::nullopt, true},
        {"a.all", req::OpenLink{"file:///etc/passwd"}, {{"url", "https://example.org/x"}}, std::nullopt, true},
        {"a.all", req::SignIn{"Mail", "javascript:alert(1)"}, {{"url", "https://example.org/x"}}, std::nullopt, true},
        {"a.all", req::SignIn{"Mail", "https://id.example/login"},
         {{"url", "https://example.org/x"}, {"url", "https://id.example/login"}}, std::nullopt},
        {"a.none", req::CopyText{"secret"}, {{"url", "https://example.org/x"}, {"url", "https://id.example/login"}},
         std::nullopt},
        {"a.all", req::CopyText{"héllo"}, {{"url", "https://example.org/x"}, {"url", "https://id.example/login"}},
         std::string("héllo")},
    };
    for (const Row& row : rows) {
        Result<void> handled = handle_host_request(*app, row.plugin, row.request, 1.0);
        EXPECT_EQ(!handled, row.error) << row.plugin << " kind " << row.request.index();
        EXPECT_EQ(shell->calls(), row.calls) << row.plugin << " kind " << row.request.index();
        EXPECT_EQ(clipboard->text(), row.clipboard);
    }
    const auto* asked = app->pending_dialog ? std::get_if<dialog_kind::OpenOutside>(&*app->pending_dialog) : nullptr;
    ASSERT_TRUE(asked) << "the other scheme asks the person";
    EXPECT_EQ(asked->text, "ms-settings:privacy");
    app->pending_dialog.reset();

    run_frame();
    const std::size_t before = app->notices.listed.size();
    ASSERT_TRUE(handle_host_request(*app, "a.none", req::PostNotice{"no", script::NoticeKind::Info}, 1.0));
    ASSERT_TRUE(handle_host_request(*app, "a.all", req::PostNotice{"yes", script::NoticeKind::Warning}, 1.0));
    ASSERT_TRUE(handle_host_request(*app, "a.all", req::TakeKeys{true}, 1.0));
    EXPECT_FALSE(plugin_table(*app).key_taker) << "taking keys needs keys.take, keys and keys.which";
    ASSERT_TRUE(handle_host_request(*app, "a.all", req::OfferTitles{}, 1.0));
    ASSERT_TRUE(handle_host_request(*app, "a.all", req::OfferTitles{}, 1.0));
    ASSERT_TRUE(handle_host_request(*app, "a.none", req::OfferTitles{}, 1.0));
    EXPECT_EQ(plugin_table(*app).title_plugins, (std::vector<std::string>{"a.all"}));
    run_frame();
    ASSERT_EQ(app->notices.listed.size(), before + 1) << "a plugin without notify posts nothing";
    EXPECT_EQ(app->notices.listed.back().notice.text, "yes");
    EXPECT_EQ(app->notices.listed.back().notice.heading, std::optional<std::string>("Plugin a.all"));
}

TEST(NewestPluginChange, CountsScriptFilesOrTheWholeFolder) {
    testing_app::TempHomes homes;
    const std::filesystem::path folder = homes.root / "p";
    EXPECT_EQ(newest_plugin_change(folder, false), std::nullopt);
    testing_app::write_file(folder / "plugin.toml", "x");
    testing_app::write_file(folder / ".hidden" / "old.rn", "x");
    EXPECT_EQ(newest_plugin_change(folder, false), std::nullopt) << "a hidden folder was read";
    EXPECT_NE(newest_plugin_change(folder, true), std::nullopt);
    testing_app::write_file(folder / "lib" / "main.rn", "x");
    const std::optional<std::int64_t> first = newest_plugin_change(folder, false);
    ASSERT_NE(first, std::nullopt);
    std::filesystem::last_write_time(folder / "lib" / "main.rn",
                                     std::filesystem::last_write_time(folder / "lib" / "main.rn") + std::chrono::seconds(5));
    EXPECT_GT(newest_plugin_change(folder, false).value_or(0), *first);
}

}  // namespace
}  // namespace tavrik
