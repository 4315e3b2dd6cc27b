// The reference's signatures held against the host: each function called with every kind its
// entry allows is never refused for its arguments' kinds, takes each kind of an argument as it
// takes the others, and gives a value of the kind the entry names; and `plugin check` refuses a call whose literal arguments the entry doesn't
// allow, with its line and a caret, as it does a call with the wrong number of them.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include <nlohmann/json.hpp>

#include "script/api/api_docs.h"
#include "script/api/api_signature.h"
#include "script/api/install_api.h"
#include "script/api/test_app_run.h"
#include "script/api/tests/fixture_plugin.h"
#include "script/compile_script.h"
#include "shared/private_temp_dir.h"

namespace tavrik::script::api {
namespace {

namespace fs = std::filesystem;

PermissionSet every_permission() {
    PermissionSet every;
    for (std::size_t n = 0; n < kPermissionCount; ++n) every.insert(static_cast<Permission>(n));
    return every;
}

// A value of each kind the argument's entry allows, as a script writes it, the first kind
// first; none for what no literal writes (bytes).
std::vector<std::string> sample_arguments(const ArgSpec& arg) {
    namespace k = arg_kind;
    std::string params;
    for (int i = 0; i < std::max(arg.handler_arity, 0); ++i) params += (i ? ", _p" : "_p") + std::to_string(i);
    const std::pair<std::uint16_t, std::string> kinds[] = {
        {k::Text, "\"probe.txt\""}, {k::Int, "1"}, {k::Float, "1.5"}, {k::Bool, "true"},
        {k::List, "[]"}, {k::Object, "#{ title: \"probe\" }"}, {k::Function, "|" + params + "| ()"},
    };
    std::vector<std::string> out;
    for (const auto& [bit, text] : kinds) {
        // `any` is any plain value, not a function.
        if (arg.kinds == k::Any && bit == k::Function) continue;
        if (arg.kinds & bit) out.push_back(text);
    }
    return out;
}

// What a function's result is, as far as a value's top shows it: its kinds, and for a list or
// an Option the kinds of what it holds (Any for anything).
struct ResultShape {
    std::uint16_t kinds = arg_kind::Any;
    std::uint16_t inner = arg_kind::Any;
    bool optional = false;  // Option<...>: None or Some of `kinds`
    bool result = false;    // Result<...>: Ok or Err
};

// A result word's kinds, read as an argument's would be; Any for a word arguments don't use.
std::uint16_t result_kinds(std::string_view word) {
    Result<std::vector<ArgSpec>> read = parse_signature("r: " + std::string(word));
    return read && read->size() == 1 ? read->front().kinds : arg_kind::Any;
}

ResultShape parse_result_shape(std::string_view result) {
    ResultShape shape;
    if (result.starts_with("Result<")) {
        shape.result = true;
        return shape;
    }
    if (result.starts_with("Option<") && result.ends_with(">")) {
        shape.optional = true;
        result = result.substr(7, result.size() - 8);
    }
    if (result.starts_with("list<") && result.ends_with(">")) {
        shape.kinds = arg_kind::List;
        shape.inner = result_kinds(result.substr(5, result.size() - 6));
        return shape;
    }
    shape.kinds = result_kinds(result);
    return shape;
}

// The kinds a value's debug form shows at its top, and of its first item when it is a list.
struct SeenShape {
    std::uint16_t kinds = 0;
    std::uint16_t first = 0;  // 0: an empty list, or not a list
    bool optional = false, result = false;
};

std::uint16_t top_kind(std::string_view text) {
    namespace k = arg_kind;
    if (text.starts_with("\"")) return k::Text;
    if (text.starts_with("#{")) return k::Object;
    if (text.starts_with("[")) return k::List;
    if (text == "()") return k::Unit;
    if (text.starts_with("true") || text.starts_with("false")) return k::Bool;
    if (text.starts_with("NaN") || text.starts_with("inf") || text.starts_with("-inf")) return k::Float;
    if (!text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-')) {
        const std::size_t end = text.find_first_of(",]}");
        return text.substr(0, end).find_first_of(".eEn") == std::string_view::npos ? k::Int : k::Float;
    }
    return k::Other;
}

SeenShape seen_shape(std::string_view text) {
    SeenShape seen;
    if (text == "None") {
        seen.optional = true;
        return seen;
    }
    if (text.starts_with("Some(")) {
        seen.optional = true;
        text.remove_prefix(5);
    } else if (text.starts_with("Ok(") || text.starts_with("Err(")) {
        seen.result = true;
        return seen;
    }
    seen.kinds = top_kind(text);
    if (seen.kinds == arg_kind::List && !text.starts_with("[]")) seen.first = top_kind(text.substr(1));
    return seen;
}

// What the host does that the entry doesn't say: a refused argument kind, another result.
std::string contradiction(const FunctionDoc& doc, const RunOutcome& run) {
    if (run.status == RunOutcome::Status::Diagnostic) return "doesn't compile as written: " + run.text;
    if (run.status == RunOutcome::Status::Error) {
        if (run.text.find("` takes ") != std::string::npos && run.text.find(" as its ") != std::string::npos)
            return "refuses the kinds its entry names: " + run.text;
        return "";  // refused for what the probe's values mean, which is the host's to say
    }
    const ResultShape wanted = parse_result_shape(doc.result);
    if (wanted.kinds == arg_kind::Any || wanted.kinds == arg_kind::Other) return "";
    const SeenShape seen = seen_shape(run.debug_text);
    const std::string gave = std::string(" gives ") + run.debug_text + ", its entry says " + std::string(doc.result);
    if (wanted.result) return seen.result ? "" : gave;
    if (seen.optional != wanted.optional || seen.result) return gave;
    if (seen.kinds == 0) return "";  // None
    if (!(wanted.kinds & seen.kinds)) return gave;
    if (seen.first && wanted.inner != arg_kind::Any && !(wanted.inner & seen.first)) return gave;
    return "";
}

// What the test app answers each question with: the answers the API's corpus scripts give it,
// one with data wherever one has data, so that a function that asks gives its result's shape.
nlohmann::json corpus_answers() {
    nlohmann::json answers = nlohmann::json::object();
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(TAVRIK_SOURCE_DIR) / "script/tests/data/api")) {
        if (entry.path().extension() != ".rn") continue;
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            if (!line.starts_with("// app: ")) continue;
            nlohmann::json given = nlohmann::json::parse(line.substr(8), nullptr, false);
            if (!given.is_object()) continue;
            for (const auto& [kind, answer] : given.items()) {
                const bool has_data = answer.is_object() && answer.contains("data");
                if (!answers.contains(kind) || (has_data && !answers[kind].contains("data"))) answers[kind] = answer;
            }
        }
    }
    return answers;
}

// Every described function called with values of each kind its entry allows, its plugin's
// files folder holding a file and a folder so that listing it shows the entries' shape, and the
// questions it asks answered as the corpus answers them.
TEST(ApiSignature, EachFunctionTakesTheKindsItsEntryNamesAndGivesItsResult) {
    Result<fs::path> home = private_temp_dir("api-signature");
    ASSERT_TRUE(home);
    std::vector<std::string> found;
    std::size_t probed = 0;
    const nlohmann::json answers = corpus_answers();
    std::size_t gave = 0;  // calls that gave a value, its shape compared
    auto probe = [&](const FunctionDoc& doc, const std::string& call) {
        const fs::path data = *home / std::to_string(probed++);
        fs::create_directories(data / "files" / "folder");
        std::ofstream(data / "files" / "probe.txt") << "probe";
        const fs::path file = data / "probe.rn";
        std::ofstream(file) << "pub fn main() {\n    tavrik::" << doc.name << "(" << call << ")\n}\n";
        TestAppOptions options;
        options.grant = every_permission();
        options.data_folder = data;
        options.answers = answers;
        options.answers["PickFiles"] = {{"data", (data / "files" / "probe.txt").string()}};
        options.run.budget = 5'000'000;
        const TestAppOutcome out = run_with_test_app(file, options);
        if (std::string why = contradiction(doc, out.run); !why.empty())
            found.push_back(std::string(doc.name) + "(" + call + ") " + why);
        if (out.run.status == RunOutcome::Status::Value) ++gave;
        return out.run;
    };
    std::size_t functions = 0;
    for (const FunctionDoc& doc : function_docs()) {
        Result<std::vector<ArgSpec>> args = parse_signature(doc.args);
        ASSERT_TRUE(args) << doc.name << ": " << args.error();
        std::vector<std::vector<std::string>> samples;
        for (const ArgSpec& a : *args) samples.push_back(sample_arguments(a));
        if (std::any_of(samples.begin(), samples.end(), [](const auto& s) { return s.empty(); })) continue;
        ++functions;
        // Each argument in each of its kinds, the others in their first. One kind of an argument
        // refused where another passes is an entry allowing what the host never takes.
        std::optional<RunOutcome> first;
        for (std::size_t i = 0; i < samples.size() || i == 0; ++i) {
            for (std::size_t kind = 0; kind < (samples.empty() ? 1 : samples[i].size()); ++kind) {
                if (i > 0 && kind == 0) continue;  // the first kinds of all were the call of i = 0
                std::string call;
                for (std::size_t j = 0; j < samples.size(); ++j)
                    call += (j ? ", " : "") + samples[j][j == i ? kind : 0];
                const RunOutcome run = probe(doc, call);
                if (!first) {
                    first = run;
                } else if ((first->status == RunOutcome::Status::Value) != (run.status == RunOutcome::Status::Value)) {
                    found.push_back(std::string(doc.name) + "(" + call + ") and its first kinds differ: " +
                                    (run.status == RunOutcome::Status::Value ? first->text : run.text));
                }
            }
        }
    }
    fs::remove_all(*home);
    std::string shown;
    for (const std::string& f : found) shown += f + "\n";
    EXPECT_TRUE(found.empty()) << shown;
    EXPECT_GE(functions + 2, function_docs().size());
    // Most calls get past the host's own checks, so that what they give is compared.
    EXPECT_GE(gave * 3, probed * 2) << gave << " of " << probed;
}

// The engine's own argument errors name the arguments as the reference does.
TEST(ApiSignature, TheApiCarriesTheReferencesNamesAndKinds) {
    Result<std::vector<Module>> api = build_api(every_permission());
    ASSERT_TRUE(api);
    const NativeFunction* suggest = nullptr;
    for (const Module& m : *api)
        for (const NativeFunction& f : m.natives)
            if (f.name == "settings::suggest") suggest = &f;
    ASSERT_TRUE(suggest);
    EXPECT_EQ(suggest->arg_names, (std::vector<std::string>{"target", "text", "items"}));
    EXPECT_EQ(suggest->arg_kinds, (std::vector<std::uint16_t>{arg_kind::Text, arg_kind::Text, arg_kind::List}));
    EXPECT_EQ(suggest->signature, "target: text, text: text, items: list");
}

TEST(ApiSignature, SignaturesReadIntoNamesKindsAndHandlerArities) {
    namespace k = arg_kind;
    struct Case {
        const char* args;
        std::vector<std::uint16_t> kinds;
        int last_handler = -1;
    };
    const Case cases[] = {
        {"", {}},
        {"key: text", {k::Text}},
        {"url: text or object, handler: fn(reply)", {k::Text | k::Object, k::Function}, 1},
        {"key: text, title: text, view: fn(Option<Note>)", {k::Text, k::Text, k::Function}, 1},
        {"icon: Icon or text, n: number", {k::Other | k::Text, k::Int | k::Float}},
        {"run: fn(target, path)", {k::Function}, 2},
        {"shapes: list<object>, at: point, v: any", {k::List, k::List, k::Any}},
    };
    for (const Case& c : cases) {
        Result<std::vector<ArgSpec>> read = parse_signature(c.args);
        ASSERT_TRUE(read) << c.args << ": " << read.error();
        std::vector<std::uint16_t> kinds;
        for (const ArgSpec& a : *read) kinds.push_back(a.kinds);
        EXPECT_EQ(kinds, c.kinds) << c.args;
        if (!read->empty()) {
            EXPECT_EQ(read->back().handler_arity, c.last_handler) << c.args;
        }
    }
    EXPECT_FALSE(parse_signature("key"));
    EXPECT_FALSE(parse_signature("key: texts"));
}

// `tavrik plugin check` refuses a script whose calls the reference refuses: each row's script
// gives these lines (none: nothing to say), the place and the caret under the argument
// included. A wrong kind is a warning when the script is loaded (the function itself decides
// when it runs) and an error for check; a wrong count doesn't compile at all.
TEST(PluginCheckCalls, CallsAreHeldToTheReference) {
    struct Case {
        const char* script;
        std::vector<const char*> lines;  // empty: nothing is wrong
        bool compiles = true;
    };
    const Case cases[] = {
        {"use tavrik::settings;\npub fn ready() {\n    settings::suggest(1, \"key\", []);\n}\n",
         {"main.rn:3:23: error: `settings::suggest` takes text as its `target` (argument 1), not an integer: "
          "settings::suggest(target: text, text: text, items: list)",
          "3 |     settings::suggest(1, \"key\", []);\n  |                       ^\n"}},
        {"pub fn ready() {\n    tavrik::net::fetch(\"https://a.example/\", #{ method: \"GET\" });\n}\n",
         {"main.rn:2:46: error: `tavrik::net::fetch` takes a function as its `handler` (argument 2), not an "
          "object: tavrik::net::fetch(request: text or object, handler: fn(reply))"}},
        {"use tavrik::files;\npub fn ready() {\n    let names = files::list(5);\n}\n",
         {"main.rn:3:29: error: `files::list` takes text as its `folder` (argument 1), not an integer"}},
        {"use tavrik::view;\npub fn ready() {\n    view::caption(|| ());\n}\n",
         {"`view::caption` takes text as its `text` (argument 1), not a function"}},
        {"use tavrik::time;\npub fn ready() {\n    time::after(\"soon\", || ());\n}\n",
         {"`time::after` takes an integer or a float as its `seconds` (argument 1), not text"}},
        {"use tavrik::settings;\npub fn ready() {\n    settings::suggest(\"key\", \"te\");\n}\n",
         {"main.rn:3:5: error: `settings::suggest` takes 3 arguments, not 2: "
          "settings::suggest(target: text, text: text, items: list)"},
         false},
        // Every wrong call is listed, in whichever function.
        {"use tavrik::settings;\nfn a() {\n    settings::suggest(1, \"k\", []);\n}\nfn b() {\n"
         "    settings::get(#{});\n}\n",
         {"main.rn:3:23: error:", "main.rn:6:19: error: `settings::get` takes text as its `key` (argument 1), not an object"}},
        // What the reference allows passes; a value known only when it runs is left to the run.
        {"use tavrik::{settings, net, view, Icon};\npub fn ready() {\n"
         "    settings::suggest(\"key\", `t${1}`, [\"one\"]);\n"
         "    net::fetch(#{ url: \"https://a.example/\" }, |reply| ());\n"
         "    net::fetch(\"https://a.example/\", |reply| ());\n"
         "    view::header(Icon::File, \"Title\", \"\");\n    view::header(\"goal\", \"Title\", \"\");\n"
         "    let n = 5;\n    settings::suggest(n, \"t\", []);\n}\n",
         {}},
    };
    Result<fs::path> dir = private_temp_dir("plugin-check-calls");
    ASSERT_TRUE(dir);
    for (const Case& c : cases) {
        CompileScriptResult compiled = testing::compile_main(*dir, c.script, every_permission());
        ASSERT_EQ(compiled.script.has_value(), c.compiles)
            << c.script << (compiled.errors.empty() ? "" : compiled.errors[0]);
        const std::string said = compiled.script ? compiled.script->wrong_calls : compiled.errors[0];
        if (c.lines.empty()) {
            EXPECT_EQ(said, "") << c.script;
        }
        for (const char* line : c.lines) EXPECT_NE(said.find(line), std::string::npos) << line << "\n---\n" << said;
        if (compiled.script && !c.lines.empty()) {
            EXPECT_NE(compiled.script->warnings.find("warning: `"), std::string::npos) << compiled.script->warnings;
        }
    }
    fs::remove_all(*dir);
}

}  // namespace
}  // namespace tavrik::script::api
