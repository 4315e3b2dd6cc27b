// The reference docs/plugins holds: every function, event, permission and plugin.toml key of
// the API described, the checked-in text the same as the program's, its examples working.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "plugin/manifest_reader/raw_manifest.h"
#include "script/api/api_reference.h"
#include "script/api/install_api.h"
#include "script/compile_script.h"
#include "script/module.h"
#include "script/names.h"
#include "shared/private_temp_dir.h"

namespace tavrik::script::api {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Commas inside a handler's "fn(a, b)" don't part arguments.
std::size_t arg_count(std::string_view args) {
    if (args.empty()) return 0;
    std::size_t count = 1;
    int depth = 0;
    for (char c : args) {
        if (c == '(') ++depth;
        else if (c == ')') --depth;
        else if (c == ',' && depth == 0) ++count;
    }
    return count;
}

// What the API has and the reference doesn't describe, or describes and the API lacks.
std::vector<std::string> reference_gaps() {
    std::vector<std::string> gaps;
    PermissionSet every;
    for (std::size_t n = 0; n < kPermissionCount; ++n) every.insert(static_cast<Permission>(n));
    Result<std::vector<Module>> all = build_api(every);
    if (!all) return {all.error()};
    std::set<std::string, std::less<>> registered;
    for (const Module& m : *all) {
        std::string path;
        for (std::size_t i = 1; i < m.path().size(); ++i) path += m.path()[i] + "::";
        for (const Module::Entry& e : m.entries) {
            if (e.function < 0) continue;
            const std::string name = path + e.name;
            registered.insert(name);
            const auto doc = std::find_if(function_docs().begin(), function_docs().end(),
                                          [&](const FunctionDoc& d) { return d.name == name; });
            if (doc == function_docs().end()) {
                gaps.push_back(name + " has no entry");
                continue;
            }
            const int arity = m.natives[static_cast<std::size_t>(e.function)].arity;
            if (arity >= 0 && arg_count(doc->args) != static_cast<std::size_t>(arity))
                gaps.push_back(name + " takes " + std::to_string(arity) + " arguments, its entry names " +
                               std::to_string(arg_count(doc->args)));
        }
    }
    for (const FunctionDoc& d : function_docs())
        if (!registered.contains(d.name)) gaps.push_back(std::string(d.name) + " is described but not in the API");
    // Every type with methods or fields: an entry with an example, and words for each method.
    std::set<std::string, std::less<>> types;
    for (const Module& m : *all) {
        std::string path;
        for (std::size_t i = 1; i < m.path().size(); ++i) path += m.path()[i] + "::";
        if (path.empty()) path = "tavrik::";
        for (const Module::Entry& e : m.entries) {
            if (e.type < 0) continue;
            const HostType& t = m.types[static_cast<std::size_t>(e.type)];
            const std::string name = path + e.name;
            types.insert(name);
            for (const auto& [method, index] : t.methods) {
                const std::vector<std::string>& docs = m.natives[static_cast<std::size_t>(index)].docs;
                if (std::all_of(docs.begin(), docs.end(), [](const std::string& line) {
                        return line.find_first_not_of(' ') == std::string::npos;
                    }))
                    gaps.push_back(name + "." + method + " has no words");
            }
            if (t.methods.empty() && t.getters.empty()) continue;
            const auto doc = std::find_if(type_docs().begin(), type_docs().end(),
                                          [&](const TypeDoc& d) { return d.name == name; });
            if (doc == type_docs().end() || doc->example.empty()) gaps.push_back("type " + name + " has no example");
        }
    }
    for (const TypeDoc& d : type_docs())
        if (!types.contains(d.name)) gaps.push_back("type " + std::string(d.name) + " is described but not in the API");
    for (std::string_view variant : name_tables::kEventVariants) {
        if (std::none_of(event_docs().begin(), event_docs().end(), [&](const EventDoc& d) { return d.variant == variant; }))
            gaps.push_back("Event::" + std::string(variant) + " has no entry");
    }
    for (std::string_view key : manifest_keys()) {
        if (std::none_of(manifest_docs().begin(), manifest_docs().end(), [&](const ManifestDoc& d) { return d.key == key; }))
            gaps.push_back("plugin.toml's " + std::string(key) + " has no entry");
    }
    for (std::size_t n = 0; n < kPermissionCount; ++n) {
        if (permission_description(static_cast<Permission>(n)).empty())
            gaps.push_back(std::string(permission_name(static_cast<Permission>(n))) + " has no words");
    }
    return gaps;
}

TEST(ApiReference, EveryFunctionTypeMethodEventPermissionAndManifestKeyIsDescribed) {
    const std::vector<std::string> gaps = reference_gaps();
    std::string shown;
    for (const std::string& g : gaps) shown += g + "\n";
    EXPECT_TRUE(gaps.empty()) << shown;
}

TEST(ApiReference, TheCheckedInReferenceIsTheProgramsOwn) {
    const std::optional<std::string> text = api_reference();
    ASSERT_TRUE(text);
    EXPECT_EQ(read_file(fs::path(TAVRIK_SOURCE_DIR) / "docs/plugins/api.md"), *text)
        << "write it again with: tavrik plugin api > docs/plugins/api.md";
    const std::optional<std::string> notes = api_reference("notes");
    ASSERT_TRUE(notes);
    EXPECT_NE(notes->find("`notes::read(path: text)` → Option<Note> — notes.read."), std::string::npos) << *notes;
    EXPECT_EQ(api_reference("tavrik::notes"), notes);
    EXPECT_FALSE(api_reference("nowhere"));
}

TEST(ApiReference, EachManifestExampleReadsAsPluginToml) {
    const std::string required =
        "id = \"ada.words\"\nname = \"Words\"\nversion = \"1.0.0\"\nauthor = \"Ada\"\nlicense = \"MIT\"\n";
    for (const ManifestDoc& d : manifest_docs()) {
        std::string example(d.example);
        for (std::size_t at; (at = example.find("\n  ")) != std::string::npos;) example.replace(at, 3, "\n");
        const bool top_key = d.key == "id" || d.key == "name" || d.key == "version" || d.key == "author" || d.key == "license";
        const std::string text = top_key ? example + "\n" : required + example + "\n";
        auto read = read_raw_manifest(top_key ? required : text);
        EXPECT_TRUE(read) << d.key << ":\n" << text << "\n" << (read ? "" : read.error().render());
    }
}

TEST(ApiReference, TheExampleScriptCompilesWithThePermissionsItNames) {
    const std::string text = *api_reference();
    const std::size_t start = text.find("```rust\n") + 8;
    const std::string script = text.substr(start, text.find("```", start) - start);
    Result<fs::path> dir = private_temp_dir("api-example");
    ASSERT_TRUE(dir);
    std::ofstream(*dir / "main.rn") << script;
    PluginManifest manifest;
    manifest.main = "main.rn";
    PermissionSet held;
    for (Permission p : {Permission::Commands, Permission::Notify, Permission::Ui, Permission::NotesRead}) held.insert(p);
    CompileScriptResult compiled = compile_script(*dir, manifest, held, build_api);
    fs::remove_all(*dir);
    ASSERT_TRUE(compiled.script) << compiled.errors[0] << "\n" << script;
}


// Each type's methods are listed under it with their arguments and words, then its example.
TEST(ApiReference, ATypeShowsItsMethodsFieldsAndExample) {
    const std::optional<std::string> views = api_reference("views");
    ASSERT_TRUE(views);
    for (const char* line : {"- type `Panel` — A side panel of the plugin's own",
                             "  - `panel.on_click(handler)` — `handler(target, path)` when something in it with a "
                             "`target` is clicked.",
                             "  - `panel.menu(key, options, run)` — Adds an item",
                             "  ```rust\n  use tavrik::{notes, view, views, Icon};\n",
                             "  - `tab.open()` — Opens it, in a tab."})
        EXPECT_NE(views->find(line), std::string::npos) << line << "\n" << *views;
    const std::optional<std::string> ipc = api_reference("ipc");
    ASSERT_TRUE(ipc);
    EXPECT_NE(ipc->find("\n  - fields: `socket`, `kind`, `bytes`, `why`, `says`\n"), std::string::npos)
        << *ipc;
    EXPECT_NE(ipc->find("- type `Closed`\n  - variants: `Gone`,"), std::string::npos) << *ipc;
}

// Every script of the reference, the types' examples and the panel's buttons among them,
// compiles with every permission.
TEST(ApiReference, EveryExampleScriptCompiles) {
    const std::string text = *api_reference();
    PermissionSet every;
    for (std::size_t n = 0; n < kPermissionCount; ++n) every.insert(static_cast<Permission>(n));
    Result<fs::path> dir = private_temp_dir("api-examples");
    ASSERT_TRUE(dir);
    PluginManifest manifest;
    manifest.main = "main.rn";
    std::size_t count = 0;
    for (std::size_t at = text.find("```rust\n"); at != std::string::npos; at = text.find("```rust\n", at + 1)) {
        // A type's example is indented under its entry.
        const std::size_t line_start = text.rfind('\n', at) + 1;
        const std::string indent = text.substr(line_start, at - line_start);
        const std::size_t start = at + 8;
        const std::size_t end = text.find(indent + "```", start);
        ASSERT_NE(end, std::string::npos);
        std::string script;
        std::size_t from = start;
        while (from < end) {
            std::size_t eol = text.find('\n', from);
            std::string line = text.substr(from, eol - from);
            if (line.starts_with(indent)) line.erase(0, indent.size());
            script += line + "\n";
            from = eol + 1;
        }
        std::ofstream(*dir / "main.rn", std::ios::trunc) << script;
        CompileScriptResult compiled = compile_script(*dir, manifest, every, build_api);
        EXPECT_TRUE(compiled.script) << (compiled.errors.empty() ? "" : compiled.errors[0]) << "\n" << script;
        ++count;
    }
    fs::remove_all(*dir);
    EXPECT_GE(count, type_docs().size() + 2);
}

// The limits a plugin meets, each with its number as the script host enforces it.
TEST(ApiReference, TheLimitsAreWrittenDownWithTheirNumbers) {
    const std::string text = *api_reference();
    for (const char* line : {
             "- Each call (a handler, `ready()`, a command) may run 1,000,000 instructions of the script, and a view "
             "function 5,000,000: a loop of 100,000 steps passes, one of 1,000,000 is halted",
             "- A script's values may take 64 MiB;",
             "- 3 failed calls in 60 seconds stop the plugin",
             "- Notices: 5 in 10 seconds; the rest go to the plugin's log.",
             "- Timers: `time::every` repeats at most once a second, and at most 32 timers wait at once;",
             "- `time::now()` is whole seconds since 1970, an integer;",
             "- `time::now()` → integer — every plugin. The time now, in whole seconds since 1970",
             // From the constants the frame loop and the icon check use.
             "`note.changed` comes while the person types, not per key: at most once every 0.25 seconds for each note.",
             "The shapes are drawn in the icon's 16 by 16 box: each coordinate from -4 to 20,",
             // The permissions plugin.toml's sections give, each with the section that gives it.
             "- `net`: Connect to the internet, only to the sites it names. To have it, name the hosts it reaches in "
             "plugin.toml's [net] hosts.\n",
             "- `markdown`: Draw its own kinds of blocks in your notes",
             "- `plugins.hear`: Hear what the plugins it names share.",
             "- `ipc`: Talk to programs on this computer",
             "## What changed for plugins\n",
         })
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

}  // namespace
}  // namespace tavrik::script::api
