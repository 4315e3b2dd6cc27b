// The scan's entries note for note: over a generated vault on disk, a scan on several threads
// gives each note the entry one thread builds from its text alone, and the same entries as
// data/scan_entries.txt, written by the scan as it was before its pieces, buffers and passes
// were changed for speed. TAVRIK_WRITE_SCAN_ENTRIES=FILE writes the file anew.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/vault/vault_scan.h"
#include "fs/disk_fs.h"
#include "fs/tests/fs_test_util.h"

namespace tavrik {
namespace {

constexpr int kScanEntryNotes = 400;

struct NoteRng {
    std::uint64_t s = 0x2545F4914F6CDD1Dull;
    int below(int n) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<int>(s % static_cast<std::uint64_t>(n));
    }
};

// Front matter of every kind the entry reads, tags where they count and where they don't
// (code, math, links, headings), links of each form, waypoints, tables and lists.
std::string varied_note(NoteRng& rng, int i) {
    static const char* words[] = {"plan", "garden", "écrit", "note", "draft", "日本", "review", "x"};
    static const char* pieces[] = {
        " #topic", " #nested/tag", " #Über", " #123", " [[Note ", " [[Note 3|alias]]", " [[Note 4#Part]]",
        " ![[pic.png]]", " [ref](Folder%201/Note%202.md)", " `#not [[code]]`", " $#math [[x]]$", " \\#escaped",
        " <span>#html</span>", " https://example.org/#frag", " [#in link](a.md)", " **#bold**", " ~~[[struck]]~~",
    };
    std::string t;
    switch (rng.below(5)) {
        case 0: break;
        case 1: t += "---\ntags: [a" + std::to_string(rng.below(9)) + ", b/c]\ntitle: Note " + std::to_string(i) + "\n---\n"; break;
        case 2: t += "---\ntags:\n  - listed\n  - " + std::to_string(i % 7) + "x\ncolor: red\nicon: star\nlink: \"[[Note 1]]\"\n---\n"; break;
        case 3: t += "---\ntitle: broken\n"; break;  // never closed: no front matter
        default: t += "---\ntags: solo\n...\n"; break;
    }
    const int blocks = 1 + rng.below(8);
    for (int b = 0; b < blocks; ++b) {
        switch (rng.below(9)) {
            case 0: t += "# Heading #" + std::to_string(rng.below(4)) + "\n"; break;
            case 1: t += "```\n#code [[fenced]]\n```\n"; break;
            case 2: t += "| a | b |\n|---|---|\n| #cell | [[Note " + std::to_string(rng.below(50)) + "]] |\n"; break;
            case 3: t += "- [ ] task #todo\n  - nested [[Note 9]]\n"; break;
            case 4: t += "> quote #quoted [[Quoted]]\n"; break;
            case 5: t += "%% Begin Waypoint %%\n- [[Note 1]]\n%% End Waypoint %%\n"; break;
            case 6: t += "$$\n#display [[math]]\n$$\n"; break;
            case 7: t += "[def]: Folder/Target.md\nSee [the def][def].\n"; break;
            default: break;
        }
        const int length = 3 + rng.below(20);
        for (int w = 0; w < length; ++w) {
            t += words[rng.below(8)];
            if (rng.below(4) == 0) {
                const int p = rng.below(17);
                t += pieces[p];
                if (p == 0) t += std::to_string(rng.below(30));
                if (p == 4) t += std::to_string(rng.below(kScanEntryNotes)) + "]]";
            }
            t += ' ';
        }
        t += "\n\n";
    }
    return t;
}

// One line per note: its path in the vault and every field the scan fills.
std::string entry_line(const std::string& path, const NoteEntry& e) {
    std::ostringstream out;
    const auto list = [&](const std::vector<std::string>& items) {
        out << '[';
        for (const std::string& item : items) out << item << ';';
        out << ']';
    };
    out << path << " tags";
    list(e.tags);
    out << " links";
    list(e.links);
    out << " color=" << e.color.value_or("-") << " icon=" << e.icon.value_or("-") << " title=" << e.title.value_or("-")
        << " front=" << (e.front_matter ? std::to_string(e.front_matter->size()) : "-") << " waypoint=" << e.has_waypoint;
    return out.str();
}

struct ScanEntries : ::testing::Test {
    std::filesystem::path root = testing_fs::make_temp_dir("tavrik-scan-entries");
    std::vector<std::string> paths, texts;

    void SetUp() override {
        NoteRng rng;
        for (int i = 0; i < kScanEntryNotes; ++i) {
            paths.push_back("Folder " + std::to_string(i % 7) + "/Note " + std::to_string(i) + ".md");
            texts.push_back(varied_note(rng, i));
            std::filesystem::create_directories(root / paths.back().substr(0, paths.back().find('/')));
            std::ofstream(root / paths.back(), std::ios::binary) << texts.back();
        }
    }
    void TearDown() override { std::filesystem::remove_all(root); }
};

TEST_F(ScanEntries, EqualOneThreadsEntriesAndTheOnesMadeBefore) {
    DiskFs fs(root);
    VaultIndex index;
    ASSERT_EQ(scan_vault(index, fs, read_vault_tree(fs).nodes), static_cast<std::size_t>(kScanEntryNotes));

    // Built on this thread from the texts, last note first, so nothing one note leaves behind
    // in a reused buffer reaches the next in the same order as in the scan.
    std::vector<std::string> expected(kScanEntryNotes);
    for (int i = kScanEntryNotes - 1; i >= 0; --i) expected[i] = entry_line(paths[i], build_note_entry(texts[i]));

    std::vector<std::string> scanned;
    for (int i = 0; i < kScanEntryNotes; ++i) {
        const NoteEntry* entry = find_entry(index, root / paths[i]);
        ASSERT_TRUE(entry) << paths[i];
        scanned.push_back(entry_line(paths[i], *entry));
        EXPECT_EQ(scanned.back(), expected[i]);
    }

    if (const char* write = std::getenv("TAVRIK_WRITE_SCAN_ENTRIES")) {
        std::ofstream out(write, std::ios::binary);
        for (const std::string& line : scanned) out << line << '\n';
        GTEST_SKIP() << "wrote " << write;
    }
    std::ifstream before(TAVRIK_TEST_DATA "/scan_entries.txt");
    ASSERT_TRUE(before) << "data/scan_entries.txt is missing";
    std::string line;
    for (int i = 0; i < kScanEntryNotes; ++i) {
        ASSERT_TRUE(std::getline(before, line)) << "the file ends before " << paths[i];
        EXPECT_EQ(scanned[i], line);
    }
}

}  // namespace
}  // namespace tavrik
