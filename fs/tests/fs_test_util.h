#pragma once
// Helpers shared by the file-system tests: a fresh folder under /tmp, whole-file reads and a
// cheap key derivation.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fs/vault_file.h"

namespace tavrik::testing_fs {

// A new empty folder "/tmp/<prefix>-XXXXXX"; empty when it could not be made.
inline std::filesystem::path make_temp_dir(const std::string& prefix) {
    std::string tmpl = "/tmp/" + prefix + "-XXXXXX";
    if (::mkdtemp(tmpl.data()) == nullptr) return {};
    return tmpl;
}

inline std::string read_whole_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Key derivation cheap enough for tests.
inline const KdfParams kSmall{64, 1, 1, kKdfArgon2id};

}  // namespace tavrik::testing_fs
