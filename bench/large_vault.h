#pragma once
// A generated vault the size of a large user's: `notes` notes of about 3.4 KB each. A fortieth
// of them are entries at the root (folders and loose notes); the rest lie in folders of about
// two hundred notes, each folder with its own folder note and some with a sub-folder. Notes
// link to their neighbours and to a folder note, carry tags, front matter, a list and a code
// block. Written once per count into a private folder (bench/bench_vault.h).

#include <algorithm>
#include <fstream>
#include <string>

#include "bench/bench_vault.h"

namespace tavrik {

inline void write_large_note(std::ofstream& out, int i, int notes, const std::string& folder_note) {
    out << "---\ntags: [bench, group" << i % 37 << "]\ncreated: 2024-01-" << 10 + i % 18 << "\n---\n";
    out << "# Note " << i << "\n\n";
    for (int p = 0; p < 6; ++p) {
        out << "Paragraph " << p << " of note " << i << " talks about the harbour, the mill and the "
            << "weather of week " << (i + p) % 52 << ". It links [[Note " << (i + p + 1) % notes << "]] and "
            << "mentions #topic" << (i + p) % 50 << " beside some **bold** and _slanted_ words, a `code span` "
            << "and a [link](https://example.org/" << i << ").\n\n";
    }
    out << "See [[" << folder_note << "]].\n\n";
    out << "- [ ] a task for " << i << "\n- [x] a task done\n- an item\n  - a nested item\n\n";
    out << "```cpp\nint note_" << i << "() { return " << i << "; }\n```\n\n";
    out << "| a | b |\n|---|---|\n| " << i << " | " << i * 2 << " |\n\n";
    for (int p = 0; p < 6; ++p) {
        out << "## Section " << p << "\n\nMore text for the search to find: lantern" << i % 997 << ", ferry, "
            << "orchard and quay. The quick brown fox jumps over the lazy dog, twice over in note " << i
            << ", and then rests.\n\n";
    }
}

struct LargeVault : BenchVault {
    int notes = 0;

    explicit LargeVault(int count) : BenchVault("large-vault"), notes(count) {
        const int root_entries = std::max(1, count / 40);
        const int folders = std::max(1, root_entries / 5);
        const int loose = root_entries - folders;
        int written = 0;
        for (int i = 0; i < loose && written < count; ++i, ++written) {
            std::ofstream out(folder / ("Note " + std::to_string(written) + ".md"));
            write_large_note(out, written, count, "Note 0");
        }
        const int per_folder = std::max(1, (count - written + folders - 1) / folders);
        for (int f = 0; f < folders && written < count; ++f) {
            const std::string name = "Folder " + std::to_string(f);
            std::filesystem::path dir = folder / name;
            std::filesystem::create_directories(dir);
            std::ofstream(dir / (name + ".md")) << "# " << name << "\n\nThe notes of folder " << f << ".\n";
            for (int k = 0; k < per_folder && written < count; ++k, ++written) {
                std::filesystem::path at = dir;
                if (f % 4 == 0 && k % 2 == 1) {
                    at = dir / ("Part " + std::to_string(f));
                    std::filesystem::create_directories(at);
                }
                std::ofstream out(at / ("Note " + std::to_string(written) + ".md"));
                write_large_note(out, written, count, name);
            }
        }
    }
};

}  // namespace tavrik
