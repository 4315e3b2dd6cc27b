// The plugin subcommands' own steps and messages, over a stand-in for the packages library;
// the signers subcommands over the real signers log.

#include "app/process/command_line/plugin_command.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/process/command_line/package_plugin_tools.h"
#include "app/process/instance/instance_listener.h"
#include "app/tests/app_test_util.h"
#include "plugin/package/tests/package_test_util.h"
#include "plugin/grants_file.h"
#include "plugin/plugin_folders.h"
#include "plugin/signers_file.h"
#include "plugin/signers_log.h"
#include "plugin/tools_seam/plugin_tools.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;
using testing_app::read_file;
using testing_app::write_file;

struct FakeTools final : PluginTools {
    LoadedPlugin plugin{".", "you.word-goal", "Word goal", "1.2.0", "main.rn", {}};
    std::optional<Problems> load_problems;
    std::optional<Problems> file_problems;
    ScriptCheck script{true, "", {}};
    std::size_t package_bytes = 1;
    std::optional<std::string> installed;
    std::optional<std::string> refuse_trust;
    mutable std::optional<Pinned> trust_asked_with;
    mutable int installs = 0;

    bool available() const override { return true; }
    PluginLoad load_installed_plugin(const stdfs::path&) const override {
        if (load_problems) return *load_problems;
        return plugin;
    }
    std::vector<PluginLoad> list_plugin_folders(const stdfs::path&) const override { return {}; }
    std::variant<PackFiles, Problems> plugin_files(const stdfs::path&) const override {
        if (file_problems) return *file_problems;
        return PackFiles{{"plugin.toml", "main.rn"}};
    }
    ScriptCheck compile_script(const stdfs::path&, const LoadedPlugin&) const override { return script; }
    std::variant<PackedPlugin, Problems> pack_plugin(const stdfs::path&, const SigningKey*) const override {
        return PackedPlugin{plugin.id + "-" + plugin.version + ".tavrik-plugin", std::string(package_bytes, 'p')};
    }
    Result<LoadedPlugin> link_dev_plugin(const stdfs::path&, const stdfs::path&) const override { return plugin; }
    std::variant<PackageReview, Problems> check_package(const std::string& bytes) const override {
        if (bytes == "broken") return Problems{"it isn't a package", "no signature"};
        return PackageReview{plugin, std::nullopt, nullptr};
    }
    Result<Pinned> check_update_trust(const PackageReview&, const std::optional<Pinned>& pinned) const override {
        trust_asked_with = pinned;
        if (refuse_trust) return make_error(*refuse_trust);
        return Pinned{OneKey{std::string(64, 'a')}};
    }
    std::optional<LoadedPlugin> read_installed_manifest(const stdfs::path&, std::string_view) const override {
        if (!installed) return std::nullopt;
        LoadedPlugin copy = plugin;
        copy.version = *installed;
        return copy;
    }
    Result<stdfs::path> install_package(const PackageReview&, const stdfs::path& home) const override {
        ++installs;
        return home / "plugins" / plugin.id;
    }
    Result<void> delete_installed_plugin(const stdfs::path&, std::string_view, bool) const override { return {}; }
};

struct Ran {
    int code;
    std::string out;
    std::string err;
};

Ran run(const PluginCommand& command, const PluginTools& tools) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int code = run_plugin_command(command, tools);
    std::string out = testing::internal::GetCapturedStdout();
    return {code, out, testing::internal::GetCapturedStderr()};
}

class PluginCommands : public testing::Test {
protected:
    testing_app::TempHomes homes;
    FakeTools tools;
    void SetUp() override { ::unsetenv("TAVRIK_SIGNING_KEY"); }
};

TEST_F(PluginCommands, CheckReportsEveryProblemOrSaysItIsReady) {
    PluginCommand check{PluginCommand::Check{stdfs::path("you.word-goal")}};
    tools.load_problems = Problems{"there's no plugin.toml in its folder", "second"};
    Ran r = run(check, tools);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "tavrik plugin check: you.word-goal has problems:\n  - there's no plugin.toml in its folder\n  - second\n");
    tools.load_problems.reset();
    tools.file_problems = Problems{"a link can't be packed"};
    EXPECT_EQ(run(check, tools).err, "tavrik plugin check: it can't be packed:\n  - a link can't be packed\n");
    tools.file_problems.reset();
    tools.script = {false, "", {"line 3: no such function", "line 9: missing )"}};
    EXPECT_EQ(run(check, tools).err,
              "tavrik plugin check: its script doesn't compile:\nline 3: no such function\nline 9: missing )\n");
    tools.script = {true, "line 2: unused", {}};
    r = run(check, tools);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "line 2: unused\n");
    EXPECT_EQ(r.out, "Word goal 1.2.0 is ready to pack\n");
    // No main script: nothing is compiled.
    tools.plugin.main.reset();
    tools.script = {false, "", {"never"}};
    EXPECT_EQ(run(check, tools).out, "Word goal 1.2.0 is ready to pack\n");
    // An id that isn't its folder's name is ready still, with a warning; "." is the folder it names.
    tools.script = {true, "", {}};
    for (const char* folder : {"elsewhere", "sub/elsewhere/", "elsewhere/."}) {
        r = run(PluginCommand{PluginCommand::Check{stdfs::path(folder)}}, tools);
        EXPECT_EQ(r.code, 0) << folder;
        EXPECT_EQ(r.err, "warning: its id “you.word-goal” isn't its folder's name “elsewhere”: installed, its folder is "
                         "named “you.word-goal”\n") << folder;
        EXPECT_EQ(r.out, "Word goal 1.2.0 is ready to pack\n") << folder;
    }
}

TEST_F(PluginCommands, PackRefusesWhatCheckRefusesAndWritesNothing) {
    const stdfs::path out = homes.root / "out";
    struct Row {
        const char* what;
        void (*set)(FakeTools&);
    };
    const Row rows[] = {
        {"a manifest with problems", [](FakeTools& t) { t.load_problems = Problems{"there's no plugin.toml in its folder"}; }},
        {"a file it can't pack", [](FakeTools& t) { t.file_problems = Problems{"a link can't be packed"}; }},
        {"a syntax error", [](FakeTools& t) { t.script = {false, "", {"main.rn:3:1: error: expected `}`"}}; }},
        {"a module its permissions don't open",
         [](FakeTools& t) { t.script = {false, "", {"main.rn:1:5: error: `tavrik::notes` needs the notes.read permission"}}; }},
    };
    for (const Row& row : rows) {
        FakeTools t;
        row.set(t);
        Ran check = run(PluginCommand{PluginCommand::Check{stdfs::path("dir")}}, t);
        Ran pack = run(PluginCommand{PluginCommand::Pack{stdfs::path("dir"), out, true}}, t);
        EXPECT_EQ(check.code, 1) << row.what;
        EXPECT_EQ(pack.code, 1) << row.what;
        EXPECT_EQ(pack.err.substr(pack.err.find(':')), check.err.substr(check.err.find(':'))) << row.what;
        EXPECT_FALSE(stdfs::exists(out)) << row.what;
    }
}

TEST_F(PluginCommands, PackWritesThePackageAndItsSizeInKiB) {
    const stdfs::path out = homes.root / "out" / "deep";
    for (auto [bytes, kib] : {std::pair<std::size_t, int>{1, 1}, {1024, 1}, {1025, 2}}) {
        tools.package_bytes = bytes;
        Ran r = run(PluginCommand{PluginCommand::Pack{std::nullopt, out, true}}, tools);
        const stdfs::path file = out / "you.word-goal-1.2.0.tavrik-plugin";
        EXPECT_EQ(r.out, "Packed " + file.string() + " (" + std::to_string(kib) + " KiB), unsigned\n") << bytes;
        EXPECT_EQ(read_file(file).size(), bytes);
    }
    // Signed with the key from the environment, named by its fingerprint.
    ::setenv("TAVRIK_SIGNING_KEY", "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60", 1);
    Ran signed_ = run(PluginCommand{PluginCommand::Pack{std::nullopt, out, false}}, tools);
    ::unsetenv("TAVRIK_SIGNING_KEY");
    EXPECT_TRUE(signed_.out.ends_with("KiB), signed by key 21fe 31df a154 a261\n")) << signed_.out;
}

// With tavrik open on the same home, the install is handed to its window, which shows it.
TEST_F(PluginCommands, InstallTellsTheOpenWindow) {
    const stdfs::path package = homes.root / "p.tavrik-plugin";
    write_file(package, "bytes");
    InstanceClaim claim = claim_instance(homes.config_home(), {});
    ASSERT_TRUE(std::holds_alternative<instance_claim::Primary>(claim));
    Receiver<InstanceRequest> window =
        start_instance_listener(std::move(std::get<instance_claim::Primary>(claim).instance), nullptr);
    const std::string folder = (homes.config_home() / "plugins" / "you.word-goal").string();
    PluginCommand install{PluginCommand::Install{package, false}};
    Ran first = run(install, tools);
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.out, "Installed Word goal 1.2.0 (unsigned) in " + folder +
                             ". The open tavrik window was told: press Review on its notice to turn it on.\n");
    Received<InstanceRequest> told = window.recv_for(std::chrono::seconds(2));
    ASSERT_TRUE(told.has_value());
    EXPECT_EQ(installed_plugin_of(*told.value), "you.word-goal");
    // Once allowed, an update needs no Review.
    const stdfs::path grants_path = grants_toml_path(homes.config_home());
    toml::ReadResult<Grants> grants = parse_grants(read_file(grants_path));
    ASSERT_TRUE(grants);
    grants->plugins["you.word-goal"] = Grant{};
    write_file(grants_path, grants_text(grants.value()).value());
    EXPECT_EQ(run(install, tools).out, "Installed Word goal 1.2.0 (unsigned) in " + folder + ". The open tavrik window was told.\n");
}

TEST_F(PluginCommands, InstallPinsTheSignersInAGrantsFileWrittenWhole) {
    const stdfs::path package = homes.root / "p.tavrik-plugin";
    write_file(package, "bytes");
    PluginCommand install{PluginCommand::Install{package, false}};
    Ran r = run(install, tools);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Installed Word goal 1.2.0 (unsigned) in " + (homes.config_home() / "plugins" / "you.word-goal").string() +
                         ". Open tavrik to turn it on.\n");
    const stdfs::path grants_path = grants_toml_path(homes.config_home());
    toml::ReadResult<Grants> grants = parse_grants(read_file(grants_path));
    ASSERT_TRUE(grants);
    EXPECT_EQ(grants->signers.at("you.word-goal"), Pinned{OneKey{std::string(64, 'a')}});
    for (const auto& entry : stdfs::directory_iterator(grants_path.parent_path())) {
        EXPECT_EQ(entry.path().filename().string().find("tmp"), std::string::npos) << entry.path();
    }
    // The second install is judged against what the first pinned.
    tools.installed = "1.2.0";
    EXPECT_EQ(run(install, tools).code, 0);
    EXPECT_TRUE(tools.trust_asked_with);
    tools.installed = "1.10.0";
    r = run(install, tools);
    EXPECT_EQ(r.err, "tavrik plugin install: you.word-goal: it's version 1.2.0, older than the 1.10.0 you have "
                     "(--downgrade installs it anyway)\n");
    EXPECT_EQ(run(PluginCommand{PluginCommand::Install{package, true}}, tools).code, 0);
    tools.refuse_trust = "its signer isn't one it had";
    EXPECT_EQ(run(install, tools).err, "tavrik plugin install: you.word-goal: its signer isn't one it had\n");
    write_file(package, "broken");
    EXPECT_EQ(run(install, tools).err,
              "tavrik plugin install: it can't be installed:\n  - it isn't a package\n  - no signature\n");
    r = run(PluginCommand{PluginCommand::Install{homes.root / "missing", false}}, tools);
    EXPECT_TRUE(r.err.starts_with("tavrik plugin install: couldn't read " + (homes.root / "missing").string() + ": ")) << r.err;
}

// A grants file just under its cap: an install refused by the cap lays down nothing, so a later
// package of that id by another key (asking for more) is a first install, not an update of a
// copy left unpinned; a signed copy already there with no pin refuses any install of its id.
TEST_F(PluginCommands, AnInstallRefusedByTheGrantsCapLeavesNothing) {
    using namespace testing_package;
    const PluginTools& real = package_plugin_tools();
    ASSERT_TRUE(real.available());
    const stdfs::path home = homes.config_home();
    const stdfs::path plugins = home / "plugins";
    auto pack = [&](const SigningKey& key, const std::string& extra, const std::string& name) {
        Folder src;
        src.write("plugin.toml", kManifest + extra);
        src.write("main.rn", "pub fn main() {}\n");
        auto packed = real.pack_plugin(src.root, &key);
        if (auto* problems = std::get_if<Problems>(&packed)) ADD_FAILURE() << problems->front();
        const stdfs::path file = homes.root / name;
        write_file(file, std::get<PackedPlugin>(packed).bytes);
        return file;
    };
    const SigningKey mine = key_of(3), theirs = key_of(4);
    const stdfs::path first = pack(mine, "", "mine.tavrik-plugin");
    const stdfs::path wider = pack(theirs, "permissions = [\"notes.read\", \"notes.write\", \"commands\"]\n", "theirs.tavrik-plugin");

    // Filled with one-key pins until one more pin of any kind passes the cap.
    Grants full;
    auto pin_for = [](std::size_t i) {
        std::string n = std::to_string(i);
        return "p" + std::string(7 - n.size(), '0') + n + ".fill";
    };
    const std::size_t base = grants_text(full)->size();
    full.signers[pin_for(0)] = OneKey{std::string(64, 'c')};
    const std::size_t each = grants_text(full)->size() - base;
    for (std::size_t i = 1; base + (i + 1) * each <= kMaxGrantsBytes; ++i) full.signers[pin_for(i)] = OneKey{std::string(64, 'c')};
    const std::string full_text = grants_text(full).value();
    ASSERT_LT(kMaxGrantsBytes - full_text.size(), each);
    stdfs::create_directories(plugins);
    write_file(grants_toml_path(home), full_text);

    Ran r = run(PluginCommand{PluginCommand::Install{first, false}}, real);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("the grants file would be over"), std::string::npos) << r.err;
    std::vector<std::string> left;
    for (const auto& entry : stdfs::directory_iterator(plugins)) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"grants.toml"});
    EXPECT_EQ(read_file(grants_toml_path(home)), full_text);

    // Room again: the other key's package is a first install and pins its own key.
    write_file(grants_toml_path(home), *grants_text(Grants{}));
    r = run(PluginCommand{PluginCommand::Install{wider, false}}, real);
    ASSERT_EQ(r.code, 0) << r.err;
    toml::ReadResult<Grants> pinned = parse_grants(read_file(grants_toml_path(home)));
    ASSERT_TRUE(pinned);
    ASSERT_TRUE(pinned_signers(pinned.value(), "ada.words"));
    EXPECT_EQ(pinned_signers(pinned.value(), "ada.words")->keys, std::vector<std::string>{theirs.public_hex()});
    // ...and my key's package can't replace it.
    EXPECT_EQ(run(PluginCommand{PluginCommand::Install{first, false}}, real).code, 1);

    // A signed copy whose pin was lost (an older build's refusal, a grants file moved aside):
    // no install of its id goes through until that copy is removed.
    write_file(grants_toml_path(home), *grants_text(Grants{}));
    const std::string signature = read_file(plugins / "ada.words" / "SIGNATURE");
    for (const stdfs::path& package : {first, wider}) {
        r = run(PluginCommand{PluginCommand::Install{package, false}}, real);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(std::string(unpinned_copy_text)), std::string::npos) << r.err;
    }
    EXPECT_EQ(read_file(plugins / "ada.words" / "SIGNATURE"), signature);
    ASSERT_EQ(run(PluginCommand{PluginCommand::Uninstall{"ada.words", true}}, real).code, 0);
    EXPECT_EQ(run(PluginCommand{PluginCommand::Install{first, false}}, real).code, 0);
}

TEST_F(PluginCommands, UninstallForgetsTheGrantsAndSaysWhatWasKept) {
    Grants grants;
    grants.plugins["you.word-goal"].enabled = true;
    grants.plugins["other.plugin"].enabled = true;
    grants.signers["you.word-goal"] = OneKey{std::string(64, 'b')};
    stdfs::create_directories(grants_toml_path(homes.config_home()).parent_path());
    write_file(grants_toml_path(homes.config_home()), *grants_text(grants));
    Ran r = run(PluginCommand{PluginCommand::Uninstall{"you.word-goal", true}}, tools);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Removed you.word-goal; its data is kept\n");
    EXPECT_EQ(r.err, "");
    toml::ReadResult<Grants> after = parse_grants(read_file(grants_toml_path(homes.config_home())));
    ASSERT_TRUE(after);
    EXPECT_FALSE(after->plugins.contains("you.word-goal"));
    EXPECT_TRUE(after->plugins.contains("other.plugin"));
    EXPECT_FALSE(after->signers.contains("you.word-goal"));
    EXPECT_EQ(run(PluginCommand{PluginCommand::Uninstall{"you.word-goal", false}}, tools).out, "Removed you.word-goal and its data\n");
    EXPECT_EQ(run(PluginCommand{PluginCommand::Uninstall{"You.x", false}}, tools).code, 1);
}

PluginCommand signers(SignersCommand::List c) { return PluginCommand{PluginCommand::Signers{SignersCommand{c}}}; }
PluginCommand signers(SignersCommand::Add c) { return PluginCommand{PluginCommand::Signers{SignersCommand{c}}}; }
PluginCommand signers(SignersCommand::Remove c) { return PluginCommand{PluginCommand::Signers{SignersCommand{c}}}; }
PluginCommand signers(SignersCommand::Rotate c) { return PluginCommand{PluginCommand::Signers{SignersCommand{c}}}; }

TEST_F(PluginCommands, SignersListAddRemoveAndRotate) {
    const stdfs::path folder = homes.root / "you.word-goal";
    stdfs::create_directories(folder);
    PluginCommand list = signers(SignersCommand::List{folder});
    EXPECT_EQ(run(list, tools).out,
              "Word goal has no signers.toml: its updates have to be signed by the key its first package was signed with.\n");
    PluginCommand keygen{PluginCommand::Keygen{false, false}};
    ASSERT_EQ(run(keygen, tools).code, 0);
    Result<SigningKey> mine = load_signing_key();
    ASSERT_TRUE(mine);
    const std::string fingerprint = key_fingerprint(mine->public_hex());
    EXPECT_EQ(run(list, tools).out, "Word goal has no signers.toml: its updates have to be signed by the key its first "
                                    "package was signed with (yours is " + fingerprint + ").\n");

    // A teammate's key added: the author's own key comes first in a new log.
    SigningKey mate = SigningKey::generate();
    Ran r = run(signers(SignersCommand::Add{mate.public_hex(), folder}), tools);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, key_fingerprint(mate.public_hex()) +
                         " may sign its updates now. Pack and publish a version with signers.toml for it to count.\n");
    r = run(list, tools);
    EXPECT_EQ(r.out, "Keys that may sign Word goal's updates:\n  " + fingerprint + "  " + mine->public_hex() + "  (you)\n  " +
                         key_fingerprint(mate.public_hex()) + "  " + mate.public_hex() + "\n");

    // Removed by its fingerprint, typed in capitals without spaces.
    std::string typed;
    for (char c : key_fingerprint(mate.public_hex())) {
        if (c != ' ') typed += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    r = run(signers(SignersCommand::Remove{typed, folder}), tools);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(r.out.ends_with(" can't sign its updates any more. Pack and publish a version with signers.toml for it to count.\n"));
    r = run(signers(SignersCommand::Remove{"abcd 0123", folder}), tools);
    EXPECT_EQ(r.err, "tavrik plugin signers: that isn't a key (64 hex digits), or the fingerprint of one of its signers\n");
    const std::string before = read_file(folder / "signers.toml");

    // Rotate: refused without an old key, and then the log hands over to the new key.
    r = run(signers(SignersCommand::Rotate{folder}), tools);
    EXPECT_EQ(r.err, "tavrik plugin signers: there's no old key to hand over from: tavrik plugin keygen --rotate makes a "
                     "new key and keeps the old one for this\n");
    EXPECT_EQ(read_file(folder / "signers.toml"), before);
    ASSERT_EQ(run(PluginCommand{PluginCommand::Keygen{true, false}}, tools).code, 0);
    Result<SigningKey> fresh = load_signing_key();
    ASSERT_TRUE(fresh);
    r = run(signers(SignersCommand::Rotate{folder}), tools);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Word goal hands over from your old key (" + fingerprint + ") to your new one (" +
                         key_fingerprint(fresh->public_hex()) +
                         "). Pack and publish it: from then on only the new key can sign its updates.\n");
    EXPECT_EQ(run(list, tools).out, "Keys that may sign Word goal's updates:\n  " + key_fingerprint(fresh->public_hex()) +
                                        "  " + fresh->public_hex() + "  (you)\n");
    Result<std::optional<SignersLog>> log = read_signers_file(folder);
    ASSERT_TRUE(log && *log);
    EXPECT_TRUE(check_signers_log(**log, "you.word-goal"));
}

TEST_F(PluginCommands, WithoutThePackagesLibraryEachSaysSo) {
    for (const PluginCommand& c : {PluginCommand{PluginCommand::Check{}}, PluginCommand{PluginCommand::Dev{}},
                                   PluginCommand{PluginCommand::Install{homes.root, false}}, signers(SignersCommand::List{})}) {
        Ran r = run(c, plugin_tools());
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.ends_with(": plugin packages aren't in this build\n") || r.err.find("couldn't read") != std::string::npos)
            << r.err;
    }
}

}  // namespace
}  // namespace tavrik
