#include <cstdio>
#include <filesystem>
#include <string>

#include "app/version.h"

// Entry point. The windowed application grows here; for now it checks the vault argument
// and reports what it would open.
int main(int argc, char** argv) {
    std::string vault = argc > 1 ? argv[1] : "";
    if (vault == "--version") {
        std::printf("tavrik %s\n", tavrik::kVersion);
        return 0;
    }
    if (vault.empty()) {
        std::fprintf(stderr, "tavrik: no vault given\n");
        return 2;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(vault, ec)) {
        std::fprintf(stderr, "tavrik: the vault \u201c%s\u201d is not a folder\n", vault.c_str());
        return 1;
    }
    std::printf("tavrik %s: vault \u201c%s\u201d\n", tavrik::kVersion, vault.c_str());
    return 0;
}
