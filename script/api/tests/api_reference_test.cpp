// The reference docs/plugins holds: every function, event, permission and plugin.toml key of
// the API described, the checked-in text the same as the program's, its examples working.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "plugin/manifest_reader/raw_manifest.h"
#include "script/api/api_reference.h"
#include "script/api/install_api.h"
#include "script/compile_script.h"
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

TEST(ApiReference, EveryFunctionEventPermissionAndManifestKeyIsDescribed) {
    const std::vector<std::string> gaps = api_reference_gaps();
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
