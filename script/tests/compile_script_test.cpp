// Compiling a plugin's script from its folder, and the module loader behind it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "script/compile_script.h"
#include "script/module_loader.h"
#include "script/vm.h"

namespace tavrik::script {
namespace {

namespace fs = std::filesystem;

class PluginFolder : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tavrik-script-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    void write(const std::string& rel, const std::string& text) {
        fs::create_directories((dir_ / rel).parent_path());
        std::ofstream(dir_ / rel) << text;
    }
    CompileScriptResult compile(std::optional<std::string> main, InstallApi api = nullptr,
                                PermissionSet permissions = {}) {
        PluginManifest manifest;
        manifest.main = std::move(main);
        return compile_script(dir_, manifest, permissions, api);
    }
    fs::path dir_;
};

// Like the application's installer: tavrik::views only with the ui permission.
Result<std::vector<Module>> views_api(const PermissionSet& permissions) {
    std::vector<Module> modules;
    modules.emplace_back(std::vector<std::string>{"tavrik"});
    if (!permissions.contains(Permission::Ui)) return modules;
    Module views({"tavrik", "views"});
    (void)views.function(NativeFunction{"refresh", {}, {"Draws the views again."}, 0,
                                        [](Vm&, std::span<Value>, Value&) { return true; }});
    modules.push_back(std::move(views));
    return modules;
}

TEST_F(PluginFolder, RefusesWhatItCannotRun) {
    EXPECT_EQ(compile(std::nullopt).errors, std::vector<std::string>{"it has no script to run (main)"});
    EXPECT_EQ(compile("../outside.rn").errors, std::vector<std::string>{"it isn't in the plugin's folder"});
    EXPECT_EQ(compile("/etc/passwd").errors, std::vector<std::string>{"it isn't in the plugin's folder"});
    EXPECT_EQ(compile("nope.rn").errors, std::vector<std::string>{"nope.rn: No such file or directory"});
    write("main.rn", "pub fn main() { 1 }");
    CompileScriptResult conflict = compile("main.rn", [](const PermissionSet&) {
        std::vector<Module> modules;
        Module a({"tavrik"});
        (void)a.function(NativeFunction{"f", {}, {}, 0, nullptr});
        Module b({"tavrik"});
        (void)b.function(NativeFunction{"f", {}, {}, 0, nullptr});
        modules.push_back(std::move(a));
        modules.push_back(std::move(b));
        return Result<std::vector<Module>>(std::move(modules));
    });
    ASSERT_EQ(conflict.errors.size(), 1u);
    EXPECT_EQ(conflict.errors[0], "conflicting function `tavrik::f`");
}

TEST_F(PluginFolder, ModulesThePermissionsLeaveOutDontExist) {
    struct Row {
        const char* script;
        const char* error;  // the first line
    };
    const Row rows[] = {
        {"use tavrik::views;\npub fn main() { views::refresh() }\n",
         "main.rn:1:5: error: `tavrik::views::refresh` needs the ui permission: add it in plugin.toml, "
         "`permissions = [\"ui\"]`"},
        {"pub fn main() { tavrik::views::refresh() }\n",
         "main.rn:1:17: error: `tavrik::views::refresh` needs the ui permission: add it in plugin.toml, "
         "`permissions = [\"ui\"]`"},
        {"use tavrik::views;\npub fn main() { 1 }\n",
         "main.rn:1:5: error: `tavrik::views` needs the ui permission: add it in plugin.toml, `permissions = [\"ui\"]`"},
        {"use tavrik::nowhere;\npub fn main() { nowhere::x() }\n",
         "main.rn:1:5: error: `tavrik::nowhere` doesn't exist for this script (is its module installed?)"},
    };
    for (const Row& row : rows) {
        write("main.rn", row.script);
        CompileScriptResult without = compile("main.rn", views_api);
        ASSERT_EQ(without.errors.size(), 1u);
        EXPECT_EQ(without.errors[0].substr(0, without.errors[0].find('\n')), row.error) << row.script;
        EXPECT_EQ(without.errors[0].find(dir_.string()), std::string::npos);
    }
    write("main.rn", "use tavrik::views;\npub fn main() { views::refresh() }\n");

    PermissionSet ui;
    ui.insert(Permission::Ui);
    CompileScriptResult with = compile("main.rn", views_api, ui);
    ASSERT_TRUE(with.script) << with.errors[0];
    EXPECT_EQ(with.script->warnings, "");
    EXPECT_TRUE(with.script->lint.ran);
    EXPECT_TRUE(with.script->lint.findings.empty());
}

// Each function's first error is listed, in the order of the lines, and so is each use that
// names nothing.
TEST_F(PluginFolder, EveryFunctionsErrorIsListedWithItsLine) {
    struct Row {
        const char* script;
        std::vector<std::string> lines;  // the start of each error's first line
    };
    const Row rows[] = {
        {"fn two() { also_missing }\npub fn main() { missing }\nfn three() { 1 }\n", {"main.rn:1:12: error:", "main.rn:2:17: error:"}},
        {"pub fn main() { 1 }\nfn two() { missing }\n", {"main.rn:2:12: error:"}},
        {"use tavrik::nowhere;\nuse tavrik::neither;\npub fn main() { 1 }\n", {"main.rn:1:5: error:", "main.rn:2:5: error:"}},
        // A use that names nothing is told once, at the use; the functions' own errors still are.
        {"use tavrik::nowhere;\npub fn main() {\n    nowhere::call();\n    missing\n}\n",
         {"main.rn:1:5: error:", "main.rn:4:5: error:"}},
        // Several in one function, in nested blocks and a closure too; a let that fails still
        // names its variable, so its later use is no second error.
        {"pub fn main() {\n    let a = missing_one;\n    let b = a + 1;\n    nowhere::call();\n"
         "    if b > 1 {\n        missing_two\n    }\n    let f = |x| x + missing_three;\n    f(1);\n"
         "    missing_four\n}\n",
         {"main.rn:2:13: error:", "main.rn:4:5: error:", "main.rn:6:9: error:", "main.rn:8:21: error:",
          "main.rn:10:5: error:"}},
        {"fn helper() {\n    first_gone;\n    second_gone\n}\npub fn main() { helper(); third_gone }\n",
         {"main.rn:2:5: error:", "main.rn:3:5: error:", "main.rn:5:27: error:"}},
        // Each item that doesn't parse, the next taken up at the line that starts an item.
        {"use tavrik::log\nfn one() {\n    let = 1;\n}\npub fn main() {\n    (1 + 2\n}\nfn fine() { 1 }\nfn three( {\n}\n",
         {"main.rn:2:1: error:", "main.rn:3:9: error:", "main.rn:7:1: error:", "main.rn:9:11: error:"}},
        // Several in one function: each statement that doesn't parse, the block going on after it.
        {"pub fn main() {\n    let = 1;\n    let y 2;\n    foo(,);\n    if true { (1 }\n    fine();\n}\n",
         {"main.rn:2:9: error:", "main.rn:3:11: error:", "main.rn:4:9: error:", "main.rn:5:18: error:"}},
    };
    for (const Row& row : rows) {
        write("main.rn", row.script);
        CompileScriptResult r = compile("main.rn", views_api);
        ASSERT_EQ(r.errors.size(), 1u) << row.script;
        std::vector<std::string> found;
        std::size_t at = 0;
        for (std::size_t line = r.errors[0].find("main.rn:"); line != std::string::npos; line = r.errors[0].find("\nmain.rn:", at)) {
            if (r.errors[0][line] == '\n') ++line;
            const std::size_t error = r.errors[0].find(" error:", line);
            if (error == std::string::npos) break;
            found.push_back(r.errors[0].substr(line, error + 7 - line));
            at = error;
        }
        EXPECT_EQ(found, row.lines) << r.errors[0];
    }
}

TEST_F(PluginFolder, WarningsAndLintFindingsAreReported) {
    write("main.rn", "pub fn main() { let unused = 1; 2 }\n");
    PluginManifest manifest;
    manifest.main = "main.rn";
    CompileScriptResult r = compile_script(dir_, manifest, {}, nullptr, [](const fs::path&) {
        LintReport l;
        l.ran = true;
        l.findings = {"main.rn: a finding"};
        return l;
    });
    ASSERT_TRUE(r.script);
    EXPECT_NE(r.script->warnings.find("main.rn:1:21: warning: unused variable `unused`"), std::string::npos)
        << r.script->warnings;
    EXPECT_TRUE(r.script->warnings.ends_with("\nmain.rn: a finding")) << r.script->warnings;
    write("bad.rn", "pub fn main() {");
    CompileScriptResult bad = compile("bad.rn");
    ASSERT_EQ(bad.errors.size(), 1u);
    EXPECT_EQ(bad.errors[0].rfind("bad.rn:1:16: error: expected } to close the block", 0), 0u) << bad.errors[0];
}

TEST_F(PluginFolder, ModuleFilesAreFoundBesideTheMainScript) {
    write("main.rn", "mod both; mod single; pub fn main() { [both::f(), single::f()] }\n");
    write("both.rn", "pub fn f() { \"file\" }");
    write("both/mod.rn", "pub fn f() { \"folder\" }");
    write("single.rn", "pub fn f() { \"single\" }");
    CompileScriptResult r = compile("main.rn");
    ASSERT_TRUE(r.script) << r.errors[0];
    LimitScope limits(Limits{100000, 1 << 20});
    Vm vm(r.script->unit, r.script->runtime);
    CallResult out = vm.call(*vm.function("main"), {});
    ASSERT_TRUE(out.ok);
    std::string text;
    ASSERT_TRUE(vm.debug(out.value, text));
    EXPECT_EQ(text, "[\"folder\", \"single\"]");
}

TEST_F(PluginFolder, MissingModulesAndFoldersNamedLikeFiles) {
    write("main.rn", "pub fn main() { 1 }\nmod gone;\n");
    CompileScriptResult r = compile("main.rn");
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].rfind("main.rn:2:1: error: there's no gone.rn (or gone/mod.rn) for it", 0), 0u) << r.errors[0];
    fs::create_directories(dir_ / "dir.rn");
    write("main.rn", "mod dir; pub fn main() { 1 }\n");
    CompileScriptResult d = compile("main.rn");
    ASSERT_EQ(d.errors.size(), 1u);
    EXPECT_NE(d.errors[0].find("there's no dir.rn (or dir/mod.rn) for it"), std::string::npos) << d.errors[0];
}

TEST_F(PluginFolder, LinksAreNotAPluginsFiles) {
    fs::path outside = dir_.string() + "-outside";
    fs::create_directories(outside);
    std::ofstream(outside / "secret.rn") << "pub fn f() { 1 }";
    std::ofstream(outside / "main.rn") << "pub fn main() { 1 }";
    write("main.rn", "mod secret; pub fn main() { secret::f() }\n");
    fs::create_symlink(outside / "secret.rn", dir_ / "secret.rn");
    CompileScriptResult linked_module = compile("main.rn");
    ASSERT_EQ(linked_module.errors.size(), 1u);
    EXPECT_NE(linked_module.errors[0].find("there's no secret.rn (or secret/mod.rn) for it"), std::string::npos);

    fs::create_directory_symlink(outside, dir_ / "sub");
    CompileScriptResult through_folder = compile("sub/main.rn");
    EXPECT_EQ(through_folder.errors, std::vector<std::string>{"sub/main.rn is a link, and a plugin's files are its own"});
    EXPECT_FALSE(check_script_path(dir_ / "sub" / "main.rn", dir_));

    // A link swapped in after the check is refused when the file is read.
    fs::create_directories(dir_ / "real");
    write("real/x.rn", "pub fn main() { 1 }");
    ASSERT_TRUE(check_script_path(dir_ / "real" / "x.rn", dir_));
    fs::remove_all(dir_ / "real");
    fs::create_directory_symlink(outside, dir_ / "real");
    std::ofstream(outside / "x.rn") << "pub fn main() { 2 }";
    Result<std::string> read = read_script_file(dir_ / "real" / "x.rn", dir_);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), "real/x.rn is a link, and a plugin's files are its own");
    fs::remove_all(outside);
}

TEST(ScriptPaths, RelativePathText) {
    EXPECT_EQ(relative_path_text("/p/plug/a/b/c.rn", fs::path("/p/plug")), "a/b/c.rn");
    EXPECT_EQ(relative_path_text("/p/plug/a/b/c.rn", std::nullopt), "/p/plug/a/b/c.rn");
    EXPECT_EQ(relative_path_text("/q/c.rn", fs::path("/p/plug")), "/q/c.rn");
    EXPECT_EQ(relative_path_text("/p/plugin/c.rn", fs::path("/p/plug")), "/p/plugin/c.rn");
    EXPECT_EQ(relative_path_text("/p/plug/./c.rn", fs::path("/p/plug")), "./c.rn");
}

TEST(ScriptPaths, LoaderRefusesOddNames) {
    ScriptModuleLoader loader("/p/plug");
    EXPECT_EQ(loader.load("", {"a"}).error(), "a module needs a file to be beside");
    EXPECT_EQ(loader.load("/p/plug/main.rn", {".."}).error(), "a module is named by its name alone");
}

}  // namespace
}  // namespace tavrik::script
