// Plugin packages from the window in a headless App: the review's signer texts and refusals,
// the checks made again when the review is answered, the approval that follows, and removal
// with or without the plugin's data.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <fstream>
#include <thread>

#include "app/frame/plugin_bridge/plugin_packages.h"
#include "app/frame/regions/settings_stage.h"
#include "app/process/file_dialogs.h"
#include "app/plugins/package_review.h"
#include "app/plugins/plugin_lifecycle.h"
#include "app/plugins/plugin_pump.h"
#include "app/plugins/plugin_table.h"
#include "app/process/status/status_line.h"
#include "app/tests/app_fixture.h"
#include "app/tests/log_capture.h"
#include "app/tests/plugin_manifest_fixture.h"
#include "core/secrets/keychain_store.h"
#include "core/zip/zip_reader.h"
#include "core/zip/zip_writer.h"
#include "plugin/grants.h"
#include "plugin/package/package_install.h"
#include "plugin/package/package_pack.h"
#include "plugin/package/tests/package_test_util.h"
#include "plugin/plugin_folders.h"
#include "plugin/signers_log.h"
#include "plugin/grants_file.h"
#include "plugin/store_file.h"
#include "shared/tests/outside_tools.h"
#include "app/tests/stood_in_script.h"

namespace tavrik {
namespace {

namespace fs = std::filesystem;
using testing_package::key_of;

constexpr std::string_view kNewKey =
    "Signed by a key new to tavrik: nothing vouches for who holds it. Its updates will have to be signed by the "
    "same key, or one it hands over to.";
constexpr std::string_view kRuns = "It runs a script: you'll see what it asks to do before it does anything.";

std::string manifest_text(std::string_view version, std::string_view permissions = "", bool main = true) {
    return "id = \"ada.words\"\nname = \"Words\"\nversion = \"" + std::string(version) +
           "\"\nauthor = \"Ada\"\nlicense = \"MIT\"\n" + (main ? "main = \"main.rn\"\n" : "") + "permissions = [" +
           std::string(permissions) + "]\n" + (main ? "" : "[spelling]\nwords = [\"tavrik\"]\n");
}

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct PluginPackagesTest : AppFixture {
    testing_package::Folder source;
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    int packages = 0;

    void SetUp() override {
        AppFixture::SetUp();
        build();
        app->keychain = KeychainStore::make([s = secrets] { return KeychainBackend{s, std::nullopt}; });
        settle();
    }

    fs::path home() const { return *app->config_home; }
    fs::path plugin_folder() const { return home() / "plugins" / "ada.words"; }
    fs::path data_folder() const { return home() / "plugin-data" / "ada.words"; }

    // The source folder packed, signed by `key` when given, with `signers` as its signers log.
    fs::path pack(std::string_view version, const SigningKey* key, const std::string& signers = {},
                  std::string_view permissions = "", bool main = true) {
        fs::remove_all(source.root / "src");
        source.write("src/plugin.toml", manifest_text(version, permissions, main));
        source.write("src/main.rn", "pub fn load() {}\n");
        if (!signers.empty()) source.write("src/signers.toml", signers);
        auto packed = pack_plugin(source.root / "src", key);
        EXPECT_TRUE(std::holds_alternative<PackedPlugin>(packed))
            << ::testing::PrintToString(std::get<std::vector<std::string>>(packed));
        const fs::path file = source.root / ("p" + std::to_string(++packages) + ".tavrik-plugin");
        std::ofstream(file, std::ios::binary) << std::get<PackedPlugin>(packed).bytes;
        return file;
    }

    dialog_kind::InstallPlugin* review(const fs::path& file) {
        app->pending_dialog.reset();
        review_plugin_package(*app, file, 1.0);
        return app->pending_dialog ? std::get_if<dialog_kind::InstallPlugin>(&*app->pending_dialog) : nullptr;
    }

    // Reviews and installs; the approval prompt that follows stays pending.
    void install(const fs::path& file) {
        ASSERT_NE(review(file), nullptr) << status();
        ASSERT_TRUE(answer_plugin_dialog(*app, 0, 2.0));
        ASSERT_TRUE(fs::exists(plugin_folder() / "plugin.toml")) << status();
    }

    std::string status() const { return app->status.text.value_or(""); }

    // The error notices posted since the last call, each "heading|text".
    std::vector<std::string> refusals() {
        age_notices(app->notices, 3.0);
        std::vector<std::string> out;
        for (const ShownNotice& shown : app->notices.shown)
            out.push_back(shown.notice.heading.value_or("") + "|" + shown.notice.text);
        app->notices.shown.clear();
        return out;
    }

    Grants grants_on_disk() const { return load_grants(grants_toml_path(home())); }
};

TEST_F(PluginPackagesTest, TheReviewSaysWhoVouchesForThePackage) {
    const SigningKey a = key_of(1), b = key_of(2);
    SignersLog handed;
    sign_change(handed, "ada.words", Kind::Add, a.public_hex(), a);
    const std::string log_a = signers_text(handed).value();
    sign_change(handed, "ada.words", Kind::Add, b.public_hex(), a);
    const std::string log_ab = signers_text(handed).value();

    struct Row {
        std::string name;
        std::optional<Trust> pinned;
        fs::path file;
        std::string title;
        std::string signer;
        std::optional<std::string> key_line;
    };
    const fs::path by_a = pack("1.2.0", &a, log_a);
    Trust pinned_a = check_update_trust(std::get<CheckedPackage>(check_package(read_all(by_a), {})), std::nullopt).value();
    const std::vector<Row> rows = {
        {"unsigned", std::nullopt, pack("1.2.0", nullptr), "Install Words 1.2.0?",
         "Unsigned: there's no telling who made it.", std::nullopt},
        {"a key never pinned", std::nullopt, by_a, "Install Words 1.2.0?", std::string(kNewKey),
         "Its key: " + key_fingerprint(a.public_hex())},
        {"the pinned key", pinned_a, pack("1.3.0", &a, log_a), "Install Words 1.3.0?",
         "Signed by the same key as the version you have.", "Its key: " + key_fingerprint(a.public_hex())},
        {"a key handed over to", pinned_a, pack("1.3.0", &b, log_ab), "Install Words 1.3.0?",
         "Signed by a key the version you have handed over to.", "Its key: " + key_fingerprint(b.public_hex())},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Grants& grants = plugin_table(*app).grants;
        grants.signers.clear();
        if (row.pinned) pin_signers(grants, "ada.words", *row.pinned);
        const dialog_kind::InstallPlugin* dialog = review(row.file);
        ASSERT_NE(dialog, nullptr) << status() << " " << ::testing::PrintToString(refusals());
        EXPECT_EQ(dialog->title, row.title);
        EXPECT_EQ(dialog->body, row.signer + "\n" + std::string(kRuns));
        EXPECT_EQ(dialog->note, row.key_line);
        ASSERT_TRUE(dialog->package);
    }
    // A package that runs nothing says so.
    plugin_table(*app).grants.signers.clear();
    const dialog_kind::InstallPlugin* looks_only = review(pack("1.2.0", nullptr, {}, "", false));
    ASSERT_NE(looks_only, nullptr) << status() << " " << ::testing::PrintToString(refusals());
    EXPECT_EQ(looks_only->body, "Unsigned: there's no telling who made it.\nIt runs nothing: it only adds looks.");
    EXPECT_FALSE(fs::exists(plugin_folder())) << "a review installs nothing";
}

// No registry key is trusted in this build: a registry's signature beside the author's vouches
// for nothing, and the package reads by its author's key.
TEST_F(PluginPackagesTest, AnUntrustedRegistrySignatureReadsByTheAuthorsKey) {
    const SigningKey a = key_of(1), registry = key_of(3);
    auto entries = std::get<std::vector<ZipFileEntry>>(read_zip(read_all(pack("1.2.0", &a))));
    std::vector<ZipWriteEntry> out;
    for (ZipFileEntry& e : entries) {
        if (e.name == "SIGNATURE")
            e.bytes += "\n[[signature]]\nrole = \"registry\"\nkey = \"" + registry.public_hex() + "\"\nsig = \"" +
                       std::string(128, '0') + "\"\n";
        out.push_back({e.name, e.bytes});
    }
    const fs::path file = source.root / "registry.tavrik-plugin";
    std::ofstream(file, std::ios::binary) << write_zip(out).value();
    const dialog_kind::InstallPlugin* dialog = review(file);
    ASSERT_NE(dialog, nullptr) << status() << " " << ::testing::PrintToString(refusals());
    EXPECT_EQ(dialog->body, std::string(kNewKey) + "\n" + std::string(kRuns));
    EXPECT_EQ(dialog->note, "Its key: " + key_fingerprint(a.public_hex()));
}

TEST_F(PluginPackagesTest, APackageMadeByOutsideToolsReadsAsSignedByANewKey) {
    if (std::system("node --version > /dev/null 2>&1") != 0) TAVRIK_MISSING_TOOL("node is missing: run scripts/setup");
    const fs::path data = fs::absolute("plugin/package/tests/data");
    const fs::path out = source.root / "foreign.tavrik-plugin";
    const std::string command = "python3 " + (data / "foreign_packer.py").string() + " " + out.string() + " " +
                                (data / "node_signer.mjs").string();
    std::string key;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buf[256];
        while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) key.append(buf, n);
        ASSERT_EQ(::pclose(pipe), 0) << "the packer failed";
    }
    while (!key.empty() && key.back() == '\n') key.pop_back();
    const dialog_kind::InstallPlugin* dialog = review(out);
    ASSERT_NE(dialog, nullptr) << status() << ::testing::PrintToString(refusals());
    EXPECT_EQ(dialog->body, std::string(kNewKey) + "\n" + std::string(kRuns));
    EXPECT_EQ(dialog->note, "Its key: " + key_fingerprint(key));
}

TEST_F(PluginPackagesTest, RefusedPackagesChangeNothing) {
    const SigningKey a = key_of(1), b = key_of(2);
    // Installed: 1.2.0 signed by a.
    install(pack("1.2.0", &a));
    app->pending_dialog.reset();
    const std::string installed_list = read_all(plugin_folder() / "PACKAGE");

    const fs::path damaged = source.root / "damaged.tavrik-plugin";
    std::ofstream(damaged, std::ios::binary) << "not a zip";
    const fs::path huge = source.root / "huge.tavrik-plugin";
    {
        const int fd = ::open(huge.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, (64 << 20) + 1), 0);  // sparse: nothing is written
        ::close(fd);
    }
    struct Row {
        std::string name;
        fs::path file;
        std::string refusal;  // "heading|text"; empty when the status line says it
        std::string status;
    };
    const std::string heading = "That package can't be installed|";
    const std::vector<Row> rows = {
        {"missing file", source.root / "none.tavrik-plugin", "",
         "Couldn't read " + (source.root / "none.tavrik-plugin").string() + ": No such file or directory"},
        {"more than a package may be", huge, "",
         "Couldn't read " + huge.string() + ": it's larger than 64 MiB, more than a package may be"},
        {"not a package", damaged, "", ""},
        {"unsigned update", pack("1.3.0", nullptr),
         heading + "Words: the version you have is signed and this one isn't: an update has to be signed by a key "
                   "it trusts.",
         ""},
        {"a key it doesn't trust", pack("1.3.0", &b),
         heading + "Words: it's signed by a key the version you have doesn't trust (" + key_fingerprint(b.public_hex()) +
             "): an update has to be signed by one it trusts (" + key_fingerprint(a.public_hex()) +
                                   "), or one they handed over to.",
         ""},
        {"older, by its pre-release", pack("1.2.0-beta", &a),
         heading + "Words: it's version 1.2.0-beta, older than the 1.2.0 you have. Remove it first to go back.", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        app->status.text.reset();
        EXPECT_EQ(review(row.file), nullptr);
        EXPECT_FALSE(app->pending_dialog);
        const std::vector<std::string> posted = refusals();
        if (row.name == "not a package") {
            ASSERT_EQ(posted.size(), 1u);
            EXPECT_TRUE(posted[0].starts_with(heading)) << posted[0];
        } else if (!row.refusal.empty()) {
            EXPECT_EQ(posted, std::vector<std::string>{row.refusal});
        } else {
            EXPECT_EQ(status(), row.status);
            EXPECT_TRUE(posted.empty());
        }
    }
    EXPECT_EQ(read_all(plugin_folder() / "PACKAGE"), installed_list);
    // The same version again is an update to itself.
    EXPECT_EQ(review(pack("1.2.0", &a))->title, "Update Words from 1.2.0 to 1.2.0?");
}

TEST_F(PluginPackagesTest, InstallChecksTheKeysPinnedWhenTheReviewIsAnswered) {
    const SigningKey a = key_of(1), b = key_of(2);
    ASSERT_NE(review(pack("1.2.0", &b)), nullptr);
    // Another install pinned a meanwhile.
    pin_signers(plugin_table(*app).grants, "ada.words", Trust{{a.public_hex()}, std::nullopt});
    ASSERT_TRUE(answer_plugin_dialog(*app, 0, 2.0));
    EXPECT_EQ(status(), "Couldn't install Words: it's signed by a key the version you have doesn't trust (" +
                            key_fingerprint(b.public_hex()) +
                            "): an update has to be signed by one it trusts (" + key_fingerprint(a.public_hex()) +
                                   "), or one they handed over to");
    EXPECT_FALSE(fs::exists(plugin_folder()));
    EXPECT_FALSE(app->pending_dialog);

    // Cancelled, the package is dropped and nothing is written.
    ASSERT_NE(review(pack("1.2.0", &a)), nullptr);
    ASSERT_TRUE(answer_plugin_dialog(*app, 1, 2.0));
    EXPECT_FALSE(app->pending_dialog);
    EXPECT_FALSE(fs::exists(plugin_folder()));
}

// An install whose pin would take the grants file past its cap is refused before anything is
// laid down, so the next package of that id, by another key asking for more, is a first install
// and pins its own key; a signed copy on disk with no pin refuses any package of its id.
TEST_F(PluginPackagesTest, AnInstallRefusedByTheGrantsCapLeavesNothing) {
    const SigningKey a = key_of(1), b = key_of(2);
    Grants& grants = plugin_table(*app).grants;
    const Grants kept = grants;
    const std::size_t base = grants_text(grants)->size();
    grants.signers["p0000000.fill"] = OneKey{std::string(64, 'c')};
    const std::size_t each = grants_text(grants)->size() - base;
    for (std::size_t i = 1; base + (i + 1) * each <= kMaxGrantsBytes; ++i) {
        const std::string n = std::to_string(i);
        grants.signers["p" + std::string(7 - n.size(), '0') + n + ".fill"] = OneKey{std::string(64, 'c')};
    }
    ASSERT_NE(review(pack("1.2.0", &a)), nullptr) << status();
    ASSERT_TRUE(answer_plugin_dialog(*app, 0, 2.0));
    EXPECT_TRUE(status().starts_with("Couldn't install Words: the grants file would be over")) << status();
    EXPECT_FALSE(fs::exists(plugin_folder()));
    std::vector<std::string> left;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(home() / "plugins", ec)) left.push_back(entry.path().filename().string());
    EXPECT_TRUE(std::none_of(left.begin(), left.end(), [](const std::string& n) { return n.find("ada.words") != n.npos; }));
    EXPECT_FALSE(pinned_signers(grants, "ada.words"));

    grants = kept;
    install(pack("1.3.0", &b, {}, "\"notes.read\", \"notes.write\""));
    app->pending_dialog.reset();
    ASSERT_TRUE(pinned_signers(grants, "ada.words"));
    EXPECT_EQ(pinned_signers(grants, "ada.words")->keys, std::vector<std::string>{b.public_hex()});

    // The pin lost (a grants file moved aside): no package of the id is offered.
    grants.signers.erase("ada.words");
    for (const SigningKey* key : {&a, &b}) {
        EXPECT_EQ(review(pack("1.4.0", key)), nullptr);
        EXPECT_EQ(refusals(), std::vector<std::string>{"That package can't be installed|Words: " +
                                                       std::string(unpinned_copy_text) + "."});
    }
}

TEST_F(PluginPackagesTest, InstalledThenAllowedItIsGrantedSavedAndStarted) {
    const SigningKey a = key_of(1);
    install(pack("1.2.0", &a, {}, "\"notes.read\""));
    EXPECT_EQ(status(), "Words 1.2.0 is installed");
    EXPECT_EQ(pinned_signers(grants_on_disk(), "ada.words"), (Trust{{a.public_hex()}, std::nullopt}));
    // It asks before it runs: the prompt is up, nothing granted, nothing running.
    ASSERT_TRUE(app->pending_dialog);
    const auto* prompt = std::get_if<dialog_kind::PluginAsks>(&*app->pending_dialog);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->title, "Allow Words to run?");
    EXPECT_EQ(prompt->body, "Words 1.2.0 by Ada, signed, and only its own keys can sign its updates.");
    EXPECT_FALSE(plugin_table(*app).running_scripts.contains("ada.words"));
    EXPECT_FALSE(grants_on_disk().plugins.contains("ada.words"));

    ASSERT_TRUE(answer_plugin_dialog(*app, 0, 3.0));
    EXPECT_EQ(status(), "Words is on");
    const Grants saved = grants_on_disk();
    ASSERT_TRUE(saved.plugins.contains("ada.words"));
    EXPECT_EQ(saved.plugins.at("ada.words").permissions, std::set<std::string>{"notes.read"});
    EXPECT_TRUE(plugin_table(*app).running_scripts.contains("ada.words"));
}

TEST_F(PluginPackagesTest, AnApprovalOfWhatIsNoLongerAskedGrantsNothing) {
    install(pack("1.2.0", nullptr, {}, "\"notes.read\""));
    ASSERT_TRUE(app->pending_dialog);
    dialog_kind::PluginAsks shown = std::get<dialog_kind::PluginAsks>(*app->pending_dialog);
    // Its files change under the open prompt: it now asks to write notes too.
    testing_app::write_file(plugin_folder() / "plugin.toml", manifest_text("1.2.0", "\"notes.read\", \"notes.write\""));
    refresh_plugins(*app);
    ASSERT_TRUE(answer_plugin_dialog(*app, 0, 3.0));
    EXPECT_FALSE(grants_on_disk().plugins.contains("ada.words"));
    EXPECT_FALSE(plugin_table(*app).running_scripts.contains("ada.words"));
    ASSERT_TRUE(app->pending_dialog);
    const auto* again = std::get_if<dialog_kind::PluginAsks>(&*app->pending_dialog);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->asks, shown.asks);
    // "Not now" leaves it off.
    ASSERT_TRUE(answer_plugin_dialog(*app, 1, 3.0));
    EXPECT_FALSE(grants_on_disk().plugins.contains("ada.words"));
}

TEST_F(PluginPackagesTest, AllowingAPluginStopsTheRunningOnesThatWouldHearMoreOfIt) {
    PluginTable& table = plugin_table(*app);
    auto manifest = [](const std::string& id, std::initializer_list<Permission> permissions,
                       std::vector<std::string> heard) {
        PluginManifest m = test_plugin_manifest(id, permissions);
        m.name = id;
        m.heard = std::move(heard);
        return m;
    };
    const PluginManifest hearer = manifest("a.hearer", {Permission::PluginsHear}, {"b.sharer"});
    const PluginManifest idle = manifest("a.idle", {Permission::PluginsHear}, {"b.sharer"});
    const PluginManifest sharer = manifest("b.sharer", {Permission::NotesRead, Permission::PluginsShare}, {});
    for (const PluginManifest& m : {hearer, idle, sharer}) {
        InstalledPlugin installed;
        installed.path = home() / "plugins" / m.id;
        installed.loaded = m;
        table.installed_plugins.push_back(std::move(installed));
    }
    grant_plugin(table.grants, hearer);
    grant_plugin(table.grants, idle);
    // The hearer runs (its script stood in for by its channels); the idle one doesn't.
    StoodInScript stood_in = stand_in_script(table, hearer.id);
    std::vector<std::string> lines;
    table.log_observer = [&](std::string_view plugin, int, std::string_view text) {
        lines.push_back(std::string(plugin) + ": " + std::string(text));
    };

    plugin_review_texts(*app, "b.sharer");
    ASSERT_TRUE(app->pending_dialog && std::holds_alternative<dialog_kind::PluginAsks>(*app->pending_dialog));
    ASSERT_TRUE(answer_plugin_dialog(*app, 0, 1.0));
    EXPECT_EQ(status(), "b.sharer is on");
    EXPECT_FALSE(table.running_scripts.contains(hearer.id));
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "a.hearer: Stopped until you review it: b.sharer, which it hears, can do more now"),
              lines.end());
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("a.idle"); }),
              0);
}

TEST_F(PluginPackagesTest, AFailedInstallRunsTheVersionYouHadAgain) {
    install(pack("1.2.0", nullptr));
    ASSERT_TRUE(answer_plugin_dialog(*app, 0, 3.0));  // allowed: it runs
    ASSERT_TRUE(plugin_table(*app).running_scripts.contains("ada.words"));
    dialog_kind::InstallPlugin* update = review(pack("1.3.0", nullptr));
    ASSERT_NE(update, nullptr);
    // A file beneath another file can't be unpacked.
    update->package->package.files.push_back({"main.rn/inner", "x"});
    ASSERT_TRUE(answer_plugin_dialog(*app, 0, 4.0));
    EXPECT_TRUE(status().starts_with("Couldn't install Words: ")) << status();
    EXPECT_TRUE(status().ends_with("; the version you had runs again")) << status();
    EXPECT_NE(read_all(plugin_folder() / "plugin.toml").find("1.2.0"), std::string::npos);
    EXPECT_TRUE(plugin_table(*app).running_scripts.contains("ada.words"));
}

TEST_F(PluginPackagesTest, AStoppedPluginRunsAgainOnceANewerVersionIsInstalled) {
    install(pack("1.2.0", nullptr));
    ASSERT_TRUE(answer_plugin_dialog(*app, 0, 3.0));
    stop_plugin_for(*app, "ada.words", "it failed 3 times in a minute", 4.0);
    ASSERT_FALSE(plugin_table(*app).running_scripts.contains("ada.words"));
    ASSERT_TRUE(plugin_table(*app).stopped_plugins.contains("ada.words"));
    // The fixed version asks for nothing more, so it starts without a prompt.
    install(pack("1.3.0", nullptr));
    EXPECT_EQ(status(), "Words 1.3.0 is installed");
    EXPECT_FALSE(app->pending_dialog);
    EXPECT_FALSE(plugin_table(*app).stopped_plugins.contains("ada.words"));
    EXPECT_TRUE(plugin_table(*app).running_scripts.contains("ada.words"));
}

TEST_F(PluginPackagesTest, AStoppedPluginRunsAgainOnceItsFilesAreReplacedWhileTheWindowRuns) {
    // As `tavrik plugin install` does from outside: the folder's files are written anew.
    install(pack("1.2.0", nullptr));
    ASSERT_TRUE(answer_plugin_dialog(*app, 0, 3.0));
    stop_plugin_for(*app, "ada.words", "it failed 3 times in a minute", 4.0);
    const auto settled = fs::file_time_type::clock::now() - std::chrono::seconds(5);
    // Written a while ago, so that the watch doesn't wait for the writing to end.
    auto rewrite = [&](std::string_view version, std::string_view permissions, int second) {
        std::ofstream(plugin_folder() / "plugin.toml", std::ios::binary) << manifest_text(version, permissions);
        for (const fs::directory_entry& file : fs::recursive_directory_iterator(plugin_folder()))
            if (file.is_regular_file()) fs::last_write_time(file.path(), settled + std::chrono::seconds(second));
    };
    pump_scripts(*app, 10.0);
    EXPECT_TRUE(plugin_table(*app).stopped_plugins.contains("ada.words")) << "nothing changed: it stays stopped";
    rewrite("1.3.0", "", 1);
    pump_scripts(*app, 12.0);
    EXPECT_FALSE(plugin_table(*app).stopped_plugins.contains("ada.words"));
    EXPECT_TRUE(plugin_table(*app).running_scripts.contains("ada.words"));

    // A version that asks for more is asked about and doesn't run unasked.
    stop_plugin_for(*app, "ada.words", "it failed 3 times in a minute", 13.0);
    app->pending_dialog.reset();
    rewrite("1.4.0", "\"notes.write\"", 2);
    pump_scripts(*app, 15.0);
    EXPECT_FALSE(plugin_table(*app).running_scripts.contains("ada.words"));
    ASSERT_TRUE(app->pending_dialog);
    EXPECT_NE(std::get_if<dialog_kind::PluginAsks>(&*app->pending_dialog), nullptr);
}

TEST_F(PluginPackagesTest, RemovalWithOrWithoutItsData) {
    const SigningKey a = key_of(1);
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "keeping its data" : "with its data");
        install(pack("1.2.0", &a));
        ASSERT_TRUE(answer_plugin_dialog(*app, 0, 3.0));
        Store store;
        store.secrets = {"token"};
        testing_app::write_file(data_folder() / "store.toml", store_text(store).value());
        ASSERT_TRUE(secrets->write("ada.words/token", "s3cret"));
        ASSERT_TRUE(secrets->write("ada.wordsmith/token", "other"));

        ask_to_remove_plugin(*app, "ada.words");
        ASSERT_TRUE(app->pending_dialog);
        const auto& question = std::get<dialog_kind::RemovePlugin>(*app->pending_dialog);
        EXPECT_EQ(question.title, "Remove Words?");
        EXPECT_EQ(question.body, "Its folder goes. Its settings, what it kept and its secrets stay for next time, "
                                 "unless you remove those too.");
        ASSERT_TRUE(answer_plugin_dialog(*app, keep ? 0 : 1, 4.0));

        EXPECT_EQ(status(), "Removed ada.words");
        EXPECT_FALSE(fs::exists(plugin_folder()));
        EXPECT_EQ(fs::exists(data_folder()), keep);
        EXPECT_EQ(secrets->read("ada.words/token").value().has_value(), keep);
        EXPECT_EQ(secrets->read("ada.wordsmith/token").value(), "other");
        const Grants saved = grants_on_disk();
        EXPECT_FALSE(saved.plugins.contains("ada.words"));
        EXPECT_FALSE(saved.signers.contains("ada.words"));
        EXPECT_FALSE(plugin_table(*app).running_scripts.contains("ada.words"));
        EXPECT_EQ(find_installed_plugin(plugin_table(*app), "ada.words"), nullptr);
    }
}

TEST_F(PluginPackagesTest, ALinkedFolderIsUnlinkedAndStays) {
    source.write("dev/ada.words/plugin.toml", manifest_text("0.1.0"));
    source.write("dev/ada.words/main.rn", "pub fn load() {}\n");
    const fs::path dev = source.root / "dev" / "ada.words";
    ASSERT_TRUE(link_dev_plugin(dev, home()));
    refresh_plugins(*app);
    ask_to_remove_plugin(*app, "ada.words");
    const auto& question = std::get<dialog_kind::RemovePlugin>(*app->pending_dialog);
    EXPECT_EQ(question.body, "It's unlinked; its folder stays at " + fs::canonical(dev).string() +
                                 ". Its settings, what it kept and its secrets stay for next time, unless you "
                                 "remove those too.");
    ASSERT_TRUE(answer_plugin_dialog(*app, 1, 4.0));
    EXPECT_EQ(fs::symlink_status(plugin_folder()).type(), fs::file_type::not_found);
    EXPECT_TRUE(fs::exists(dev / "plugin.toml"));
}

TEST_F(PluginPackagesTest, AFailedRemovalKeepsTheGrantsButNotTheSecrets) {
    Grants& grants = plugin_table(*app).grants;
    PluginManifest m;
    m.id = "ada.words";
    m.version = parse_version("1.0.0").value();
    grant_plugin(grants, m);
    Store store;
    store.secrets = {"token"};
    testing_app::write_file(data_folder() / "store.toml", store_text(store).value());
    ASSERT_TRUE(secrets->write("ada.words/token", "s3cret"));
    remove_plugin(*app, "ada.words", false, 1.0);
    EXPECT_EQ(status(), "Couldn't remove ada.words: ada.words isn't installed");
    EXPECT_TRUE(plugin_table(*app).grants.plugins.contains("ada.words"));
    EXPECT_FALSE(secrets->read("ada.words/token").value().has_value());
}

TEST_F(PluginPackagesTest, ThePluginsPagesActionsPickAPackageLinkAFolderAndShowTheReadMe) {
    auto dialogs = std::make_shared<ScriptedDialogs>();
    app->dialogs = dialogs;
    // "Install a plugin": the picked package goes to the review; a cancelled picker does nothing.
    dialogs->answer({pack("1.2.0", nullptr)});
    settings_page_actions(*app, settings_action::InstallPluginFile{}, 1.0);
    ASSERT_TRUE(app->pending_dialog && std::holds_alternative<dialog_kind::InstallPlugin>(*app->pending_dialog));
    EXPECT_EQ(dialogs->requests().back().title, "Install a plugin");
    EXPECT_EQ(dialogs->requests().back().filter, (FileFilter{"tavrik plugin", {"tavrik-plugin"}}));
    app->pending_dialog.reset();
    dialogs->answer({});
    settings_page_actions(*app, settings_action::InstallPluginFile{}, 1.0);
    EXPECT_FALSE(app->pending_dialog);

    // "Load a plugin folder": linked, then asked about before it runs.
    source.write("dev/plugin.toml", manifest_text("0.1.0", "\"notes.read\""));
    source.write("dev/main.rn", "pub fn load() {}\n");
    source.write("dev/README.md", "# Words\n");
    dialogs->answer({source.root / "dev"});
    settings_page_actions(*app, settings_action::LinkPluginFolder{}, 1.0);
    EXPECT_EQ(status(), "ada.words: is linked: it reloads each time you save one of its files");
    ASSERT_TRUE(app->pending_dialog);
    const auto* prompt = std::get_if<dialog_kind::PluginAsks>(&*app->pending_dialog);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->body, "Words 0.1.0 by Ada, linked from a folder you're working on.");
    EXPECT_FALSE(plugin_table(*app).running_scripts.contains("ada.words"));
    app->pending_dialog.reset();
    settings_page_actions(*app, settings_action::ReviewPlugin{"ada.words"}, 1.0);
    EXPECT_TRUE(app->pending_dialog && std::holds_alternative<dialog_kind::PluginAsks>(*app->pending_dialog));

    app->settings_window_open = true;
    settings_page_actions(*app, settings_action::ShowPluginReadme{"ada.words"}, 1.0);
    EXPECT_FALSE(app->settings_window_open);
    ASSERT_FALSE(app->notes.empty());
    EXPECT_EQ(app->notes.back().path.filename(), "README.md");
}

// A system folder picker that the user takes a while to answer; the frame waits meanwhile.
struct SlowFolderPicker final : Dialogs {
    fs::path answer;
    std::chrono::milliseconds takes;
    SlowFolderPicker(fs::path a, std::chrono::milliseconds t) : answer(std::move(a)), takes(t) {}
    std::optional<fs::path> save_file(const FileDialogRequest&) override { return std::nullopt; }
    std::vector<fs::path> open_files(const FileDialogRequest&) override { return {}; }
    std::optional<fs::path> pick_folder(const FileDialogRequest&) override {
        std::this_thread::sleep_for(takes);  // the user reading the folders, not a wait on the app
        return answer;
    }
};

// A picked folder that can't be linked links nothing and says why: in the log, and on the
// status line for its whole time counted from when the picker closed, however long it was open.
TEST_F(PluginPackagesTest, AFolderThatCantBeLinkedSaysWhy) {
    source.write("dev/plugin.toml", manifest_text("0.1.0", "\"ui\", \"notes.read\", \"net\""));
    source.write("dev/main.rn", "pub fn load() {}\n");
    const std::string why = "it has problems: \u201cnet\u201d isn't a permission to list: naming hosts in [net] asks for it";
    constexpr auto kOpenFor = std::chrono::milliseconds(300);
    app->dialogs = std::make_shared<SlowFolderPicker>(source.root / "dev", kOpenFor);
    capture_log_for_tests(true);
    settings_page_actions(*app, settings_action::LinkPluginFolder{}, 1.0);
    const std::string logged = take_captured_log();
    capture_log_for_tests(false);

    EXPECT_EQ(status(), "Couldn't load that folder: " + why);
    const double closed = 1.0 + std::chrono::duration<double>(kOpenFor).count();
    EXPECT_GE(app->status.set_at, closed);
    EXPECT_TRUE(shown_status(app->status, closed + kStatusShownFor - 0.1)) << "gone before it was seen";
    EXPECT_NE(logged.find("WARN tavrik::plugins: Couldn't link a plugin folder: " + why), std::string::npos)
        << logged;
    EXPECT_EQ(fs::symlink_status(plugin_folder()).type(), fs::file_type::not_found);
    EXPECT_FALSE(app->pending_dialog);
    EXPECT_EQ(find_installed_plugin(plugin_table(*app), "ada.words"), nullptr);
}

// A plugin folder put in place or taken away behind the window's back (the command line's
// install and uninstall) reaches the plugin table, and so the Plugins page, once it is a
// second old; nothing changed reads nothing again.
TEST_F(PluginPackagesTest, ThePluginTableFollowsThePluginsFolder) {
    PluginTable& table = plugin_table(*app);
    ASSERT_EQ(find_installed_plugin(table, "ada.words"), nullptr);
    EXPECT_FALSE(follow_plugins_folder(*app));
    fs::create_directories(plugin_folder());
    std::ofstream(plugin_folder() / "plugin.toml") << manifest_text("1.0.0", "\"ui\"", true);
    std::ofstream(plugin_folder() / "main.rn") << "pub fn load() {}\n";
    EXPECT_FALSE(follow_plugins_folder(*app)) << "a folder written just now may be half written";
    EXPECT_EQ(find_installed_plugin(table, "ada.words"), nullptr);
    fs::last_write_time(plugin_folder(), fs::file_time_type::clock::now() - std::chrono::seconds(5));
    table.settings_pages_stale = false;
    EXPECT_TRUE(follow_plugins_folder(*app));
    EXPECT_NE(find_installed_plugin(table, "ada.words"), nullptr);
    EXPECT_TRUE(table.settings_pages_stale) << "the Plugins page is built again";
    EXPECT_FALSE(table.running_scripts.contains("ada.words")) << "a plugin new to the window isn't run unasked";
    EXPECT_FALSE(follow_plugins_folder(*app));
    fs::remove_all(plugin_folder());
    EXPECT_TRUE(follow_plugins_folder(*app));
    EXPECT_EQ(find_installed_plugin(table, "ada.words"), nullptr);
}

TEST_F(PluginPackagesTest, SwitchingAPluginBackOnAsksAboutEverythingAgain) {
    install(pack("1.2.0", nullptr, {}, "\"notes.read\", \"ui\""));
    ASSERT_TRUE(answer_plugin_dialog(*app, 0, 3.0));
    PluginTable& table = plugin_table(*app);
    ASSERT_TRUE(table.running_scripts.contains("ada.words"));

    settings_page_actions(*app, settings_action::SetPluginEnabled{"ada.words", false}, 4.0);
    EXPECT_FALSE(app->pending_dialog);
    EXPECT_FALSE(table.running_scripts.contains("ada.words"));
    EXPECT_FALSE(plugin_enabled(grants_on_disk(), "ada.words"));

    // Nothing new is asked, yet the prompt lists all of it, as on its first run; until the
    // person allows it, it stays off.
    for (const std::size_t answer : {std::size_t{1}, std::size_t{0}}) {
        SCOPED_TRACE(answer == 0 ? "allowed" : "declined");
        settings_page_actions(*app, settings_action::SetPluginEnabled{"ada.words", true}, 5.0);
        ASSERT_TRUE(app->pending_dialog);
        const auto* prompt = std::get_if<dialog_kind::PluginAsks>(&*app->pending_dialog);
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->title, "Allow Words to run?");
        EXPECT_EQ(prompt->heading, "IT WOULD BE ABLE TO");
        std::vector<std::string> lines;
        for (const dialog_kind::PluginAsk& ask : prompt->asks) lines.push_back(ask.label);
        EXPECT_EQ(lines, (std::vector<std::string>{"Your notes: read them", "It adds to tavrik: panels, tabs, status bar items, settings pages"}));
        EXPECT_FALSE(table.running_scripts.contains("ada.words"));
        EXPECT_FALSE(plugin_enabled(grants_on_disk(), "ada.words"));
        table.settings_pages_stale = false;
        ASSERT_TRUE(answer_plugin_dialog(*app, answer, 6.0));
        EXPECT_EQ(table.running_scripts.contains("ada.words"), answer == 0);
        EXPECT_EQ(plugin_enabled(grants_on_disk(), "ada.words"), answer == 0);
        EXPECT_EQ(table.settings_pages_stale, answer == 0);
    }
    EXPECT_EQ(status(), "Words is on");
}

TEST_F(PluginPackagesTest, APluginThatRunsNothingIsSwitchedWithoutAPrompt) {
    install(pack("1.2.0", nullptr, {}, "", false));
    EXPECT_FALSE(app->pending_dialog);
    settings_page_actions(*app, settings_action::SetPluginEnabled{"ada.words", true}, 4.0);
    EXPECT_FALSE(app->pending_dialog);
    // An id that isn't installed changes nothing.
    settings_page_actions(*app, settings_action::SetPluginEnabled{"ada.other", true}, 4.0);
    EXPECT_FALSE(app->pending_dialog);
    EXPECT_FALSE(grants_on_disk().plugins.contains("ada.other"));
}

TEST_F(PluginPackagesTest, APreviewLeavesThePluginsAsTheyAre) {
    const fs::path file = pack("1.2.0", nullptr);
    ASSERT_NE(review(file), nullptr);
    app->preview_mode = true;
    ASSERT_TRUE(answer_plugin_dialog(*app, 0, 2.0));
    EXPECT_EQ(status(), "A preview leaves your plugins as they are");
    EXPECT_FALSE(fs::exists(plugin_folder()));
    app->status.text.reset();
    app->pending_dialog = dialog_kind::RemovePlugin{"ada.words", "", ""};
    ASSERT_TRUE(answer_plugin_dialog(*app, 1, 2.0));
    EXPECT_EQ(status(), "A preview leaves your plugins as they are");
}

}  // namespace
}  // namespace tavrik
