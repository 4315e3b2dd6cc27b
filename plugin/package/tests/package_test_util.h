#pragma once
// A plugin source folder in a private temporary folder, and packages built by hand.

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/zip/zip_writer.h"
#include "plugin/keys/signing_key.h"
#include "plugin/signers_file.h"
#include "plugin/signers_log.h"
#include "shared/private_temp_dir.h"

namespace tavrik::testing_package {

inline const std::string kManifest = R"(id = "ada.words"
name = "Words"
version = "1.2.0"
author = "Ada"
license = "MIT"
main = "main.rn"
)";

inline SigningKey key_of(std::uint8_t fill) {
    std::array<std::uint8_t, 32> secret{};
    secret.fill(fill);
    return SigningKey::from_secret(secret);
}

// signers.toml naming the key as the only signer of ada.words.
inline std::string signers_naming(const SigningKey& key) {
    SignersLog log;
    sign_change(log, "ada.words", Kind::Add, key.public_hex(), key);
    return signers_text(log).value();
}

struct Folder {
    std::filesystem::path root;
    Folder() : root(private_temp_dir("tavrik-pack-test").value()) {}
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    void write(const std::string& path, const std::string& bytes) const {
        std::filesystem::path file = root / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
};

struct Entry {
    std::string name;
    std::string bytes;
};

inline std::string zip_of(const std::vector<Entry>& entries) {
    std::vector<ZipWriteEntry> out;
    for (const Entry& e : entries) out.push_back({e.name, e.bytes});
    return write_zip(out).value();
}

}  // namespace tavrik::testing_package
