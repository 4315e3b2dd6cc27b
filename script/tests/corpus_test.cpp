// The engine's corpus: expressions with their values or error kinds, and programs headed by
// their expected value, run error or diagnostic, all run through run_script_*, the entry
// point of script_run. After every program the memory allowance must be back at its start.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "script/run_script.h"
#include "script/tests/error_kinds.h"

namespace tavrik::script {
namespace {

namespace fs = std::filesystem;

struct HandleData : HostData {};

// A host module like the application's: an enumeration, a type with a readable and a hidden
// field, functions with argument names.
void install_host(Context& ctx) {
    Module m({"host"});
    (void)m.enumeration("Tone", {"Plain", "Soft", "Primary"});
    auto handle = m.register_type("Handle");
    (void)handle->field_getter("key");
    (void)handle->declare_struct({"key", "id"});
    (void)handle->method(NativeFunction{"key_len", {"self"}, {"The key's length in bytes."}, 1,
                                        [](Vm& vm, std::span<Value> a, Value& out) {
                                            Value key;
                                            std::string_view s;
                                            std::vector<Value> one{static_cast<HostObj*>(a[0].obj())->fields[0]};
                                            if (!vm.arg_string(one, 0, s)) return false;
                                            out = Value::integer(static_cast<std::int64_t>(s.size()));
                                            return true;
                                        }});
    (void)m.function(NativeFunction{"make_handle", {"key"}, {"Makes a handle."}, 1,
                                    [](Vm& vm, std::span<Value> a, Value& out) {
                                        std::string_view key;
                                        if (!vm.arg_string(a, 0, key)) return false;
                                        std::int32_t type = vm.context().type_index("host::Handle");
                                        return vm.make_host(static_cast<std::uint32_t>(type), {a[0], Value::integer(7)},
                                                            std::make_shared<HandleData>(), out);
                                    }});
    (void)m.function(NativeFunction{"add", {"a", "b"}, {"Adds two numbers."}, 2,
                                    [](Vm& vm, std::span<Value> a, Value& out) {
                                        std::int64_t x, y;
                                        if (!vm.arg_int(a, 0, x) || !vm.arg_int(a, 1, y)) return false;
                                        out = Value::integer(x + y);
                                        return true;
                                    }});
    ASSERT_TRUE(ctx.install(std::move(m)));
}

RunOptions options() {
    RunOptions o;
    o.budget = 2'000'000;
    o.allowance = 16 * 1024 * 1024;
    o.install = install_host;
    return o;
}

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST(ScriptCorpus, Expressions) {
    std::ifstream in(fs::path(TAVRIK_TEST_DATA) / "expressions.txt");
    ASSERT_TRUE(in);
    std::string line;
    int cases = 0, lineno = 0;
    fs::path folder = fs::temp_directory_path();
    while (std::getline(in, line)) {
        ++lineno;
        if (line.empty() || line[0] == '#') continue;
        std::size_t at = line.rfind(" => ");
        ASSERT_NE(at, std::string::npos) << "line " << lineno;
        std::string expr = line.substr(0, at), expected = line.substr(at + 4);
        ++cases;
        RunOptions o = options();
        RunOutcome r = run_script_text("pub fn main() { " + expr + " }", "expr.rn", folder, o);
        SCOPED_TRACE("line " + std::to_string(lineno) + ": " + expr);
        if (expected.starts_with("!")) {
            EXPECT_EQ(r.status, RunOutcome::Status::Error) << r.text;
            if (r.status == RunOutcome::Status::Error) {
                EXPECT_EQ(error_kind_name(r.error_kind), expected.substr(1)) << r.text;
            }
        } else {
            EXPECT_EQ(r.status, RunOutcome::Status::Value) << r.text;
            EXPECT_EQ(r.debug_text, expected);
        }
        if (r.status != RunOutcome::Status::Diagnostic) {
            EXPECT_EQ(r.allowance_left, o.allowance);
        }
    }
    EXPECT_GT(cases, 200);
}

TEST(ScriptCorpus, Programs) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(fs::path(TAVRIK_TEST_DATA) / "programs")) {
        if (e.is_directory()) files.push_back(e.path() / "main.rn");
        else if (e.path().extension() == ".rn") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    ASSERT_GT(files.size(), 20u);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        std::string header = first_line(read(file));
        RunOptions o = options();
        RunOutcome r = run_script_file(file, o);
        if (header.starts_with("// expect: ")) {
            EXPECT_EQ(r.status, RunOutcome::Status::Value) << r.text;
            EXPECT_EQ(r.debug_text, header.substr(11));
        } else if (header.starts_with("// error: ")) {
            std::string want = header.substr(10);
            std::string kind = want.substr(0, want.find(':'));
            std::string text = want.substr(want.find(':') + 2);
            EXPECT_EQ(r.status, RunOutcome::Status::Error) << r.text;
            EXPECT_EQ(error_kind_name(r.error_kind), kind) << r.text;
            EXPECT_NE(r.text.find(text), std::string::npos) << r.text;
        } else if (header.starts_with("// diagnostic: ")) {
            std::string want = header.substr(15);
            if (!want.empty() && std::isdigit(static_cast<unsigned char>(want[0]))) {
                want = file.filename().string() + ":" + want;
            }
            std::size_t colon = want.find(": ", want.find(':') + 1);
            std::string place = want.substr(0, colon), message = want.substr(colon + 2);
            EXPECT_EQ(r.status, RunOutcome::Status::Diagnostic) << r.text;
            EXPECT_EQ(first_line(r.text), place + ": error: " + message) << r.text;
        } else {
            ADD_FAILURE() << "no expectation in the first line";
        }
        if (r.status != RunOutcome::Status::Diagnostic) {
            EXPECT_EQ(r.allowance_left, o.allowance);
        }
    }
}

}  // namespace
}  // namespace tavrik::script
