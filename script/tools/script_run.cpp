// script_run FILE [--budget N] [--allowance BYTES]: compiles the file (with its module files
// beside it), calls its `pub fn main()` and prints the returned value's text form, or the
// diagnostic or run error on standard error with exit code 1.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "script/run_script.h"

namespace {

bool parse_count(const char* s, std::uint64_t& out) {
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(s, &end, 10);
    if (errno || !end || *end || *s == '-' || *s == '\0') return false;
    out = v;
    return true;
}

int usage() {
    std::fputs("usage: script_run FILE [--budget N] [--allowance BYTES]\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tavrik::script;
    RunOptions options;
    const char* file = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if ((a == "--budget" || a == "--allowance") && i + 1 < argc) {
            std::uint64_t v;
            if (!parse_count(argv[++i], v)) return usage();
            (a == "--budget" ? options.budget : options.allowance) = v;
        } else if (!file && !a.starts_with("--")) {
            file = argv[i];
        } else {
            return usage();
        }
    }
    if (!file) return usage();
    RunOutcome out = run_script_file(file, options);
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
