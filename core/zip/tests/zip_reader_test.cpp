// The zip reader against well-formed archives from the writer and crafted ones: hostile
// names, links from any system, too many entries, bombs with true and false sizes,
// overlapping and inconsistent records. Each ends with its exact problem.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shared/tests/outside_tools.h"

#include "core/zip/zip_reader.h"
#include "core/zip/zip_writer.h"
#include "shared/fault_seam.h"

using namespace tavrik;
namespace fs = std::filesystem;

namespace {

using Problems = std::vector<std::string>;

struct Named {
    std::string name;
    std::string bytes;
};

std::string zip_of(const std::vector<Named>& items) {
    std::vector<ZipWriteEntry> entries;
    for (const auto& item : items) entries.push_back({item.name, item.bytes});
    auto zip = write_zip(entries);
    EXPECT_TRUE(zip.ok());
    return zip.ok() ? *zip : std::string();
}

Problems problems_of(const ZipEntriesOrProblems& read) {
    if (read.index() == 1) return std::get<1>(read);
    return {};
}

std::vector<Named> files_of(const ZipEntriesOrProblems& read) {
    std::vector<Named> out;
    if (read.index() == 0) {
        for (const auto& f : std::get<0>(read)) out.push_back({f.name, f.bytes});
    }
    return out;
}

bool operator==(const Named& a, const Named& b) { return a.name == b.name && a.bytes == b.bytes; }

std::ostream& operator<<(std::ostream& out, const Named& n) { return out << n.name << " (" << n.bytes.size() << " bytes)"; }

const std::string kTwice = "it isn't a package tavrik can read: a name is in it more than once";
const std::string kTwoEnds = "it isn't a package tavrik can read: it has more than one end record";

bool is_unreadable(const Problems& problems) {
    return problems.size() == 1 && problems[0].starts_with("it isn't a package tavrik can read: ") &&
           problems[0].size() > std::string_view("it isn't a package tavrik can read: ").size();
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace

TEST(ZipReader, ReadsBackWhatTheWriterWrote) {
    const std::vector<Named> items = {
        {"PACKAGE", "tavrik-package 1\n"}, {"empty", ""}, {"a-b", "1"}, {"a/b", "2"},
        {"deep/er/still/x.toml", std::string(100000, 'q')}, {"ünï/名.md", "名"},
    };
    EXPECT_EQ(files_of(read_zip(zip_of(items))), items);
}

// Over 1 MiB the entries are packed on helper threads: one that can't start leaves its
// entries to the others, and one that runs out of memory fails the archive, not the program.
TEST(ZipWriter, HelpersWithNoThreadOrNoMemory) {
    std::vector<Named> items;
    for (int i = 0; i < 6; ++i) items.push_back({"part" + std::to_string(i), std::string(400000, static_cast<char>('a' + i))});
    const std::string whole = zip_of(items);
    std::vector<ZipWriteEntry> entries;
    for (const auto& item : items) entries.push_back({item.name, item.bytes});
    struct Row {
        Fault fault;
        int times;
        bool throws;
    };
    for (const Row& r : {Row{Fault::no_thread, 1, false}, Row{Fault::no_thread, 8, false},
                         Row{Fault::out_of_memory, 1, true}}) {
        arm_fault(FaultSite::zip_helpers, r.fault, r.times);
        if (r.throws) {
            EXPECT_THROW((void)write_zip(entries), std::bad_alloc);
        } else {
            Result<std::string> zip = write_zip(entries);
            ASSERT_TRUE(zip.ok());
            EXPECT_EQ(*zip, whole) << r.times;
        }
        disarm_faults();
    }
}

TEST(ZipReader, NamesThatAreNotOneSafeRelativePath) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"../x", "“../x” isn't a path inside the plugin's folder"},
        {"/etc/x", "“/etc/x” isn't a path inside the plugin's folder"},
        {"C:/x", "“C:/x” isn't a path inside the plugin's folder"},
        {"a\\..\\x", "“a\\..\\x” isn't a path inside the plugin's folder"},
        {"a//b", "“a//b” isn't a path inside the plugin's folder"},
        {"./a", "“./a” isn't a path inside the plugin's folder"},
        {"a/..", "“a/..” isn't a path inside the plugin's folder"},
        {"x/../../y", "“x/../../y” isn't a path inside the plugin's folder"},
    };
    for (const auto& [name, problem] : cases) {
        EXPECT_EQ(problems_of(read_zip(zip_of({{"main.rn", "x"}, {name, "evil"}}))), Problems{problem}) << name;
        EXPECT_FALSE(is_safe_entry_path(name)) << name;
    }
    // A name that isn't UTF-8 under the UTF-8 flag is already inconsistent to libzip.
    EXPECT_FALSE(is_safe_entry_path("bad\xff.md"));
    EXPECT_TRUE(is_unreadable(problems_of(read_zip(zip_of({{"bad\xff.md", "x"}})))));
    for (std::string_view good : {"a", "a/b.c", "..a", "a..", ".hidden/x", "PACKAGE"}) {
        EXPECT_TRUE(is_safe_entry_path(good)) << good;
    }
}

TEST(ZipReader, NamesStoredTwiceOrAsFileAndFolder) {
    const std::vector<std::pair<std::vector<Named>, Problems>> cases = {
        {{{"a", "1"}, {"b", "2"}, {"a", "1"}}, {kTwice}},
        {{{"PACKAGE", "1"}, {"PACKAGE", "2"}, {"PACKAGE", "3"}}, {kTwice}},
        {{{"d", "link target"}, {"d/x", "2"}}, {"“d” is both a file and a folder"}},
        {{{"d/e/x", "2"}, {"d/e", "1"}}, {"“d/e” is both a file and a folder"}},
        {{{"d/", ""}, {"d", "1"}}, {"“d” is both a file and a folder"}},
        {{{"d/", ""}, {"d/x", "1"}, {"dx", "2"}, {"d-x", "3"}}, {}},
    };
    for (const auto& [items, problems] : cases) {
        EXPECT_EQ(problems_of(read_zip(zip_of(items))), problems) << items.front().name;
    }
}

TEST(ZipReader, FolderEntriesAreDroppedAndAnEmptyOneIsNoProblem) {
    EXPECT_EQ(files_of(read_zip(zip_of({{"d/", ""}, {"d/x", "1"}}))), (std::vector<Named>{{"d/x", "1"}}));
}

TEST(ZipReader, NameCheckRefusesBeforeReading) {
    const ZipNameCheck no_exe = [](std::string_view name) -> std::optional<std::string> {
        if (name.ends_with(".exe")) return "“" + std::string(name) + "” runs";
        return std::nullopt;
    };
    // The refused entry would blow the budget if it were read.
    const auto read = read_zip(zip_of({{"tool.exe", std::string(30 << 20, '\0')}, {"ok", "1"}}), {}, no_exe);
    EXPECT_EQ(problems_of(read), Problems{"“tool.exe” runs"});
}

TEST(ZipReader, EntryCountIsTestedBeforeAnyEntryIsRead) {
    std::vector<Named> items;
    for (int i = 0; i < 2002; ++i) items.push_back({"f" + std::to_string(i), "x"});
    EXPECT_EQ(files_of(read_zip(zip_of(items))).size(), 2002u);
    // The one more entry would blow the budget if anything were read first.
    items.push_back({"zeros", std::string(30 << 20, '\0')});
    EXPECT_EQ(problems_of(read_zip(zip_of(items))), Problems{"it has 2003 files; a package holds at most 2000"});
}

TEST(ZipReader, UnpackedBudgetIsExactAcrossEntries) {
    const std::string half(10 << 20, '\0');
    EXPECT_EQ(files_of(read_zip(zip_of({{"a", half}, {"b", half}}))).size(), 2u);
    EXPECT_EQ(problems_of(read_zip(zip_of({{"a", half}, {"b", half}, {"c", "1"}}))),
              Problems{"it unpacks to more than 20 MiB"});
    // Entry problems gathered so far are dropped by the fatal one.
    EXPECT_EQ(problems_of(read_zip(zip_of({{"../x", "1"}, {"a", half}, {"b", half + "1"}}))),
              Problems{"it unpacks to more than 20 MiB"});
}

TEST(ZipReader, ArchiveFileOverTheCapIsRefusedUnopened) {
    const std::string big((64u << 20) + 1, 'z');
    EXPECT_EQ(problems_of(read_zip(big)), Problems{"it's larger than 64 MiB, more than a package file may be"});
    ZipReadLimits small;
    small.max_archive_bytes = 1 << 20;
    EXPECT_EQ(problems_of(read_zip(big.substr(0, (1 << 20) + 1), small)),
              Problems{"it's larger than 1 MiB, more than a package file may be"});
}

TEST(ZipReader, WhatIsNoZipOrCutShort) {
    const std::string whole = zip_of({{"main.rn", std::string(5000, 'm')}, {"b", "2"}});
    for (const std::string& bytes : {std::string(), std::string("hello"), whole.substr(0, whole.size() - 1),
                                     whole.substr(0, whole.size() / 2), whole.substr(40)}) {
        EXPECT_TRUE(is_unreadable(problems_of(read_zip(bytes)))) << bytes.size();
    }
    // A changed byte inside compressed data fails its checksum when read.
    std::string changed = whole;
    changed[60] = static_cast<char>(changed[60] ^ 0x55);
    EXPECT_TRUE(is_unreadable(problems_of(read_zip(changed))));
}

TEST(ZipReader, OnlyOneEndRecordAndNothingLikeOneInTheComment) {
    const std::string whole = zip_of({{"a", "1"}});
    // The same archive with a comment that holds a second end record, and with two archives
    // one after the other.
    std::string commented = whole;
    commented[commented.size() - 2] = 22;
    commented += whole.substr(whole.size() - 22);
    EXPECT_EQ(problems_of(read_zip(commented)), Problems{kTwoEnds});
    // Readers that place the directory from the start and from the end would read different
    // copies here.
    EXPECT_EQ(problems_of(read_zip(whole + whole)),
              Problems{"it isn't a package tavrik can read: its directory isn't where its end record says"});
    // Trailing bytes after the end record.
    EXPECT_TRUE(is_unreadable(problems_of(read_zip(whole + "x"))));
}

// Random damage to a valid archive never crashes and is refused or read within the limits.
TEST(ZipReader, DamagedArchivesAreHandled) {
    const std::string whole = zip_of({{"PACKAGE", "tavrik-package 1\n"}, {"main.rn", std::string(3000, 'x')},
                                      {"d/e.md", "hello"}});
    std::mt19937 random(39);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = whole;
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < flips; ++i) bytes[random() % bytes.size()] = static_cast<char>(random());
        const auto read = read_zip(bytes);
        if (read.index() == 0) {
            std::size_t total = 0;
            for (const auto& f : std::get<0>(read)) total += f.bytes.size();
            EXPECT_LE(total, 20u << 20);
        } else {
            EXPECT_FALSE(std::get<1>(read).empty());
        }
    }
}

class CraftedZips : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (std::system("python3 -c pass >/dev/null 2>&1") != 0) return;
        folder_ = fs::temp_directory_path() / ("tavrik-crafted-zips-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        const std::string script = (fs::path(TAVRIK_TEST_DATA) / "make_crafted.py").string();
        made_ = std::system(("python3 " + script + " " + folder_.string()).c_str()) == 0;
    }
    static void TearDownTestSuite() {
        if (!folder_.empty()) fs::remove_all(folder_);
    }
    void SetUp() override {
        if (std::system("python3 -c pass >/dev/null 2>&1") != 0) TAVRIK_MISSING_TOOL("python3 is not installed");
        ASSERT_TRUE(made_) << "make_crafted.py failed";
    }
    static std::string crafted(const std::string& name) { return read_file(folder_ / name); }

    // Python's zipfile listing of a crafted archive: name and bytes of each entry.
    static std::vector<Named> python_entries(const std::string& name) {
        const std::string command = "python3 -c \"import sys, zipfile\n"
                                    "z = zipfile.ZipFile(sys.argv[1])\n"
                                    "for i in z.infolist(): print(i.filename.encode().hex(), z.read(i).hex())\" " +
                                    (folder_ / name).string();
        std::vector<Named> out;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return out;
        std::string text;
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) text.append(buf, n);
        pclose(pipe);
        std::istringstream lines(text);
        std::string hex_name, hex_bytes;
        const auto unhex = [](const std::string& hex) {
            std::string bytes;
            for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
            return bytes;
        };
        while (lines >> hex_name) {
            std::getline(lines, hex_bytes);
            if (!hex_bytes.empty() && hex_bytes[0] == ' ') hex_bytes.erase(0, 1);
            out.push_back({unhex(hex_name), unhex(hex_bytes)});
        }
        return out;
    }

    static inline fs::path folder_;
    static inline bool made_ = false;
};

TEST_F(CraftedZips, EachGivesItsExactProblem) {
    const std::vector<std::pair<std::string, Problems>> cases = {
        {"link_unix.zip", {"“passwd” is a link; a package holds only files"}},
        {"link_dos.zip", {"“notes.md” is a link; a package holds only files"}},
        {"folder_with_data.zip", {"“d/” is a folder with something in it"}},
        {"overlap_same.zip", {kTwice}},
        {"two_ends.zip", {kTwoEnds}},
        {"bomb_true_size.zip", {"it unpacks to more than 20 MiB"}},
        {"bomb_false_size.zip", {"it unpacks to more than 20 MiB"}},
    };
    for (const auto& [file, problems] : cases) {
        EXPECT_EQ(problems_of(read_zip(crafted(file))), problems) << file;
    }
}

TEST_F(CraftedZips, InconsistentRecordsAreUnreadable) {
    for (const std::string file : {"local_name_differs.zip", "overlap_names.zip"}) {
        EXPECT_TRUE(is_unreadable(problems_of(read_zip(crafted(file))))) << file;
    }
}

// Where readers could disagree, ours refuses or sees just what Python's zipfile sees.
TEST_F(CraftedZips, ConfusingArchivesAreRefusedOrReadAsPythonReadsThem) {
    for (const std::string file : {"prefix_bytes.zip"}) {
        const auto read = read_zip(crafted(file));
        if (read.index() == 1) {
            EXPECT_TRUE(is_unreadable(std::get<1>(read))) << file;
        } else {
            EXPECT_EQ(files_of(read), python_entries(file)) << file;
        }
    }
}
