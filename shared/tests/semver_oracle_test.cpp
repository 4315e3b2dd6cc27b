// Semantic versions against semver.org's regular expression (Python) and requirements
// against npm semver 7.8.6, a bare requirement translated to npm's "^" and commas to spaces.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "shared/tests/outside_tools.h"

#include "shared/semver.h"

using namespace tavrik;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> run_lines(const std::string& command) {
    std::vector<std::string> out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buf[4096];
    std::string text;
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) text.append(buf, n);
    pclose(pipe);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) out.push_back(line);
    return out;
}

fs::path write_lines(const std::string& name, const std::vector<std::string>& lines) {
    fs::path p = fs::temp_directory_path() / (name + std::to_string(::getpid()));
    std::ofstream out(p);
    for (const auto& l : lines) out << l << "\n";
    return p;
}

// npm reads a bare version as "=" with wildcards; ours means "^".
std::string to_npm(const std::string& req) {
    std::string out;
    std::stringstream parts(req);
    std::string part;
    while (std::getline(parts, part, ',')) {
        std::size_t s = part.find_first_not_of(' ');
        part = part.substr(s);
        if (!part.empty() && std::isdigit(static_cast<unsigned char>(part[0])) && part.find_first_of("*xX") == std::string::npos)
            part = "^" + part;
        out += (out.empty() ? "" : " ") + part;
    }
    return out;
}

}  // namespace

TEST(SemVerOracles, VersionsMatchTheSemverOrgExpression) {
    if (std::system("python3 --version > /dev/null 2>&1") != 0) {
        TAVRIK_MISSING_TOOL("python3 is missing");
    }
    std::vector<std::string> texts = {"1.2.3", "0.0.0", "1.2.3-alpha.1+b.01", "1.2.3-0a", "1.2.3-01", "01.2.3",
                                      "1.2", "1.2.3-", "1.2.3+", "1.2.3-a..b", "1.2.3-a-b", "1.2.3----", "1.2.3+001"};
    std::mt19937 rng(7);
    const std::string alphabet = "0123456789.-+aZ";
    for (int i = 0; i < 3000; ++i) {
        std::string t = texts[rng() % 4];
        for (int e = 0; e < 1 + static_cast<int>(rng() % 3); ++e) {
            std::size_t at = rng() % (t.size() + 1);
            if (rng() % 2 && at < t.size()) t.erase(at, 1);
            else t.insert(t.begin() + static_cast<long>(at), alphabet[rng() % alphabet.size()]);
        }
        texts.push_back(t);
    }
    fs::path file = write_lines("tavrik_semver_versions_", texts);
    auto answers = run_lines("python3 " + (fs::path(TAVRIK_TEST_DATA) / "semver_regex.py").string() + " " + file.string());
    fs::remove(file);
    ASSERT_EQ(answers.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(parse_version(texts[i]).ok(), answers[i] == "1") << texts[i];
}

TEST(SemVerOracles, RequirementsAgreeWithNpmSemver) {
    const fs::path modules = fs::path(TAVRIK_SOURCE_DIR) / "third_party/npm/node_modules";
    if (std::system("node --version > /dev/null 2>&1") != 0 || !fs::exists(modules / "semver")) {
        TAVRIK_MISSING_TOOL("node or npm semver is missing: run scripts/setup");
    }
    std::vector<std::string> versions;
    for (int ma : {0, 1, 2})
        for (int mi : {0, 1, 3})
            for (int pa : {0, 2})
                for (const char* pre : {"", "-alpha", "-beta.2"})
                    versions.push_back(std::to_string(ma) + "." + std::to_string(mi) + "." + std::to_string(pa) + pre);
    std::vector<std::string> bases = {"1", "1.1", "1.1.2", "0", "0.0", "0.1", "0.0.2", "0.1.0", "2.0.0", "1.1.2-alpha", "0.0.0"};
    std::vector<std::string> reqs = {"*", "1.*", "1.1.*", "0.x", "=1.*", "^1.*", "~0.*"};
    for (const auto& b : bases)
        for (const char* op : {"", "=", ">", ">=", "<", "<=", "~", "^"}) reqs.push_back(op + b);
    reqs.push_back(">=1.0.0, <2.0.0");
    reqs.push_back(">0.1, <=1.1.2-alpha");
    reqs.push_back("^0.1, ~0.1.0");
    std::vector<std::string> lines;
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& r : reqs)
        for (const auto& v : versions) {
            lines.push_back(v + "\t" + to_npm(r));
            pairs.push_back({v, r});
        }
    fs::path file = write_lines("tavrik_semver_reqs_", lines);
    auto answers = run_lines("node " + (fs::path(TAVRIK_TEST_DATA) / "semver_oracles.mjs").string() + " " +
                             modules.string() + " " + file.string());
    fs::remove(file);
    ASSERT_EQ(answers.size(), pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        auto req = parse_version_req(pairs[i].second);
        ASSERT_TRUE(req.ok()) << pairs[i].second << ": " << req.error();
        EXPECT_EQ(version_matches(*req, *parse_version(pairs[i].first)), answers[i] == "1")
            << pairs[i].first << " against " << pairs[i].second << " (npm " << to_npm(pairs[i].second) << ")";
    }
}
