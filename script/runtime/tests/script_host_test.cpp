// The host record's operations on tables of cases: handler keys, removal by prefix, event
// patterns, ids, limits of what may wait, the timer rhythm and the share rate (with a clock
// the test sets), manifest facts and the host slot.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "script/runtime/script_host.h"
#include "shared/private_temp_dir.h"

namespace tavrik::script {
namespace {

using namespace std::chrono_literals;

// Handlers stand in as numbers: what matters here is which one a table hands out.
Handler h(int n) { return Value::integer(n); }
std::vector<std::int64_t> numbers(const std::vector<Handler>& hs) {
    std::vector<std::int64_t> out;
    for (const Handler& x : hs) out.push_back(x.as_int());
    return out;
}
std::vector<std::string> keys(const HandlerTable& t) {
    std::vector<std::string> out;
    for (const auto& e : t) out.push_back(e.key);
    return out;
}

Instant at(double seconds) { return Instant{} + std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds)); }

TEST(HandlerTables, ReplaceKeepsOneEntryAtTheEnd) {
    HandlerTable t;
    set_handler(t, "a", h(1));
    set_handler(t, "b", h(2));
    set_handler(t, "a", h(3));
    set_handler(t, "ab", h(4));
    EXPECT_EQ(keys(t), (std::vector<std::string>{"b", "a", "ab"}));
    EXPECT_EQ(find_handler(t, "a")->as_int(), 3);
    remove_handler(t, "a");
    EXPECT_EQ(keys(t), (std::vector<std::string>{"b", "ab"}));
    EXPECT_FALSE(find_handler(t, "A"));

    ScriptHost host;
    set_click_handler(host, "p", h(1));
    set_click_handler(host, "p", h(2));
    ASSERT_EQ(host.click_handlers.size(), 1u);
    EXPECT_EQ(host.click_handlers.back().handler.as_int(), 2);
    set_title_handler(host, h(5));
    set_title_handler(host, h(6));
    EXPECT_EQ(title_handler_copy(host)->as_int(), 6);
}

TEST(HandlerTables, KeyedHandlersUseTheirKeyForms) {
    struct Case {
        KeyedHandler member;
        const char* key;
        HandlerTable ScriptHost::*table;
    } cases[] = {
        {KeyedHandler::DialogClick, "dialog/d", &ScriptHost::click_handlers},
        {KeyedHandler::DialogButton, "d", &ScriptHost::answer_handlers},
        {KeyedHandler::DialogChange, "dialog/d", &ScriptHost::change_handlers},
        {KeyedHandler::WizardDone, "wizard/d/done", &ScriptHost::answer_handlers},
        {KeyedHandler::WizardClick, "wizard/d", &ScriptHost::click_handlers},
        {KeyedHandler::WizardClose, "wizard/d/close", &ScriptHost::answer_handlers},
        {KeyedHandler::WizardChange, "wizard/d", &ScriptHost::change_handlers},
        {KeyedHandler::BoardCardClick, "board/d", &ScriptHost::click_handlers},
        {KeyedHandler::BoardCardChange, "board/d", &ScriptHost::change_handlers},
        {KeyedHandler::DialogBuilder, "dialog/d", &ScriptHost::render_handlers},
        {KeyedHandler::WizardBuilder, "wizard/d", &ScriptHost::render_handlers},
    };
    for (const Case& c : cases) {
        ScriptHost host;
        set_keyed_handler(host, c.member, "d", h(1));
        EXPECT_EQ(keys(host.*c.table), std::vector<std::string>{c.key}) << c.key;
    }
    ScriptHost host;
    set_menu_handler(host, "item", "panel/own/p", h(1));
    set_drop_handler(host, "s", h(2));
    set_settings_suggest_handler(host, h(3));
    EXPECT_EQ(keys(host.menu_handlers), (std::vector<std::string>{"panel/own/p/item", "drop/s/drop"}));
    EXPECT_EQ(keys(host.suggest_handlers), std::vector<std::string>{"@settings"});
}

TEST(HandlerTables, EventPatterns) {
    struct Case {
        const char* key;
        const char* name;
        bool matches;
    } cases[] = {
        {"note.saved", "note.saved", true},  {"note.*", "note.saved", true}, {"note.*", "note", false},
        {"note.*", "notebook.x", false},     {"note.*", "note.", true},     {".*", ".x", true},
        {".*", "x", false},                  {"*", "note", false},           {"note.saved", "note.Saved", false},
    };
    for (const Case& c : cases) EXPECT_EQ(event_key_matches(c.key, c.name), c.matches) << c.key << " " << c.name;

    ScriptHost host;
    EXPECT_TRUE(add_event_handler(host, "note.saved", h(1)));
    EXPECT_FALSE(add_event_handler(host, "note.saved", h(2)));
    EXPECT_TRUE(add_event_handler(host, "note.*", h(3)));
    add_event_handler(host, "app.ready", h(4));
    EXPECT_EQ(numbers(event_handlers_for(host, "note.saved")), (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(numbers(event_handlers_for(host, "note")), std::vector<std::int64_t>{});

    add_channel_handler(host, "c", h(5));
    add_channel_handler(host, "c", h(6));
    add_channel_handler(host, "d", h(7));
    EXPECT_EQ(numbers(channel_handlers_for(host, "c")), (std::vector<std::int64_t>{5, 6}));
    remove_channel_handlers(host, "c");
    EXPECT_TRUE(channel_handlers_for(host, "c").empty());
    add_heard_handler(host, "a.b", "n", h(8));
    add_heard_handler(host, "a.b", "m", h(9));
    add_heard_handler(host, "a.b", "n", h(10));
    EXPECT_EQ(numbers(heard_handlers_for(host, "a.b", "n")), (std::vector<std::int64_t>{8, 10}));
    remove_heard_handlers(host, "a.b", "n");
    EXPECT_EQ(numbers(heard_handlers_for(host, "a.b", "m")), std::vector<std::int64_t>{9});
}

TEST(HandlerTables, RemovingASurfaceTakesWhatBelongsToIt) {
    ScriptHost host;
    add_section(host, "s1");
    add_section(host, "s10");
    add_section(host, "s1");
    EXPECT_EQ(host.surfaces.size(), 2u);
    for (const char* place : {"section/s1", "header/own/s1", "heading/own/s1", "section/s10", "heading/own/s10"})
        set_menu_handler(host, "x", place, h(1));
    set_drop_handler(host, "s1", h(2));
    remove_view_handlers(host, SurfaceKind::Section, "s1");
    EXPECT_EQ(keys(host.menu_handlers), (std::vector<std::string>{"section/s10/x", "heading/own/s10/x"}));
    EXPECT_FALSE(has_surface(host, SurfaceKind::Section, "s1"));
    EXPECT_TRUE(has_surface(host, SurfaceKind::Section, "s10"));

    ScriptHost views;
    add_view(views, SurfaceKind::Panel, "p", h(1));
    add_view(views, SurfaceKind::Tab, "p", h(2));
    EXPECT_TRUE(has_surface(views, SurfaceKind::Panel, "p"));
    EXPECT_TRUE(has_surface(views, SurfaceKind::Tab, "p"));
    set_click_handler(views, "p", h(3));
    set_change_handler(views, "p", h(4));
    set_suggest_handler(views, "p", h(5));
    set_card_handler(views, "p", h(6));
    set_menu_handler(views, "item", "panel/own/p", h(7));
    set_menu_handler(views, "item", "panel/own/p2", h(8));
    remove_view_handlers(views, SurfaceKind::Panel, "p");
    EXPECT_TRUE(views.render_handlers.empty());
    EXPECT_TRUE(views.click_handlers.empty());
    EXPECT_TRUE(views.change_handlers.empty());
    EXPECT_TRUE(views.suggest_handlers.empty());
    EXPECT_EQ(keys(views.card_handlers), std::vector<std::string>{"p"});
    EXPECT_EQ(keys(views.menu_handlers), std::vector<std::string>{"panel/own/p2/item"});
    EXPECT_FALSE(has_surface(views, SurfaceKind::Panel, "p"));
    EXPECT_TRUE(has_surface(views, SurfaceKind::Tab, "p"));
}

TEST(HostWaits, DialogsRequestsAndIdsAreCountedApart) {
    ScriptHost host;
    for (std::uint64_t want = 1; want <= 3; ++want) EXPECT_EQ(*open_modal(host, wait::Confirm{h(0)}), want);
    auto fourth = open_modal(host, wait::Confirm{h(0)});
    ASSERT_FALSE(fourth.ok());
    EXPECT_EQ(fourth.error(), "it has 3 dialogs waiting on the user already");
    close_modal(host, 99);
    EXPECT_EQ(host.waiting_dialogs.size(), 3u);
    ASSERT_TRUE(take_dialog(host, 2));
    EXPECT_FALSE(take_dialog(host, 2));
    EXPECT_EQ(*open_modal(host, wait::Wizard{"w"}), 4u);

    for (std::uint64_t want = 1; want <= 16; ++want) EXPECT_EQ(*start_request(host, h(0)), want);
    auto seventeenth = start_request(host, h(0));
    ASSERT_FALSE(seventeenth.ok());
    EXPECT_EQ(seventeenth.error(), "it has 16 requests going already");
    ASSERT_TRUE(take_request(host, 5));
    EXPECT_EQ(*start_request(host, h(0)), 17u);

    host.signing_in = 17;
    take_request(host, 3);
    EXPECT_EQ(host.signing_in, 17u);
    take_request(host, 17);
    EXPECT_FALSE(host.signing_in);

    EXPECT_EQ(next_sound_id(host), 1u);
    EXPECT_EQ(add_timer(host, 1s, false, h(0), at(0)).id, 1u);
    EXPECT_EQ(next_sound_id(host), 2u);
}

TEST(HostWaits, TimerRhythm) {
    ScriptHost host;
    TimerAdded every = add_timer(host, 10s, true, h(1), at(0));
    EXPECT_EQ(next_timer_due(host), at(10));
    // On time: a fixed rhythm.
    ASSERT_TRUE(fire_timer(host, every.id, at(10)));
    EXPECT_EQ(next_timer_due(host), at(20));
    // Its handler held the loop 25 seconds: it runs once late, then 5 seconds later.
    EXPECT_EQ(due_timers(host, at(35)), std::vector<std::uint64_t>{every.id});
    ASSERT_TRUE(fire_timer(host, every.id, at(35)));
    EXPECT_EQ(next_timer_due(host), at(40));
    EXPECT_TRUE(due_timers(host, at(39)).empty());

    TimerAdded once = add_timer(host, 2s, false, h(2), at(36));
    EXPECT_EQ(next_timer_due(host), at(38));
    EXPECT_EQ(due_timers(host, at(40)), (std::vector<std::uint64_t>{every.id, once.id}));
    cancel_timer(host, once.id);
    EXPECT_FALSE(fire_timer(host, once.id, at(40)));  // cancelled earlier in the batch
    cancel_timer(host, 1234);
}

TEST(HostWaits, ThirtyTwoTimersAtMost) {
    ScriptHost host;
    for (int i = 0; i < 32; ++i) EXPECT_TRUE(add_timer(host, 1s, false, h(i), at(0)).added);
    TimerAdded refused = add_timer(host, 1s, false, h(99), at(0));
    EXPECT_FALSE(refused.added);
    EXPECT_EQ(refused.id, 0u);
    EXPECT_EQ(timers_refusal(), "it has 32 timers waiting already: cancel one first");
    ASSERT_TRUE(fire_timer(host, 1, at(1)));
    EXPECT_TRUE(add_timer(host, 1s, false, h(100), at(1)).added);
}

TEST(HostWaits, ChannelBacklogAndShareRate) {
    auto [tx, rx] = make_channel<ScriptMessage>();
    ScriptHost host;
    host.inbox = tx;
    for (int i = 0; i < 1024; ++i) ASSERT_TRUE(emit_on_channel(host, "ticks", PlainData(i)).ok());
    auto refused = emit_on_channel(host, "ticks", PlainData(0));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "its channel “ticks” has 1024 events waiting already");
    host.channel_backlog -= 1;  // the loop took one
    EXPECT_TRUE(emit_on_channel(host, "ticks", PlainData(0)).ok());
    int queued = 0;
    while (rx.try_recv().has_value()) ++queued;
    EXPECT_EQ(queued, 1025);

    for (int i = 0; i < 20; ++i) EXPECT_TRUE(note_share_emit(host, at(0.01 * i))) << i;
    EXPECT_FALSE(note_share_emit(host, at(0.5)));
    EXPECT_FALSE(note_share_emit(host, at(0.999)));
    EXPECT_TRUE(note_share_emit(host, at(1.0)));
    EXPECT_FALSE(note_share_emit(host, at(1.005)));
}

TEST(HostWaits, FiveNoticesInTenSecondsThenRoomAgain) {
    ScriptHost host;
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(note_notice_posted(host, at(1.0 * i))) << i;
    EXPECT_FALSE(note_notice_posted(host, at(5.0)));
    EXPECT_FALSE(note_notice_posted(host, at(9.999)));
    EXPECT_TRUE(note_notice_posted(host, at(10.0)));   // the first has left the window
    EXPECT_FALSE(note_notice_posted(host, at(10.5)));
    EXPECT_TRUE(note_notice_posted(host, at(11.0)));   // so has the second
}

TEST(HostWaits, AnAnswerOrATimeOut) {
    auto [tx, rx] = make_channel<SerialAnswer>();
    ScriptHost host;
    host.answers = std::move(rx);
    tx.send({7, answer::Done{}});
    Received<SerialAnswer> got = wait_for_answer(host, 1s);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got.value->first, 7u);
    EXPECT_EQ(wait_for_answer(host, 10ms).status, RecvStatus::Empty);
    // An unrepresentable time-out waits without a deadline instead of overflowing.
    std::thread late([tx = tx] {
        std::this_thread::sleep_for(20ms);
        tx.send({8, answer::Done{}});
    });
    EXPECT_EQ(wait_for_answer(host, std::chrono::nanoseconds::max()).value->first, 8u);
    late.join();
}

TEST(HostFacts, ManifestFactsAndPermissions) {
    ScriptHost host;
    host.plugin_id = "demo.words";
    host.block_languages = {"mermaid"};
    host.preview_names = {"pv"};
    host.icon_names = {"star"};
    host.sound_names = {"ding"};
    host.heard_plugins = {"a.b"};
    host.account_specs.push_back(AccountSpec{.id = "github", .name = "GitHub"});
    EXPECT_TRUE(draws_block_language(host, "mermaid"));
    EXPECT_FALSE(draws_block_language(host, "Mermaid"));
    EXPECT_TRUE(declares_preview(host, "pv"));
    EXPECT_TRUE(declares_icon(host, "star"));
    EXPECT_FALSE(declares_sound(host, "dong"));
    EXPECT_TRUE(hears_plugin(host, "a.b"));
    EXPECT_TRUE(declares_account(host, "github"));
    EXPECT_EQ(account_spec(host, "github")->name, "GitHub");
    EXPECT_EQ(plugin_command_id(host, "count"), "plugin.demo.words.count");

    host.grant.permissions.insert(Permission::NotesRead);
    host.grant.withheld.insert(Permission::NotesRead);
    EXPECT_FALSE(may_read_notes(host));
    EXPECT_FALSE(may_hear_notes(host));
    host.grant.permissions.insert(Permission::Editor);
    EXPECT_TRUE(may_hear_notes(host));
    EXPECT_TRUE(may_use_editor(host));
    replace_grant(host, EffectiveGrant{});
    EXPECT_FALSE(may_use_editor(host));

    host.services.check_permission = [](const EffectiveGrant&, Permission) -> Result<void> { return make_error("no links"); };
    EXPECT_EQ(may_open_links(host).error(), "no links");
}

TEST(HostFacts, SocketsAndTimings) {
    ScriptHost host;
    auto link = std::make_shared<SocketLink>();
    add_socket(host, SocketHandle{link, "echo", 4}, h(1));
    EXPECT_EQ(socket_name(host, 4), "echo");
    EXPECT_EQ(socket_handler(host, 4)->as_int(), 1);
    ASSERT_TRUE(send_on_socket(host, 4, "hi").ok());
    close_socket(host, 4);
    EXPECT_TRUE(link->closed->load());
    ASSERT_TRUE(send_on_socket(host, 4, "!").ok());  // still held until the loop forgets it
    EXPECT_EQ(link->outgoing, "hi!");
    forget_socket(host, 4);
    EXPECT_EQ(send_on_socket(host, 4, "x").error(), "that connection is closed");
    EXPECT_EQ(socket_name(host, 4), "");
    close_socket(host, 4);

    host.timings = std::make_shared<SharedStatus>();
    for (int i = 0; i < 70; ++i) record_timing(host, "t" + std::to_string(i), 1);
    record_timing(host, "t0", 5);
    record_timing(host, "t69", 5);
    const auto& entries = host.timings->status.entries.rows;
    ASSERT_EQ(entries.size(), 64u);
    EXPECT_EQ(entries[0].count, 2u);
    EXPECT_EQ(entries[0].total_ms, 6);
    EXPECT_EQ(entries[0].longest_ms, 5);
    host.timings->poisoned = true;  // figures a fault left half-written take nothing more
    record_timing(host, "t0", 9);
    EXPECT_EQ(entries[0].count, 2u);
}

TEST(HostFiles, PickedFilesAndOpeningNotes) {
    ScriptHost host;
    EXPECT_EQ(add_picked_file(host, "/x/a.md", PickedKind::File), 0u);
    EXPECT_EQ(add_picked_file(host, "/x/a.md", PickedKind::File), 1u);
    EXPECT_FALSE(picked_files(host, -1));
    EXPECT_FALSE(picked_files(host, 2));
    EXPECT_EQ(picked_files(host, 1)->path, "/x/a.md");

    // Without `ui` the path is never looked at.
    host.services.check_permission = [](const EffectiveGrant&, Permission p) -> Result<void> {
        if (p == Permission::Ui) return make_error("a.b wasn't given permission to: show things");
        return {};
    };
    EXPECT_EQ(open_plugin_file(host, "notes/a.md").error(), "a.b wasn't given permission to: show things");
    host.services.check_permission = [](const EffectiveGrant&, Permission) -> Result<void> { return {}; };
    // A host whose files folder isn't known touches nothing, least of all a path of the
    // working folder.
    EXPECT_EQ(open_plugin_file(host, "notes/a.md").error(), "its files folder isn't known yet");
    EXPECT_EQ(write_plugin_file(host, "a.txt", "hello", false).error(), "its files folder isn't known yet");

    auto dir = private_temp_dir("openable");
    ASSERT_TRUE(dir.ok());
    for (const char* name : {"a.md", "b.MARKDOWN", "c.Txt", "d.sh", ".md", "e"}) {
        std::ofstream(*dir / name) << "x";
    }
    std::filesystem::create_directory(*dir / "f.md");
    struct Case {
        const char* name;
        const char* error;
    } cases[] = {
        {"a.md", nullptr},
        {"b.MARKDOWN", nullptr},
        {"c.Txt", nullptr},
        {"d.sh", "“d.sh” isn't a note's kind of file (.md, .markdown or .txt), so a tab can't show it"},
        {".md", "“.md” isn't a note's kind of file (.md, .markdown or .txt), so a tab can't show it"},
        {"e", "“e” isn't a note's kind of file (.md, .markdown or .txt), so a tab can't show it"},
        {"f.md", "“f.md” is a folder"},
        {"g.md", "there's no “g.md” in its files"},
    };
    FilesFolder folder;
    folder.root = *dir;
    for (const Case& c : cases) {
        auto r = files_open_path(folder, c.name);
        if (c.error) EXPECT_EQ(r.ok() ? "" : r.error(), c.error);
        else EXPECT_TRUE(r.ok()) << c.name;
    }
    std::filesystem::remove_all(*dir);
}

TEST(HostSlot, BorrowsOneOperationAtATime) {
    std::thread([] {
        try {
            with_host([](ScriptHost&) { return 0; });
            ADD_FAILURE() << "no fault without a host";
        } catch (const ScriptFault& f) {
            EXPECT_STREQ(f.what(), kNoHostText);
        }
        ScriptHost first;
        ASSERT_TRUE(open_modal(first, wait::Wizard{"w"}).ok());
        install_host(std::move(first));
        EXPECT_EQ(with_host([](ScriptHost& host) { return host.next_dialog_id; }), 1u);
        // A nested borrow is a fault; the host stays usable after it.
        EXPECT_THROW(with_host([](ScriptHost&) { return with_host([](ScriptHost&) { return 0; }); }), ScriptFault);
        EXPECT_EQ(with_host([](ScriptHost& host) { return *open_modal(host, wait::Wizard{"w"}); }), 2u);
        // A second host replaces the first; its counters start again.
        install_host(ScriptHost{});
        EXPECT_EQ(with_host([](ScriptHost& host) { return *open_modal(host, wait::Wizard{"w"}); }), 1u);
        uninstall_host();
        EXPECT_FALSE(host_installed());
    }).join();
}

}  // namespace
}  // namespace tavrik::script
