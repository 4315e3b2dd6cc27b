// A package made by outside tools (Python's zipfile and hashlib, Node's Ed25519) passes our
// check with Node's key as its author; one changed byte in it is found.

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "core/zip/zip_reader.h"
#include "core/zip/zip_writer.h"
#include "plugin/package/package_check.h"
#include "shared/tests/outside_tools.h"

using namespace tavrik;
namespace fs = std::filesystem;

namespace {

std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buf[256];
        while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
        if (::pclose(pipe) != 0) return {};
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

}  // namespace

TEST(ForeignPackage, APythonPackageSignedByNodePassesTheCheck) {
    if (std::system("node --version > /dev/null 2>&1") != 0) TAVRIK_MISSING_TOOL("node is missing: run scripts/setup");
    if (std::system("python3 --version > /dev/null 2>&1") != 0) TAVRIK_MISSING_TOOL("python3 is missing");
    fs::path data = fs::absolute(TAVRIK_TEST_DATA);
    fs::path out = fs::temp_directory_path() / ("tavrik_foreign_" + std::to_string(::getpid()) + ".tavrik-plugin");
    std::string key = run("python3 " + (data / "foreign_packer.py").string() + " " + out.string() + " " +
                          (data / "node_signer.mjs").string());
    ASSERT_EQ(key.size(), 64u) << "the packer failed";
    std::ifstream in(out, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    fs::remove(out);

    auto checked = check_package(bytes, {});
    ASSERT_TRUE(std::holds_alternative<CheckedPackage>(checked))
        << std::get<std::vector<std::string>>(checked).front();
    const CheckedPackage& package = std::get<CheckedPackage>(checked);
    EXPECT_EQ(package.author, key);
    ASSERT_EQ(package.files.size(), 3u);
    EXPECT_EQ(package.files[0].path, "docs/readme.md");

    // The same entries with one byte of main.rn changed.
    auto entries = std::get<std::vector<ZipFileEntry>>(read_zip(bytes));
    std::vector<ZipWriteEntry> changed;
    for (ZipFileEntry& e : entries) {
        if (e.name == "main.rn") e.bytes[0] ^= 1;
        changed.push_back({e.name, e.bytes});
    }
    auto refused = check_package(write_zip(changed).value(), {});
    ASSERT_TRUE(std::holds_alternative<std::vector<std::string>>(refused));
    EXPECT_EQ(std::get<std::vector<std::string>>(refused),
              (std::vector<std::string>{
                  "\u201cmain.rn\u201d isn't what its list says: it was changed after it was packed"}));
}
