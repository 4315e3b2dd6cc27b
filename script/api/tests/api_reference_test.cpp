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

TEST(ApiReference, EveryFunctionEventPermissionAndManifestKeyIsDescribed) {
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

}  // namespace
}  // namespace tavrik::script::api
