// Plugins' dialogs, vault cards, badges, macros, link titles and pickers in a headless App, the
// script stood in for by its channels.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "app/frame/plugin_bridge/file_pickers.h"
#include "app/frame/plugin_bridge/plugin_dialog_queue.h"
#include "app/frame/plugin_bridge/tests/plugin_bridge_fixture.h"
#include "app/notes/documents/link_titles.h"
#include "app/plugins/plugin_queries.h"
#include "app/process/file_dialogs.h"
#include "shared/semver.h"
#include "ui/shell/chrome/side_panel.h"

namespace tavrik {
namespace {

namespace req = script::req;
namespace ask = script::ask;

// Waits up to 5 s for the one answer a worker sends.
std::optional<script::SerialAnswer> answer_in_time(StoodInScript& script) {
    for (int i = 0; i < 500; ++i) {
        if (auto got = script.answers.try_recv(); got.has_value()) return std::move(*got.value);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

struct DialogBridgeTest : PluginBridgeTest {
    StoodInScript run(const std::string& id) { return run_fake(id); }
};

req::OpenDialog dialog_numbered(std::uint64_t number, std::optional<std::string> value = std::nullopt) {
    ValueMap spec;
    spec["title"] = PlainData(std::string("Keep?"));
    ValueList buttons{PlainData(std::string("Keep")), PlainData(std::string("Drop"))};
    spec["buttons"] = PlainData(std::move(buttons));
    if (value) spec["value"] = PlainData(*value);
    return req::OpenDialog{PlainData(std::move(spec)), number};
}

std::vector<std::uint64_t> numbers_of(const App& app, std::string_view plugin) {
    std::vector<std::uint64_t> out;
    for (const PluginDialog& d : app.plugin_dialogs)
        if (d.plugin == plugin) out.push_back(d.number);
    return out;
}

TEST_F(DialogBridgeTest, DialogsWaitThreeAPluginAndCloseByTheirOwnNumber) {
    install(test_plugin_manifest("a.one", {Permission::Ui}));
    install(test_plugin_manifest("b.two", {Permission::Ui}));
    install(test_plugin_manifest("c.three", {Permission::ClipboardWrite}));
    for (std::uint64_t n : {7, 8, 9}) EXPECT_TRUE(handle_host_request(*app, "a.one", dialog_numbered(n), 2.0));
    Result<void> fourth = handle_host_request(*app, "a.one", dialog_numbered(10), 2.0);
    ASSERT_FALSE(fourth);
    EXPECT_EQ(fourth.error(), "It already has 3 dialogs waiting");
    EXPECT_TRUE(handle_host_request(*app, "b.two", dialog_numbered(7), 2.0)) << "each plugin is counted apart";
    EXPECT_FALSE(handle_host_request(*app, "c.three", dialog_numbered(1), 2.0)) << "no dialog without ui";

    // Closing 7 takes out a.one's 7 only; then a.one may open another.
    EXPECT_TRUE(handle_host_request(*app, "a.one", req::CloseDialog{7}, 2.0));
    EXPECT_EQ(numbers_of(*app, "a.one"), (std::vector<std::uint64_t>{8, 9}));
    EXPECT_EQ(numbers_of(*app, "b.two"), (std::vector<std::uint64_t>{7}));
    EXPECT_TRUE(handle_host_request(*app, "a.one", req::CloseDialog{42}, 2.0)) << "an unknown number changes nothing";
    EXPECT_TRUE(handle_host_request(*app, "a.one", dialog_numbered(11), 2.0));
    EXPECT_EQ(numbers_of(*app, "a.one"), (std::vector<std::uint64_t>{8, 9, 11}));
    EXPECT_EQ(app->plugin_dialogs.front().queued_at, 2.0);

    forget_plugin_dialogs(app->plugin_dialogs, "a.one");
    EXPECT_TRUE(numbers_of(*app, "a.one").empty());
    EXPECT_EQ(app->plugin_dialogs.size(), 1u);
}

TEST_F(DialogBridgeTest, AnswersReachTheScriptWithTheButtonAndAPromptsText) {
    install(test_plugin_manifest("a.one", {Permission::Ui}));
    StoodInScript script = run("a.one");
    ASSERT_TRUE(handle_host_request(*app, "a.one", dialog_numbered(3, "draft"), 1.0));
    ASSERT_TRUE(handle_host_request(*app, "a.one", dialog_numbered(4), 1.0));
    PluginDialog prompt = app->plugin_dialogs[0];
    EXPECT_EQ(prompt.text, "draft") << "a prompt's field starts as its value";
    EXPECT_EQ(app->plugin_dialogs[1].text, "");
    prompt.text = "typed";
    send_dialog_answer(*app, prompt, 0);
    send_dialog_answer(*app, app->plugin_dialogs[1], std::nullopt);
    std::vector<script::ScriptMessage> got = script.take_messages();
    ASSERT_EQ(got.size(), 2u);
    const auto* first = std::get_if<script::msg::DialogAnswer>(&got[0]);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->answered);
    EXPECT_EQ(first->button, 0u);
    EXPECT_EQ(first->dialog, 3u);
    EXPECT_EQ(first->text, std::optional<std::string>("typed"));
    const auto* second = std::get_if<script::msg::DialogAnswer>(&got[1]);
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->answered);
    EXPECT_EQ(second->text, std::nullopt) << "a plain dialog sends no text";

    // A wizard hears finished or closed with its page; a stopped script hears nothing.
    PluginDialog wizard;
    wizard.plugin = "a.one";
    wizard.number = 5;
    wizard.page = 2;
    wizard.dialog = PlainData(ValueMap{{"view", PlainData(std::string("wizard/tour"))}});
    send_dialog_answer(*app, wizard, 0);
    got = script.take_messages();
    ASSERT_EQ(got.size(), 1u);
    const auto* end = std::get_if<script::msg::WizardAnswer>(&got[0]);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->wizard, 5u);
    EXPECT_EQ(end->page, 2u);
    EXPECT_TRUE(end->done);
    wizard.plugin = "gone.plugin";
    send_dialog_answer(*app, wizard, 0);
    EXPECT_TRUE(script.take_messages().empty());
}

TEST_F(DialogBridgeTest, VaultCardsNeedUiAndNotesReadAndMoveToTheEndWhenAddedAgain) {
    install(test_plugin_manifest("a.one", {Permission::Ui, Permission::NotesRead}));
    install(test_plugin_manifest("b.two", {Permission::Ui}));
    const auto keys = [&] {
        std::vector<std::string> out;
        for (const VaultCard& c : plugin_table(*app).vault_cards) out.push_back(c.plugin + "/" + c.key);
        return out;
    };
    EXPECT_TRUE(handle_host_request(*app, "a.one", req::AddVaultCard{"size", {"file"}}, 1.0));
    EXPECT_TRUE(handle_host_request(*app, "a.one", req::AddVaultCard{"words", {"note"}}, 1.0));
    EXPECT_TRUE(handle_host_request(*app, "b.two", req::AddVaultCard{"size", {"file"}}, 1.0));
    EXPECT_EQ(keys(), (std::vector<std::string>{"a.one/size", "a.one/words"})) << "b.two can't read notes";
    EXPECT_TRUE(handle_host_request(*app, "a.one", req::AddVaultCard{"size", {"note", "folder"}}, 1.0));
    EXPECT_EQ(keys(), (std::vector<std::string>{"a.one/words", "a.one/size"}));
    EXPECT_EQ(plugin_table(*app).vault_cards.back().shows_on, (std::vector<std::string>{"note", "folder"}));
    EXPECT_TRUE(handle_host_request(*app, "a.one", req::RemoveVaultCard{"words"}, 1.0));
    EXPECT_TRUE(handle_host_request(*app, "a.one", req::RemoveVaultCard{"never"}, 1.0));
    EXPECT_EQ(keys(), (std::vector<std::string>{"a.one/size"}));
}

TEST_F(DialogBridgeTest, PanelBadgesShowOnlyACountAboveZero) {
    install(test_plugin_manifest("a.one", {Permission::Ui}));
    PluginTable& table = plugin_table(*app);
    table.panels.push_back(PanelKind{.id = "a.one/inbox", .label = "Inbox", .plugin = std::string("a.one")});
    struct Case {
        req::PanelBadge badge;
        std::optional<std::uint64_t> shown;
    };
    for (const Case& c : std::vector<Case>{{{true, 4, "inbox"}, 4},
                                           {{true, 0, "inbox"}, std::nullopt},
                                           {{true, 9, "inbox"}, 9},
                                           {{false, 9, "inbox"}, std::nullopt},
                                           {{true, 5, "other"}, std::nullopt}}) {
        table.panels[0].badge.reset();
        EXPECT_TRUE(handle_host_request(*app, "a.one", c.badge, 1.0));
        EXPECT_EQ(table.panels[0].badge, c.shown) << c.badge.key << " " << c.badge.count;
    }
}

TEST_F(DialogBridgeTest, AScriptDefinesSixtyFourMacrosAndTheyGoWithItsScript) {
    install(test_plugin_manifest("a.one", {}));
    PluginTable& table = plugin_table(*app);
    std::vector<std::string> warned;
    table.log_observer = [&](std::string_view, int level, std::string_view text) {
        if (level == 1) warned.emplace_back(text);
    };
    for (int i = 0; i < 64; ++i) {
        std::string name = "m";
        for (int k = i; k >= 0; k -= 26) name += static_cast<char>('a' + (k % 26));
        ASSERT_TRUE(handle_host_request(*app, "a.one", req::MathMacro{name, "x"}, 1.0));
    }
    EXPECT_TRUE(handle_host_request(*app, "a.one", req::MathMacro{"ma", "\\alpha"}, 1.0)) << "redefining is no new name";
    EXPECT_TRUE(warned.empty());
    EXPECT_TRUE(handle_host_request(*app, "a.one", req::MathMacro{"extra", "y"}, 1.0));
    EXPECT_EQ(warned, (std::vector<std::string>{"Math macro extra: a script defines 64 at most"}));
    EXPECT_EQ(table.math_macros["a.one"].size(), 64u);
    EXPECT_NE(table.looks.math_macro_text.find("\\def\\ma{\\alpha}"), std::string::npos) << table.looks.math_macro_text;
    EXPECT_TRUE(handle_host_request(*app, "a.one", req::MathMacro{"ma", std::nullopt}, 1.0));
    EXPECT_EQ(table.looks.math_macro_text.find("\\def\\ma{"), std::string::npos);
    EXPECT_TRUE(handle_host_request(*app, "a.one", req::Stopped{"done"}, 1.0));
    EXPECT_FALSE(table.math_macros.contains("a.one"));
    EXPECT_TRUE(table.looks.math_macro_text.empty());
}

TEST_F(DialogBridgeTest, LinkTitlesAreAskedOfTheFirstRunningPluginThatOfferedThem) {
    install(test_plugin_manifest("a.one", {Permission::Net}));
    StoodInScript script = run("a.one");
    EXPECT_TRUE(handle_host_request(*app, "a.one", req::OfferTitles{}, 1.0));
    std::vector<LinkTitleRequest> fetched;
    app->link_titles.fetch = [&](LinkTitleRequest r) { fetched.push_back(std::move(r)); };
    offer_link_to_plugins(*app, 3, CharIdx(0), "https://example.com", false);
    std::vector<script::ScriptMessage> got = script.take_messages();
    ASSERT_EQ(got.size(), 1u);
    const auto* asked = std::get_if<script::msg::NameLink>(&got[0]);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->url, "https://example.com");
    EXPECT_TRUE(fetched.empty()) << "the plugin is asked before the built-in fetcher";

    // Another plugin's answer, or another number, is no answer to it.
    EXPECT_TRUE(handle_host_request(*app, "b.two", req::LinkTitle{"Wrong", static_cast<std::int64_t>(asked->serial)}, 1.0));
    EXPECT_TRUE(handle_host_request(*app, "a.one", req::LinkTitle{"Wrong", static_cast<std::int64_t>(asked->serial + 1)}, 1.0));
    EXPECT_TRUE(app->link_titles.plugin_answers.empty());
    EXPECT_TRUE(handle_host_request(*app, "a.one", req::LinkTitle{"Example", static_cast<std::int64_t>(asked->serial)}, 1.0));
    ASSERT_EQ(app->link_titles.plugin_answers.size(), 1u);
    EXPECT_EQ(app->link_titles.plugin_answers[0].title, std::optional<std::string>("Example"));
    EXPECT_EQ(app->link_titles.plugin_answers[0].request.tab, 3u);
    EXPECT_TRUE(app->link_titles.title_requests.empty());
    EXPECT_TRUE(handle_host_request(*app, "a.one", req::LinkTitle{"Late", static_cast<std::int64_t>(asked->serial)}, 1.0));
    EXPECT_EQ(app->link_titles.plugin_answers.size(), 1u) << "an answer given twice is dropped";

    // With no plugin running, the built-in fetcher gets the address at once.
    plugin_table(*app).running_scripts.clear();
    offer_link_to_plugins(*app, 3, CharIdx(0), "https://example.org", false);
    ASSERT_EQ(fetched.size(), 1u);
    EXPECT_EQ(fetched[0].url, "https://example.org");
}

std::string text_of(const script::AskAnswer& answer) {
    const auto* data = std::get_if<script::answer::Data>(&answer);
    const std::string* text = data ? data->value.as_text() : nullptr;
    return text ? *text : std::string();
}

TEST(FilePickers, PickAndSaveAnswerThePathTheFileNameOrNothing) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tavrik-plugin-pickers";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "blocked");
    ScriptedDialogs dialogs;

    dialogs.answer({folder / "a.txt"});
    EXPECT_EQ(text_of(pick_files_answer(dialogs, ask::PickFiles{false, "Pick", {"txt", "md"}})), (folder / "a.txt").string());
    dialogs.answer({folder});
    EXPECT_EQ(text_of(pick_files_answer(dialogs, ask::PickFiles{true, "Folder", {}})), folder.string());
    dialogs.answer({});
    EXPECT_TRUE(std::holds_alternative<script::answer::Done>(pick_files_answer(dialogs, ask::PickFiles{false, "Pick", {}})));
    std::vector<FileDialogRequest> asked = dialogs.requests();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].filter, (std::optional<FileFilter>(FileFilter{"Files", {"txt", "md"}})));
    EXPECT_EQ(asked[1].filter, std::nullopt) << "no extensions offer every file";

    // Saved: the bytes replace the file and only its name is answered.
    std::ofstream(folder / "out.csv") << "old";
    dialogs.answer({folder / "out.csv"});
    EXPECT_EQ(text_of(save_file_answer(dialogs, ask::SaveFile{"a,b\n", "Save", "out.csv", {"csv"}})), "out.csv");
    std::ifstream in(folder / "out.csv");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "a,b\n");
    EXPECT_EQ(dialogs.requests().back().file_name, "out.csv");
    // Cancelled: nothing written; a folder in the way: the error with the path.
    dialogs.answer({});
    EXPECT_TRUE(std::holds_alternative<script::answer::Done>(save_file_answer(dialogs, ask::SaveFile{"x", "Save", "n", {}})));
    dialogs.answer({folder / "blocked"});
    const script::AskAnswer failed = save_file_answer(dialogs, ask::SaveFile{"x", "Save", "n", {}});
    ASSERT_TRUE(std::holds_alternative<script::answer::Failed>(failed));
    EXPECT_TRUE(std::get<script::answer::Failed>(failed).reason.starts_with("couldn't save " + (folder / "blocked").string() + ": "))
        << std::get<script::answer::Failed>(failed).reason;
    EXPECT_TRUE(std::filesystem::is_directory(folder / "blocked"));
    std::filesystem::remove_all(folder);
}

TEST_F(DialogBridgeTest, APickerAsksAnswerFromItsWorkerWhileTheUiThreadGoesOn) {
    install(test_plugin_manifest("a.one", {Permission::FilesPick, Permission::FilesSave}));
    install(test_plugin_manifest("b.two", {}));
    StoodInScript script = run("a.one");
    StoodInScript refused = run("b.two");
    std::vector<std::string> lines;
    plugin_table(*app).log_observer = [&](std::string_view plugin, int level, std::string_view text) {
        lines.push_back(std::string(plugin) + " " + std::to_string(level) + " " + std::string(text));
    };
    auto dialogs = std::make_shared<ScriptedDialogs>();
    dialogs->answer({"/picked/file.txt"});
    app->dialogs = dialogs;
    EXPECT_TRUE(handle_host_request(*app, "a.one", req::Ask{ask::PickFiles{false, "Pick", {}}, 9}, 1.0));
    std::optional<script::SerialAnswer> got = answer_in_time(script);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->first, 9u);
    EXPECT_EQ(text_of(got->second), "/picked/file.txt");
    // A folder and a save: each dialog is told in the plugin's log as it is shown.
    dialogs->answer({});
    EXPECT_TRUE(handle_host_request(*app, "a.one", req::Ask{ask::PickFiles{true, "Folder", {}}, 10}, 1.0));
    ASSERT_TRUE(answer_in_time(script));
    dialogs->answer({});
    EXPECT_TRUE(handle_host_request(*app, "a.one", req::Ask{ask::SaveFile{"a,b\n", "Save", "out.csv", {}}, 11}, 1.0));
    ASSERT_TRUE(answer_in_time(script));
    // Without files.pick the ask is refused on the spot and no dialog is shown.
    EXPECT_TRUE(handle_host_request(*app, "b.two", req::Ask{ask::PickFiles{false, "Pick", {}}, 4}, 1.0));
    std::optional<script::SerialAnswer> no = answer_in_time(refused);
    ASSERT_TRUE(no);
    EXPECT_TRUE(std::holds_alternative<script::answer::Failed>(no->second));
    EXPECT_EQ(dialogs->requests().size(), 3u);
    std::erase_if(lines, [](const std::string& line) { return line.starts_with("b.two 1 Refused: "); });
    EXPECT_EQ(lines, (std::vector<std::string>{"a.one 2 Asked you to pick a file for it",
                                               "a.one 2 Asked you to pick a folder for it",
                                               "a.one 2 Asked where to save out.csv (4 bytes)"}));
}

}  // namespace
}  // namespace tavrik
