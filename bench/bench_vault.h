#pragma once
// A throwaway vault for the application benchmarks: a private folder under /tmp with the vault in
// `folder`, HOME and the configuration home pointed inside it so that nothing of the user's is
// read or written, and the notes written by the caller. Removed with everything in it.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

struct BenchVault {
    std::filesystem::path root;
    std::filesystem::path folder;

    explicit BenchVault(const char* name) {
        std::string tmpl = std::string("/tmp/tavrik-") + name + "-XXXXXX";
        root = ::mkdtemp(tmpl.data());
        folder = root / "vault";
        std::filesystem::create_directories(folder);
        ::setenv("HOME", (root / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        ::unsetenv("APPDATA");
    }
    BenchVault(const BenchVault&) = delete;
    BenchVault& operator=(const BenchVault&) = delete;
    ~BenchVault() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    // Writes notes "<sub-folder>/Note <i>.md" for i below `count`, spread over `folders`
    // sub-folders named "<folder_name> <i % folders>"; `body` writes note i's text.
    void write_notes(int count, int folders, const std::string& folder_name,
                     const std::function<void(std::ofstream&, int)>& body) const {
        for (int i = 0; i < count; ++i) {
            std::filesystem::path dir = folder / (folder_name + " " + std::to_string(i % folders));
            std::filesystem::create_directories(dir);
            std::ofstream out(dir / ("Note " + std::to_string(i) + ".md"));
            body(out, i);
        }
    }
};
