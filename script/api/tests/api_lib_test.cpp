// The API's modules run from scripts (script/tests/data/api/lib/<module>/*.rn for the library,
// api/ui/<module>/*.rn for views, drawings and notices, api/vault/<module>/*.rn for notes, the
// editor, links and templates) against the test app. Each script is headed by comment lines:
//   // expect: TEXT          the text form main() returns
//   // error: TEXT           or the run error, or the diagnostic's first line, exactly
//   // grant: a,b            the permissions it holds (none by default)
//   // plugin: NAME          the fixture plugin (script/tests/data/plugins/NAME) whose manifest it has
//   // clock: SECONDS        what the wall clock reads
//   // app: {JSON}           the test app's answers (@source@ stands for the checkout)
//   // request: {JSON}       each request it sends, in order (all of them)
//   // file: PATH = TEXT     a file in its files folder before it runs
// A script may also name `// files: PATH = TEXT` lines checked after it ran.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fs/disk_file.h"
#include "script/api/test_app_run.h"
#include "shared/private_temp_dir.h"

namespace tavrik::script::api {
namespace {

namespace fs = std::filesystem;

struct Expected {
    std::optional<std::string> value, error;
    std::vector<std::string> requests;
    std::vector<std::pair<std::string, std::string>> before, after;
    TestAppOptions options;
    bool requests_listed = false;
};

std::string unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::pair<std::string, std::string> file_line(std::string_view rest) {
    std::size_t eq = rest.find(" = ");
    return {std::string(rest.substr(0, eq)), eq == std::string_view::npos ? "" : unescape(rest.substr(eq + 3))};
}

Expected read_header(const fs::path& script) {
    Expected e;
    std::ifstream in(script);
    std::string line;
    while (std::getline(in, line) && line.starts_with("// ")) {
        std::string_view body = std::string_view(line).substr(3);
        std::size_t colon = body.find(": ");
        if (colon == std::string_view::npos) continue;
        std::string_view key = body.substr(0, colon), rest = body.substr(colon + 2);
        if (key == "expect") e.value = unescape(rest);
        else if (key == "error") e.error = unescape(rest);
        else if (key == "request") e.requests.emplace_back(rest), e.requests_listed = true;
        else if (key == "requests" && rest == "none") e.requests_listed = true;
        else if (key == "clock") e.options.clock = std::stoull(std::string(rest));
        else if (key == "app") {
            std::string answers(rest);
            for (std::size_t at; (at = answers.find("@source@")) != std::string::npos;)
                answers.replace(at, 8, std::string(TAVRIK_SOURCE_DIR));
            e.options.answers = nlohmann::json::parse(answers);
        }
        else if (key == "file") e.before.push_back(file_line(rest));
        else if (key == "files") e.after.push_back(file_line(rest));
        else if (key == "plugin")
            e.options.plugin_folder = fs::path(TAVRIK_SOURCE_DIR) / "script/tests/data/plugins" / std::string(rest);
        else if (key == "grant") {
            std::string list(rest);
            std::stringstream parts(list);
            std::string name;
            while (std::getline(parts, name, ',')) {
                std::optional<Permission> p = permission_by_name(name);
                EXPECT_TRUE(p) << script << ": no permission " << name;
                if (p) e.options.grant.insert(*p);
            }
        }
    }
    return e;
}

std::vector<fs::path> scripts(const char* folder) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(TAVRIK_SOURCE_DIR) / "script/tests/data/api" / folder)) {
        if (entry.path().extension() == ".rn") out.push_back(entry.path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

void run_one(const fs::path& script, const fs::path& home) {
    SCOPED_TRACE(script.lexically_relative(TAVRIK_SOURCE_DIR).string());
    Expected e = read_header(script);
    ASSERT_TRUE(e.value || e.error) << "the script is headed by neither expect: nor error:";
    e.options.data_folder = home / script.stem();
    e.options.run.budget = 5'000'000;
    for (const auto& [path, text] : e.before) {
        fs::path file = e.options.data_folder / "files" / path;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    TestAppOutcome out = run_with_test_app(script, e.options);
    if (e.value) {
        EXPECT_EQ(out.run.status, RunOutcome::Status::Value) << out.run.text;
        EXPECT_EQ(out.run.text, *e.value);
        // A script that works calls nothing in a way the reference refuses.
        EXPECT_EQ(out.run.warnings.find("(argument "), std::string::npos) << out.run.warnings;
    } else {
        EXPECT_NE(out.run.status, RunOutcome::Status::Value) << out.run.text;
        // A diagnostic's first line; the source lines under it aren't compared.
        std::string text = out.run.text.substr(0, out.run.text.find('\n'));
        EXPECT_EQ(text, *e.error);
    }
    if (e.requests_listed) {
        EXPECT_EQ(out.requests, e.requests);
    }
    for (const auto& [path, text] : e.after) {
        FsResult<std::string> on_disk = read_disk_file(e.options.data_folder / "files" / path);
        ASSERT_TRUE(on_disk) << path;
        EXPECT_EQ(*on_disk, text) << path;
    }
}

TEST(ApiLibrary, EveryScriptGivesWhatItsHeaderSays) {
    Result<fs::path> home = private_temp_dir("api-lib");
    ASSERT_TRUE(home);
    std::vector<fs::path> all = scripts("lib");
    EXPECT_FALSE(all.empty());
    for (const fs::path& script : all) run_one(script, *home);
    fs::remove_all(*home);
}

TEST(ApiVault, EveryScriptGivesWhatItsHeaderSays) {
    Result<fs::path> home = private_temp_dir("api-vault");
    ASSERT_TRUE(home);
    std::vector<fs::path> all = scripts("vault");
    EXPECT_FALSE(all.empty());
    for (const fs::path& script : all) run_one(script, *home);
    fs::remove_all(*home);
}

TEST(ApiInterface, EveryScriptGivesWhatItsHeaderSays) {
    Result<fs::path> home = private_temp_dir("api-ui");
    ASSERT_TRUE(home);
    std::vector<fs::path> all = scripts("ui");
    EXPECT_FALSE(all.empty());
    for (const fs::path& script : all) run_one(script, *home);
    fs::remove_all(*home);
}

TEST(ApiLibrary, ALogFloodReachesTheAppInOrderAndWhole) {
    Result<fs::path> home = private_temp_dir("api-flood");
    ASSERT_TRUE(home);
    std::ofstream(*home / "flood.rn") << "use tavrik::log;\npub fn main() {\n    let i = 0;\n"
                                         "    while i < 20000 { log::info(`line ${i}`); i += 1; }\n}\n";
    TestAppOptions options;
    options.data_folder = *home / "data";
    options.run.budget = 10'000'000;
    TestAppOutcome out = run_with_test_app(*home / "flood.rn", options);
    ASSERT_EQ(out.run.status, RunOutcome::Status::Value) << out.run.text;
    ASSERT_EQ(out.requests.size(), 20000u);
    EXPECT_EQ(out.requests.back(), R"({"kind":"Log","level":1,"text":"line 19999"})");
    std::uint64_t bytes = 0;
    for (const std::string& line : out.requests) bytes += line.size();
    EXPECT_EQ(out.request_bytes, bytes);
    fs::remove_all(*home);
}

}  // namespace
}  // namespace tavrik::script::api
