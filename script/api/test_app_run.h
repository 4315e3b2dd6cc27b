#pragma once
// A script's `main` run against the script API as a plugin's script would see it: the host
// installed on the calling thread, the plugin's facts from its manifest, and a stand-in
// application on a thread of its own that records every request as a JSON line and answers
// questions from a table (after checking the permission each needs). The script_run tool and
// the API's tests run scripts this way.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "plugin/manifest/permission.h"
#include "script/run_script.h"
#include "script/runtime/host_request.h"

namespace tavrik::script::api {

struct TestAppOptions {
    RunOptions run;
    PermissionSet grant;
    // The plugin whose manifest gives the id, settings, previews, blocks, heard plugins and
    // accounts; absent: a plugin "test.script" that declares nothing.
    std::optional<std::filesystem::path> plugin_folder;
    // Answers by question kind ("Paste": {"data": ...}, "done", {"error": "..."}).
    nlohmann::json answers = nlohmann::json::object();
    // Whole Unix seconds the wall clock reads; absent: the system's clock.
    std::optional<std::uint64_t> clock;
    // The plugin's data folder (its store file and files folder).
    std::filesystem::path data_folder;
};

struct TestAppOutcome {
    RunOutcome run;
    std::vector<std::string> requests;  // one JSON object a line, in the order sent
    // The bytes of the recorded lines: what a script that floods the app makes it hold.
    std::uint64_t request_bytes = 0;
};

TestAppOutcome run_with_test_app(const std::filesystem::path& file, const TestAppOptions& options);

// A request as the JSON line the test app records.
nlohmann::json request_json(const HostRequest& request, const std::filesystem::path& data_folder);
// The name of a question's kind ("ReadNote", "Paste" ...).
std::string ask_kind_name(const AppAsk& question);

// The API for these permissions, module by module: functions with their arities, types,
// and methods with their argument names and documentation lines, in registration order.
std::string describe_api(const PermissionSet& permissions);

}  // namespace tavrik::script::api
