#pragma once
// Files and folders of the update tests: whole files read and written, fresh folders, and the
// SHA-256 a build list gives for an archive.

#include <sodium.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "shared/hex.h"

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

// Lower-case hex, as a build list writes it.
inline std::string sha256_hex_of(std::string_view bytes) {
    std::uint8_t hash[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(hash, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return hex_encode(std::span<const std::uint8_t>(hash, sizeof hash));
}

}  // namespace tavrik::testing_update
