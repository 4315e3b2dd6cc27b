// Our highlight events against the tree-sitter highlight library (the Rust crate, built
// offline from Debian's sources into the build tree): same grammars, same reordered queries,
// same recognised names, every sample of every built-in language.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "editor/code/tree_sitter_grammars.h"
#include "editor/code/ts_highlight.h"
#include "shared/private_temp_dir.h"
#include "shared/tests/outside_tools.h"

namespace tavrik {
namespace {

namespace fs = std::filesystem;

fs::path oracle_path() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return exe.parent_path() / "highlight_oracle" / "release" / "highlight_oracle";
}

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const fs::path& p, std::string_view text) {
    std::ofstream(p, std::ios::binary) << text;
}

std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "error popen";
    char buffer[4096];
    std::size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

std::string event_lines(const std::vector<HighlightEvent>& events) {
    std::string out;
    for (const auto& e : events) {
        switch (e.kind) {
            case HighlightEvent::Kind::Start: out += "start " + std::to_string(e.highlight) + "\n"; break;
            case HighlightEvent::Kind::End: out += "end\n"; break;
            case HighlightEvent::Kind::Source:
                out += "source " + std::to_string(e.start) + " " + std::to_string(e.end) + "\n";
                break;
        }
    }
    return out;
}

struct Sample {
    LanguageTag tag;
    const char* grammar;
    const char* file;
};

TEST(HighlightOracle, EventsEqualTheHighlightLibrary) {
    const fs::path oracle = oracle_path();
    if (!fs::exists(oracle)) {
        TAVRIK_MISSING_TOOL("the highlight oracle was not built (cargo and librust-tree-sitter-highlight-dev)");
    }
    auto dir = private_temp_dir("tavrik-hl-oracle");
    ASSERT_TRUE(dir.ok());
    std::string names;
    for (const auto& n : CAPTURE_NAMES) names += n + "\n";
    write_file(*dir / "names", names);
    const Sample samples[] = {
        {LanguageTag::Rust, "rust", "sample.rs"},        {LanguageTag::Python, "python", "sample.py"},
        {LanguageTag::JavaScript, "javascript", "sample.js"},
        {LanguageTag::TypeScript, "typescript", "sample.ts"},
        {LanguageTag::Tsx, "tsx", "sample.tsx"},         {LanguageTag::Json, "json", "sample.json"},
        {LanguageTag::Toml, "toml", "sample.toml"},      {LanguageTag::Bash, "bash", "sample.sh"},
        {LanguageTag::C, "c", "sample.c"},               {LanguageTag::Cpp, "cpp", "sample.cpp"},
        {LanguageTag::Go, "go", "sample.go"},            {LanguageTag::Zig, "zig", "sample.zig"},
        {LanguageTag::Yaml, "yaml", "sample.yaml"},
        // Inputs of other languages' samples stress error recovery.
        {LanguageTag::Rust, "rust", "sample.cpp"},       {LanguageTag::Tsx, "tsx", "sample.js"},
    };
    TsHighlighter highlighter;
    for (const auto& s : samples) {
        const Language lang = Language::builtin(s.tag);
        const auto queries = builtin_queries(lang);
        ASSERT_TRUE(queries);
        write_file(*dir / "highlights", queries->highlights);
        write_file(*dir / "injections", queries->injections);
        write_file(*dir / "locals", queries->locals);
        const fs::path source = fs::absolute(fs::path(TAVRIK_TEST_DATA) / "highlight" / s.file);
        const std::string text = read_file(source);
        ASSERT_FALSE(text.empty()) << source;
        auto config = prepare_builtin_config(lang);
        ASSERT_TRUE(config.ok()) << s.grammar << ": " << config.error();
        const auto ours = highlighter.events(**config, text);
        ASSERT_TRUE(ours) << s.grammar;
        const std::string theirs =
            run(quoted(oracle) + " " + s.grammar + " " + quoted(*dir / "highlights") + " " +
                quoted(*dir / "injections") + " " + quoted(*dir / "locals") + " " + quoted(source) +
                " " + quoted(*dir / "names"));
        EXPECT_EQ(event_lines(*ours), theirs) << s.grammar << " on " << s.file;
    }
    fs::remove_all(*dir);
}

}  // namespace
}  // namespace tavrik
