// A plugin's script while it runs: failures and floods, stopping, what its grant lets it run,
// starting from the plugins folder, removal, shares and sounds.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <thread>

#include "app/frame/plugin_bridge/tests/plugin_bridge_fixture.h"
#include "app/plugins/plugin_commands.h"
#include "app/plugins/plugin_lifecycle.h"
#include "app/plugins/plugin_pump.h"
#include "app/plugins/script_start.h"
#include "app/process/sound/sound_request.h"
#include "plugin/plugin_folders.h"

namespace tavrik {
namespace {

namespace req = script::req;
namespace ask = script::ask;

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
