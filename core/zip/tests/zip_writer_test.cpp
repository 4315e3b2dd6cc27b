// The zip writer: its bytes fixed for the same entries, read back by Python's zipfile and
// unzip to the same names and contents with the fixed entry settings.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sodium.h>

#include "shared/tests/outside_tools.h"

#include "core/zip/zip_writer.h"

using namespace tavrik;
namespace fs = std::filesystem;

namespace {

std::string run(const std::string& command, int* status = nullptr) {
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return text;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) text.append(buf, n);
    const int rc = pclose(pipe);
    if (status) *status = rc;
    return text;
}

std::string hex_of(std::string_view text) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

std::string sha256_hex(std::string_view bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return hex_of(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

fs::path write_temp(const std::string& name, const std::string& bytes) {
    fs::path path = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()) + ".zip");
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

struct Sample {
    std::string name;
    std::string bytes;
};

std::vector<Sample> sample_entries() {
    std::string big;
    for (int i = 0; i < 200000; ++i) big += std::to_string(i * 7919 % 1000) + (i % 13 ? " " : "\n");
    return {
        {"PACKAGE", "tavrik-package 1\nid you.x\nversion 1.0.0\n"},
        {"empty.txt", ""},
        {"main.rn", "pub fn main() {}\n"},
        {"themes/dark night.toml", big},
        {"ünïcode/名前.md", "# names in UTF-8\n"},
        {"zeros.bin.txt", std::string(300000, '\0')},
    };
}

std::vector<ZipWriteEntry> as_entries(const std::vector<Sample>& samples) {
    std::vector<ZipWriteEntry> entries;
    for (const auto& s : samples) entries.push_back({s.name, s.bytes});
    return entries;
}

std::uint32_t u32_at(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

}  // namespace

TEST(ZipWriter, SameEntriesGiveTheSameBytes) {
    const auto samples = sample_entries();
    auto first = write_zip(as_entries(samples));
    auto second = write_zip(as_entries(samples));
    ASSERT_TRUE(first.ok()) << first.error();
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(*first, *second);
    // Starts with the first entry's local header and ends with an end record without comment.
    EXPECT_EQ(u32_at(*first, 0), 0x04034b50u);
    EXPECT_EQ(u32_at(*first, first->size() - 22), 0x06054b50u);
}

TEST(ZipWriter, EmptyArchiveIsJustTheEndRecord) {
    auto zip = write_zip({});
    ASSERT_TRUE(zip.ok());
    EXPECT_EQ(zip->size(), 22u);
}

TEST(ZipWriter, RefusesWhatWouldNeedZip64OrHasNoName) {
    EXPECT_FALSE(write_zip(std::vector<ZipWriteEntry>{{"", "x"}}).ok());
    std::vector<ZipWriteEntry> many(65536, ZipWriteEntry{"a", ""});
    auto refused = write_zip(many);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "it has more than 65535 entries");
}

// Python's zipfile reads every entry back with its name, bytes and the fixed settings.
TEST(ZipWriterOracle, PythonReadsTheSameNamesBytesAndSettings) {
    if (std::system("python3 -c pass >/dev/null 2>&1") != 0) TAVRIK_MISSING_TOOL("python3 is not installed");
    const auto samples = sample_entries();
    auto zip = write_zip(as_entries(samples));
    ASSERT_TRUE(zip.ok());
    const fs::path path = write_temp("zip-writer-oracle", *zip);
    const std::string script = (fs::path(TAVRIK_TEST_DATA) / "zip_listing.py").string();
    std::istringstream lines(run("python3 " + script + " " + path.string()));
    fs::remove(path);
    std::string line;
    for (const auto& s : samples) {
        ASSERT_TRUE(std::getline(lines, line)) << "missing " << s.name;
        const std::string expected = hex_of(s.name) + " " + sha256_hex(s.bytes) + " " + std::to_string(s.bytes.size()) +
                                     " 3 100644/0 1980-1-1-0-0-0 0x800 8 -";
        EXPECT_EQ(line, expected) << s.name;
    }
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "ok");
    EXPECT_FALSE(std::getline(lines, line)) << "extra line: " << line;
}

TEST(ZipWriterOracle, UnzipTestsItClean) {
    if (std::system("unzip -v >/dev/null 2>&1") != 0) TAVRIK_MISSING_TOOL("unzip is not installed");
    auto zip = write_zip(as_entries(sample_entries()));
    ASSERT_TRUE(zip.ok());
    const fs::path path = write_temp("zip-writer-unzip", *zip);
    int status = -1;
    const std::string out = run("unzip -t " + path.string() + " 2>&1", &status);
    fs::remove(path);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("No errors detected"), std::string::npos) << out;
}
