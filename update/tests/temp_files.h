#pragma once
// Files and folders of the update tests: whole files read and written, and fresh folders.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tavrik::testing_update {

inline std::string read_all(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_all(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A new folder under /tmp; empty when it couldn't be made.
inline std::filesystem::path new_folder(const char* stem) {
    std::string name = "/tmp/" + std::string(stem) + "-XXXXXX";
    if (!mkdtemp(name.data())) return {};
    return name;
}

}  // namespace tavrik::testing_update
