// script_run FILE [--budget N] [--allowance BYTES] [--grant P,Q] [--plugin DIR] [--app TABLE]
//            [--clock SECONDS]
// script_run --api [--grant P,Q]
//
// Compiles the file (with its module files beside it), calls its `pub fn main()` and prints
// the returned value's text form, or the diagnostic or run error on standard error with exit
// code 1. With --grant, --plugin, --app or --clock the script runs against the script API as a
// plugin holding those permissions (or, with --plugin alone, its manifest's): the plugin's
// facts come from DIR's manifest, questions are answered from the JSON table TABLE (by kind:
// "done", {"data": ...} or {"error": "..."}), the wall clock reads SECONDS, and every request
// the script sends is printed first, one JSON line each. --api prints the modules, functions,
// types and methods the permissions give.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fs/disk_file.h"
#include "plugin/installed_plugins.h"
#include "script/api/test_app_run.h"
#include "shared/private_temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace tavrik;
using namespace tavrik::script;

bool parse_count(const char* s, std::uint64_t& out) {
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(s, &end, 10);
    if (errno || !end || *end || *s == '-' || *s == '\0') return false;
    out = v;
    return true;
}

bool parse_grant(std::string_view list, PermissionSet& out) {
    while (!list.empty()) {
        std::size_t comma = list.find(',');
        std::string_view name = list.substr(0, comma);
        if (!name.empty()) {
            std::optional<Permission> p = permission_by_name(name);
            if (!p) {
                std::fprintf(stderr, "there's no permission %.*s\n", static_cast<int>(name.size()), name.data());
                return false;
            }
            out.insert(*p);
        }
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return true;
}

int usage() {
    std::fputs("usage: script_run FILE [--budget N] [--allowance BYTES] [--grant P,Q] [--plugin DIR] [--app TABLE]"
               " [--clock SECONDS]\n       script_run --api [--grant P,Q]\n",
               stderr);
    return 2;
}

int print_outcome(const RunOutcome& out) {
    if (!out.warnings.empty()) std::fputs(out.warnings.c_str(), stderr);
    if (out.status == RunOutcome::Status::Value) {
        std::fwrite(out.text.data(), 1, out.text.size(), stdout);
        std::fputc('\n', stdout);
        return 0;
    }
    std::string text = out.text;
    if (out.status == RunOutcome::Status::Error) text = "error: " + text + "\n";
    std::fputs(text.c_str(), stderr);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    api::TestAppOptions options;
    const char* file = nullptr;
    bool with_api = false, dump_api = false, granted = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        const bool has_value = i + 1 < argc;
        if ((a == "--budget" || a == "--allowance") && has_value) {
            std::uint64_t v;
            if (!parse_count(argv[++i], v)) return usage();
            (a == "--budget" ? options.run.budget : options.run.allowance) = v;
        } else if (a == "--grant" && has_value) {
            if (!parse_grant(argv[++i], options.grant)) return 2;
            with_api = granted = true;
        } else if (a == "--plugin" && has_value) {
            options.plugin_folder = argv[++i];
            with_api = true;
        } else if (a == "--app" && has_value) {
            FsResult<std::string> table = read_disk_file(argv[++i]);
            if (!table) return std::fprintf(stderr, "couldn't read %s: %s\n", argv[i], table.error().c_str()), 2;
            options.answers = nlohmann::json::parse(*table, nullptr, false);
            if (options.answers.is_discarded() || !options.answers.is_object())
                return std::fprintf(stderr, "%s isn't a JSON object of answers\n", argv[i]), 2;
            with_api = true;
        } else if (a == "--clock" && has_value) {
            std::uint64_t v;
            if (!parse_count(argv[++i], v)) return usage();
            options.clock = v;
            with_api = true;
        } else if (a == "--api") {
            dump_api = true;
        } else if (!file && !a.starts_with("--")) {
            file = argv[i];
        } else {
            return usage();
        }
    }
    if (options.plugin_folder && !granted) {
        LoadedPluginOrProblems loaded = load_installed_plugin(*options.plugin_folder);
        if (auto* read = std::get_if<PluginWithProblems>(&loaded)) options.grant = read->manifest.permissions;
    }
    if (dump_api) {
        std::string text = api::describe_api(options.grant);
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    if (!file) return usage();
    if (!with_api) return print_outcome(run_script_file(file, options.run));

    Result<fs::path> home = private_temp_dir("script-run");
    if (!home) return std::fprintf(stderr, "%s\n", home.error().c_str()), 1;
    options.data_folder = *home / "plugin-data";
    api::TestAppOutcome out = api::run_with_test_app(file, options);
    std::error_code ec;
    fs::remove_all(*home, ec);
    for (const std::string& line : out.requests) std::printf("%s\n", line.c_str());
    std::fprintf(stderr, "the test app took %zu requests, %llu bytes\n", out.requests.size(),
                 static_cast<unsigned long long>(out.request_bytes));
    return print_outcome(out.run);
}
