// The API's modules and their gates: which modules and functions each permission set gives,
// in order, and that a call to a function left out fails when the script is compiled.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "script/api/install_api.h"
#include "script/api/test_app_run.h"
#include "script/api/tests/fixture_plugin.h"
#include "script/compile_script.h"
#include "script/compiler.h"
#include "shared/private_temp_dir.h"

namespace tavrik::script::api {
namespace {

using P = Permission;
namespace fs = std::filesystem;

// "name: f g h [T]" per module, the root shown as "tavrik", separated by " | ".
std::string layout(std::initializer_list<Permission> held) {
    PermissionSet set;
    for (Permission p : held) set.insert(p);
    Result<std::vector<Module>> modules = build_api(set);
    if (!modules) return "error: " + modules.error();
    std::string out;
    for (const Module& m : *modules) {
        if (!out.empty()) out += " | ";
        out += m.path().size() == 1 ? "tavrik" : m.path().back();
        out += ":";
        for (const Module::Entry& e : m.entries) out += e.function >= 0 ? " " + e.name : " [" + e.name + "]";
    }
    return out;
}

const std::string kRoot = "tavrik: [Event] [Method] [Command] [KeySource] [Key] [Icon] [Side] [Tone] [Zone] [Color] [Note]";
const std::string kEventsBase = "events: on off [Channel] channel";
const std::string kBaseAfterEvents =
    "store: get set remove | settings: get set on_suggest suggest | secrets: get set remove | json: parse text | "
    "toml: parse text | yaml: parse text front_matter | preview: on | perf: [Timer] start | "
    "time: now format parse ago after every cancel | "
    "math: pi sin cos tan asin acos atan atan2 hypot radians degrees exp ln log10 round floor ceil float abs min max "
    "clamp | tex: define remove";
const std::string kFilesBase = "files: read read_bytes write append list exists remove rename usage open show zip";
const std::string kLastBase =
    "icons: set draw | canvas: line path polygon circle dot rect fill_rect arc spin sway pulse bob drift fade blink "
    "moving keys ease | view: column columns caption note header fact stats chips row block progress button empty "
    "divider switch check input dropdown segmented pill sparkline tiles fold bars metrics range markdown code lanes "
    "space page";
const std::string kUi =
    "views: [Panel] [Tab] [Card] panel tab card | sections: [Section] add | status: [Status] add | tools: [Tool] add | "
    "zones: [Entry] [OwnZone] add open | dialogs: [Dialog] confirm prompt open | wizards: [Wizard] open | "
    "hidden: hide show list is_hidden | vault: is_sealed";

std::string base(const std::string& events, const std::string& files) {
    return kRoot + " | log: debug info warn error | " + events + " | " + kBaseAfterEvents + " | " + files + " | " +
           kLastBase;
}

TEST(ApiGates, EachPermissionSetGivesItsModulesAndFunctionsInOrder) {
    struct Case {
        const char* what;
        std::initializer_list<Permission> held;
        std::string expected;
    };
    const Case cases[] = {
        {"nothing held: the 18 base modules, no share, from, pickers or save", {}, base(kEventsBase, kFilesBase)},
        {"ui alone: the interface modules, hidden, vault and boards with only card",
         {P::Ui},
         base(kEventsBase, kFilesBase) + " | " + kUi + " | boards: [BoardCard] card"},
        {"notes.write alone: only the writing functions",
         {P::NotesWrite},
         base(kEventsBase, kFilesBase) +
             " | notes: write create rename delete | boards: write add update remove connect | "
             "drawings: write add update remove"},
        {"net alone: links without open, and net",
         {P::Net},
         base(kEventsBase, kFilesBase) + " | links: on_title title no_title | net: fetch encode"},
        {"links.open alone: links with open only", {P::LinksOpen}, base(kEventsBase, kFilesBase) + " | links: open"},
        {"clipboard.read alone", {P::ClipboardRead}, base(kEventsBase, kFilesBase) + " | clipboard: paste"},
        {"clipboard.write alone", {P::ClipboardWrite}, base(kEventsBase, kFilesBase) + " | clipboard: copy"},
        {"editor without keys.take",
         {P::Editor},
         base(kEventsBase, kFilesBase) + " | editor: path note text selection insert set_selection insert_snippet replace"},
        {"keys.take without editor adds nothing", {P::KeysTake}, base(kEventsBase, kFilesBase)},
        {"the share and hear groups, the pickers and save",
         {P::PluginsShare, P::PluginsHear, P::FilesPick, P::FilesSave},
         base(kEventsBase + " [Share] share [Heard] from",
              kFilesBase + " pick list_picked read_picked read_picked_bytes save")},
        {"files.read, files.write, keys and keys.which add nothing",
         {P::FilesRead, P::FilesWrite, P::Keys, P::KeysWhich},
         base(kEventsBase, kFilesBase)},
    };
    for (const Case& c : cases) EXPECT_EQ(layout(c.held), c.expected) << c.what;
}

TEST(ApiGates, EveryPermissionGivesAll41ModulesInOrder) {
    PermissionSet all;
    for (std::size_t i = 0; i < kPermissionCount; ++i) all.insert(static_cast<Permission>(i));
    Result<std::vector<Module>> modules = build_api(all);
    ASSERT_TRUE(modules) << modules.error();
    std::string names;
    for (const Module& m : *modules) names += (names.empty() ? "" : " ") + m.path().back();
    EXPECT_EQ(names,
              "tavrik log events store settings secrets json toml yaml preview perf time math tex files icons canvas "
              "view templates commands views sections status tools zones dialogs wizards hidden vault notes boards "
              "drawings editor notices clipboard links net ipc sound blocks accounts");
    std::string all_layout = layout({P::NotesRead, P::NotesWrite, P::Ui, P::Editor, P::KeysTake, P::Ipc});
    EXPECT_NE(all_layout.find("boards: [BoardCard] card read get current open write add update remove connect"),
              std::string::npos);
    EXPECT_NE(all_layout.find("editor: path note text selection insert set_selection take_keys insert_snippet replace"),
              std::string::npos);
    EXPECT_NE(all_layout.find("ipc: [Socket] [Event] [Closed] [Happening] connect"), std::string::npos);
}

TEST(ApiGates, AFunctionLeftOutFailsWhenTheScriptIsCompiledAtItsSpan) {
    Result<std::vector<Module>> modules = build_api(PermissionSet{});
    ASSERT_TRUE(modules);
    auto context = default_context();
    for (Module& m : *modules) ASSERT_TRUE(context->install(std::move(m)));
    CompileOutput out = compile(Source{"main.rn", "pub fn main() {\n    tavrik::notes::read(\"a.md\")\n}\n", ""},
                                *context, nullptr);
    EXPECT_FALSE(out.unit);
    ASSERT_FALSE(out.diagnostics.empty());
    // The call's path starts on the second line, after four spaces.
    EXPECT_EQ(out.diagnostics.front().span.start, 20u) << out.diagnostics.front().message;
}

// A script calling what its permissions leave out is told, for each function, the permission that
// opens that function: not the first one that opens its module, and also when the module is open
// but not that part of it.
TEST(ApiGates, ACallLeftOutNamesThePermissionThatOpensIt) {
    struct Case {
        const char* script;
        std::initializer_list<Permission> held;
        const char* error;  // the first line
    };
    const Case cases[] = {
        {"use tavrik::notes;\npub fn main() { notes::write(\"a.md\", \"x\") }\n", {P::Notify},
         "main.rn:1:5: error: `tavrik::notes::write` needs the notes.write permission: add it in plugin.toml, "
         "`permissions = [\"notes.write\", \"notify\"]`"},
        {"use tavrik::notes;\npub fn main() { notes::write(\"a.md\", \"x\") }\n", {P::NotesRead},
         "main.rn:2:17: error: `notes::write` needs the notes.write permission: add it in plugin.toml, "
         "`permissions = [\"notes.read\", \"notes.write\"]`"},
        {"use tavrik::notes;\npub fn main() { notes::read(\"a.md\") }\n", {P::NotesWrite},
         "main.rn:2:17: error: `notes::read` needs the notes.read permission: add it in plugin.toml, "
         "`permissions = [\"notes.read\", \"notes.write\"]`"},
        {"use tavrik::{clipboard, log};\npub fn main() { clipboard::copy(\"x\"); log::info(1) }\n", {},
         "main.rn:1:14: error: `tavrik::clipboard::copy` needs the clipboard.write permission: add it in plugin.toml, "
         "`permissions = [\"clipboard.write\"]`"},
        {"pub fn main() { tavrik::clipboard::paste() }\n", {},
         "main.rn:1:17: error: `tavrik::clipboard::paste` needs the clipboard.read permission: add it in plugin.toml, "
         "`permissions = [\"clipboard.read\"]`"},
        {"pub fn main() { tavrik::clipboard::paste() }\n", {P::ClipboardWrite},
         "main.rn:1:17: error: `tavrik::clipboard::paste` needs the clipboard.read permission: add it in plugin.toml, "
         "`permissions = [\"clipboard.read\", \"clipboard.write\"]`"},
        // Two calls, each with its own permission, and one line that adds both.
        {"use tavrik::notes;\npub fn main() { notes::read(\"a\"); notes::write(\"a\", \"b\") }\n", {},
         "main.rn:1:5: error: `tavrik::notes::read` needs the notes.read permission; `tavrik::notes::write` needs the "
         "notes.write permission: add them in plugin.toml, `permissions = [\"notes.read\", \"notes.write\"]`"},
        // A module opened by either of two, used for nothing the script names.
        {"use tavrik::notes;\npub fn main() { 1 }\n", {},
         "main.rn:1:5: error: `tavrik::notes` needs the notes.read or notes.write permission: add one in plugin.toml, "
         "`permissions = [\"notes.read\"]`"},
        {"use tavrik::views;\npub fn main() { views::panel(\"p\") }\n", {},
         "main.rn:1:5: error: `tavrik::views::panel` needs the ui permission: add it in plugin.toml, "
         "`permissions = [\"ui\"]`"},
        // A permission plugin.toml can't list says what to write there instead.
        {"pub fn main() { tavrik::net::fetch(\"https://a.example/\", #{}) }\n", {},
         "main.rn:1:17: error: `tavrik::net::fetch` needs the net permission: name the hosts it reaches in "
         "plugin.toml's [net] hosts"},
        // What no permission opens keeps saying so.
        {"use tavrik::notes;\npub fn main() { notes::nothing() }\n", {P::NotesRead},
         "main.rn:2:17: error: `notes::nothing` doesn't exist for this script (is its module installed?)"},
    };
    Result<fs::path> dir = private_temp_dir("tavrik-gates");
    ASSERT_TRUE(dir);
    PluginManifest manifest;
    manifest.main = "main.rn";
    // Asked for in plugin.toml but not allowed: there's nothing to add there.
    {
        std::ofstream(*dir / "main.rn", std::ios::trunc) << "pub fn main() { tavrik::clipboard::copy(\"x\") }\n";
        PluginManifest asking = manifest;
        asking.permissions.insert(P::ClipboardWrite);
        CompileScriptResult compiled = compile_script(*dir, asking, PermissionSet{}, build_api);
        ASSERT_EQ(compiled.errors.size(), 1u);
        EXPECT_EQ(compiled.errors[0].substr(0, compiled.errors[0].find('\n')),
                  "main.rn:1:17: error: `tavrik::clipboard::copy` needs the clipboard.write permission");
    }
    for (const Case& c : cases) {
        PermissionSet held;
        for (Permission p : c.held) held.insert(p);
        CompileScriptResult compiled = testing::compile_main(*dir, c.script, held);
        ASSERT_EQ(compiled.errors.size(), 1u) << c.script;
        EXPECT_EQ(compiled.errors[0].substr(0, compiled.errors[0].find('\n')), c.error) << c.script;
    }
    fs::remove_all(*dir);
}

TEST(ApiGates, MethodsCarryTheirArgumentNamesAndDocumentationLines) {
    PermissionSet set;
    set.insert(P::Ui);
    set.insert(P::Commands);
    const std::string dump = describe_api(set);
    for (const char* expected : {
             "    suggest(self, target, text, items)\n"
             "      /// What it suggests for `text` in its field `target`: a list of text, or\n",
             "    set(self, item)\n      /// Shows it, or changes it: `#{ icon, text, hint, command, zone, group, order, "
             "on, enabled, color }`.\n      ///\n      /// `command` is a command's id",
             "    links(self)\n      /// Its links: `#{ to, kind, line }`, `kind` being `note` (a wiki link,\n      /// "
             "or a link to a note) or `url`.\n",
             "    stop(self)\n      /// Stops it and counts it under its name: its milliseconds. Stopped\n",
             "    id(self)\n      /// Its full id, `plugin.<plugin id>.<key>`",
         }) {
        EXPECT_NE(dump.find(expected), std::string::npos) << expected;
    }
    std::size_t methods = 0;
    for (std::size_t at = dump.find("(self"); at != std::string::npos; at = dump.find("(self", at + 1)) ++methods;
    // 50 interface methods, 11 of Note, 3 of Key, 3 of Channel, 1 of Timer.
    EXPECT_EQ(methods, 68u);
}

}  // namespace
}  // namespace tavrik::script::api
