// What a plugin's script asks of the vault and the editor, answered on the running App, and
// the one-way requests it sends.

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>

#include "app/desktop/clipboard.h"
#include "app/desktop/shell.h"
#include "app/frame/plugin_bridge/tests/plugin_bridge_fixture.h"
#include "app/frame/regions/window_regions.h"
#include "app/plugins/plugin_lifecycle.h"
#include "app/tests/log_capture.h"
#include "app/notes/documents/note_names.h"
#include "app/notes/documents/note_tabs.h"
#include "app/plugins/script_start.h"
#include "app/vaults/opening/open_vault.h"
#include "fs/sealed_fs.h"
#include "fs/sealed_vault.h"
#include "fs/vault_file.h"
#include "shared/hex.h"

namespace tavrik {
namespace {

namespace req = script::req;
namespace ask = script::ask;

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

    // A note that is a link out of the vault is neither missing nor there already: every ask
    // gives the same reason, and nothing outside is touched.
    testing_app::write_file(homes.root / "outside.md", "kept\n");
    std::filesystem::create_symlink(homes.root / "outside.md", vault / "Out.md");
    const std::string out = "“Out” leads out of the vault";

    struct Row {
        script::AppAsk question;
        std::string failure;  // empty: done
    };
    const std::vector<Row> rows = {
        {ask::WriteNote{"Missing", "x"}, "there's no note “Missing”; notes::create makes one"},
        {ask::WriteNote{"Out", "x"}, out},
        {ask::CreateNote{"Out", "x"}, out},
        {ask::ShowNote{"Out"}, out},
        {ask::DeleteNote{"Out"}, out},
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
    EXPECT_EQ(testing_app::read_file(homes.root / "outside.md"), "kept\n");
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
    capture_log_for_tests(true);
    // A name is no path: a folder separator is refused, never dropped to give "ab.md".
    for (const Row& row : std::vector<Row>{{"Taken", "“Taken.md” already exists"},
                                           {"B#1", "Names can't contain “#”: links to the note would break"},
                                           {"a/b", "Names can't contain “/”: a rename keeps the note in its folder"},
                                           {"a\\b", "Names can't contain “\\”: a rename keeps the note in its folder"}}) {
        app->status.text.reset();
        EXPECT_TRUE(std::holds_alternative<script::answer::Done>(
            ask_once("a.writer", writer, ask::RenameNote{"Work/A", row.name})));
        ASSERT_TRUE(app->status.text) << row.name;
        EXPECT_EQ(*app->status.text, row.status);
        EXPECT_TRUE(std::filesystem::exists(vault / "Work" / "A.md")) << row.name;
        const std::string logged = take_captured_log();
        EXPECT_NE(logged.find("Didn't rename Work/A to " + row.name + ": " + row.status), std::string::npos) << logged;
        EXPECT_EQ(logged.find("Renamed "), std::string::npos) << logged;
    }
    EXPECT_FALSE(std::filesystem::exists(vault / "Work" / "ab.md"));
    EXPECT_FALSE(std::filesystem::exists(vault / "a"));
    EXPECT_TRUE(std::holds_alternative<script::answer::Done>(ask_once("a.writer", writer, ask::RenameNote{"Work/A", "B"})));
    EXPECT_NE(take_captured_log().find("Renamed Work/A to B"), std::string::npos);
    capture_log_for_tests(false);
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
    // The selection's text: every selection that holds some, in the note's order, joined by its
    // line ending; start and end are the primary one's.
    Document& doc = app->notes[*app->current_note].editor.doc;
    doc.set_selections({Selection{CharIdx(12), CharIdx(17)}, Selection{CharIdx(3), CharIdx(3)}, Selection{CharIdx(6), CharIdx(10)}}, 0);
    const script::AskAnswer several = ask_once("a.editor", editor, ask::EditorSelection{});
    const auto* all = std::get_if<script::answer::Data>(&several);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->value, PlainData(ValueMap{{"start", Value(std::int64_t{12})}, {"end", Value(std::int64_t{17})},
                                             {"text", Value(std::string("# Yo\nHello"))}}));

    // Only to read: the typing asks are refused, the selection may still be set; only typing logs.
    std::vector<std::string> lines;
    plugin_table(*app).log_observer = [&](std::string_view, int level, std::string_view line) {
        lines.push_back(std::to_string(level) + " " + std::string(line));
    };
    app->notes[*app->current_note].read_only = true;
    for (const script::AppAsk& typing : {script::AppAsk{ask::EditorInsert{"no"}}, script::AppAsk{ask::EditorReplace{"no", 0, 2}},
                                         script::AppAsk{ask::EditorSnippet{"no$0"}}})
        EXPECT_EQ(failure_of(ask_once("a.editor", editor, typing)), "the note in front is only to read");
    EXPECT_EQ(text(), "see [[# Yo\n\nHello #start\n!");
    EXPECT_TRUE(std::holds_alternative<script::answer::Done>(ask_once("a.editor", editor, ask::SetSelection{1, 3})));
    EXPECT_EQ(doc.selections().size(), 1u);
    EXPECT_EQ(doc.primary_selection().start(), CharIdx(1));
    EXPECT_EQ(doc.primary_selection().end(), CharIdx(3));
    EXPECT_TRUE(lines.empty()) << lines.front();
    app->notes[*app->current_note].read_only = false;
    for (const script::AppAsk& typing : {script::AppAsk{ask::EditorInsert{"a"}}, script::AppAsk{ask::EditorReplace{"b", 0, 1}},
                                         script::AppAsk{ask::EditorSnippet{"c$0"}}})
        EXPECT_TRUE(std::holds_alternative<script::answer::Done>(ask_once("a.editor", editor, typing)));
    EXPECT_EQ(lines, (std::vector<std::string>(3, "3 Typed into the note in front")));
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

}  // namespace
}  // namespace tavrik

namespace tavrik {
namespace {

TEST_F(PluginBridgeTest, ANoteAScriptCreatesIsListedAtOnceAndHeardAsCreated) {
    install(test_plugin_manifest("a.writer", {Permission::NotesRead, Permission::NotesWrite}));
    FakeScript writer = run_fake("a.writer");
    ASSERT_TRUE(handle_host_request(*app, "a.writer", req::Hear{"note.*"}, 1.0));
    const auto listed = [&](const std::string& folder) {
        const script::AskAnswer answer = ask_once("a.writer", writer, ask::ListNotes{folder});
        std::vector<std::string> out;
        if (const auto* data = std::get_if<script::answer::Data>(&answer))
            if (const ValueList* items = data->value.as_list())
                for (const Value& item : *items)
                    if (const std::string* text = item.as_text()) out.push_back(*text);
        return out;
    };
    struct Row {
        std::string create, folder, listed;
    };
    // Into a folder that has notes, into folders the create makes, and at the top.
    for (const Row& row : std::vector<Row>{{"Projects/New", "Projects", "Projects/New.md"},
                                           {"Fresh/Deep/Note", "Fresh", "Fresh/Deep/Note.md"},
                                           {"Top", "", "Top.md"}}) {
        ASSERT_TRUE(std::holds_alternative<script::answer::Done>(
            ask_once("a.writer", writer, ask::CreateNote{row.create, "# x\n"})));
        const std::vector<std::string> notes = listed(row.folder);
        EXPECT_NE(std::find(notes.begin(), notes.end(), row.listed), notes.end()) << row.create;
    }
    EXPECT_EQ(listed("Fresh"), (std::vector<std::string>{"Fresh/Deep/Note.md"}));
    settle();
    EXPECT_EQ(listed("Fresh"), (std::vector<std::string>{"Fresh/Deep/Note.md"})) << "the scan after it agrees";
    run_frame();
    std::vector<std::string> created;
    for (const script::ScriptMessage& message : writer.take_messages())
        if (const auto* e = std::get_if<script::msg::Event>(&message))
            if (e->event.kind == static_cast<std::uint8_t>(PluginEventKind::NoteCreated))
                created.push_back(e->event.path.lexically_relative(vault).generic_string());
    EXPECT_EQ(created, (std::vector<std::string>{"Projects/New.md", "Fresh/Deep/Note.md", "Top.md"}));
}

// A clipboard that notes the thread each read runs on.
class ThreadNotingClipboard final : public Clipboard {
public:
    std::shared_ptr<MemoryClipboard> held = std::make_shared<MemoryClipboard>();
    std::mutex lock;
    std::vector<std::thread::id> read_on;
    void set_text(std::string text) override { held->set_text(std::move(text)); }
    std::optional<std::string> text() override { return held->text(); }
    Result<std::optional<std::string>> read() override {
        {
            std::lock_guard hold(lock);
            read_on.push_back(std::this_thread::get_id());
        }
        return held->read();
    }
};

TEST_F(PluginBridgeTest, APasteIsReadOffTheUiThreadAndGivesTheTextNothingOrWhyItCantBeRead) {
    install(test_plugin_manifest("a.paster", {Permission::ClipboardRead}));
    FakeScript paster = run_fake("a.paster");
    std::vector<std::string> logged;
    plugin_table(*app).log_observer = [&](std::string_view, int, std::string_view text) { logged.emplace_back(text); };
    auto clipboard = std::make_shared<ThreadNotingClipboard>();
    struct Row {
        const char* name;
        std::optional<std::string> held;  // none: it never held text
        std::optional<std::string> failure;
        bool no_clipboard = false;
        std::optional<std::string> text;  // what the script gets; none: nothing
        std::string refused;
    };
    const Row rows[] = {
        {"never held text", std::nullopt, std::nullopt, false, std::nullopt, ""},
        {"an empty text is no text", "", std::nullopt, false, std::nullopt, ""},
        {"text", "héllo\nthere", std::nullopt, false, "héllo\nthere", ""},
        {"another program holds it badly", "x", "another program holds it", false, std::nullopt,
         "the clipboard can't be read: another program holds it"},
        {"no clipboard at all", std::nullopt, std::nullopt, true, std::nullopt,
         "the clipboard can't be read: there's no clipboard"},
    };
    std::uint64_t serial = 100;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        clipboard->held = std::make_shared<MemoryClipboard>();
        if (row.held) clipboard->held->set_text(*row.held);
        if (row.failure) clipboard->held->fail_reads(*row.failure);
        app->clipboard = row.no_clipboard ? nullptr : clipboard;
        logged.clear();
        ++serial;
        ASSERT_TRUE(handle_host_request(*app, "a.paster", script::req::Ask{ask::Paste{}, serial}, 1.0));
        // Answered by a later frame, once its worker has read the clipboard.
        std::optional<script::SerialAnswer> got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!got && std::chrono::steady_clock::now() < deadline) {
            run_frame();
            if (auto answer = paster.answers.recv_for(std::chrono::milliseconds(20)); answer.has_value()) got = *answer.value;
        }
        ASSERT_TRUE(got) << "no answer came";
        EXPECT_EQ(got->first, serial);
        EXPECT_EQ(failure_of(got->second), row.refused);
        if (row.text) {
            const auto* data = std::get_if<script::answer::Data>(&got->second);
            ASSERT_NE(data, nullptr);
            EXPECT_EQ(data->value, PlainData(*row.text));
        } else if (row.refused.empty()) {
            EXPECT_TRUE(std::holds_alternative<script::answer::Done>(got->second));
        }
        // The activity line is written for a read, none for a failure.
        EXPECT_EQ(std::count(logged.begin(), logged.end(), "Read the clipboard"), row.refused.empty() ? 1 : 0);
    }
    std::lock_guard hold(clipboard->lock);
    ASSERT_EQ(clipboard->read_on.size(), 4u);
    for (std::thread::id on : clipboard->read_on) EXPECT_NE(on, std::this_thread::get_id()) << "read on the UI thread";
}

}  // namespace
}  // namespace tavrik

namespace tavrik {
namespace {

// A plugin that waits for approval (installed from the command line, or updated to ask for
// more) is named in a notice at start, whose Review puts its approval prompt up.
TEST_F(PluginBridgeTest, APluginWaitingForApprovalIsNamedInANoticeWithReview) {
    PluginTable& table = plugin_table(*app);
    install(test_plugin_manifest("a.granted", {Permission::NotesRead}));
    PluginManifest fresh = test_plugin_manifest("a.fresh", {Permission::NotesRead});
    install(fresh);
    table.grants.plugins.erase("a.fresh");
    PluginManifest more = test_plugin_manifest("a.more", {Permission::NotesRead});
    install(more);
    more.permissions.insert(Permission::NotesWrite);
    more.version = *parse_version("2.0.0");
    std::get<PluginManifest>(table.installed_plugins.back().loaded) = more;
    const std::size_t before = app->notices.listed.size();
    tell_waiting_plugins(*app);
    run_frame();
    struct Row {
        std::string text, command;
    };
    std::vector<Row> seen;
    for (std::size_t i = before; i < app->notices.listed.size(); ++i) {
        const Notice& notice = app->notices.listed[i].notice;
        ASSERT_EQ(notice.actions.size(), 1u) << notice.text;
        EXPECT_EQ(notice.actions[0].label, "Review");
        EXPECT_FALSE(notice.on_screen) << "it stays until closed: the plugin waits";
        const auto* run = std::get_if<notice_action::RunCommand>(&notice.actions[0].what);
        ASSERT_NE(run, nullptr);
        seen.push_back({notice.text, run->command_id});
    }
    ASSERT_EQ(seen.size(), 2u) << "the granted plugin waits for nothing";
    EXPECT_EQ(seen[0].text, "Plugin a.fresh is installed and waits for you to allow it");
    EXPECT_EQ(seen[1].text, "Plugin a.more 2.0.0 asks for more than you allowed: it waits for you to allow it");
    app->pending_dialog.reset();
    run_window_command(*app, seen[0].command, 1.0);
    ASSERT_TRUE(app->pending_dialog);
    const auto* prompt = std::get_if<dialog_kind::PluginAsks>(&*app->pending_dialog);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->plugin, "a.fresh");
}

}  // namespace
}  // namespace tavrik
