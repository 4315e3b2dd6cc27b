#include "plugin/installed_copy.h"

#include <filesystem>
#include <functional>
#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include "plugin/keys/signing_key.h"
#include "plugin/package_signatures.h"
#include "plugin/signature_file.h"
#include "shared/hex.h"

using namespace tavrik;
namespace fs = std::filesystem;

namespace {

void write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

class InstalledCopy : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("tavrik_installed_" + std::to_string(::getpid()));
    fs::path folder = dir / "plugins" / "a.b";
    SigningKey key = SigningKey::from_secret(std::array<std::uint8_t, 32>{7});

    void SetUp() override {
        const std::string manifest = "id = \"a.b\"\n", script = "print(1)\n";
        write(folder / "plugin.toml", manifest);
        write(folder / "src/main.rn", script);
        std::string package = "tavrik-package 1\nid a.b\nversion 1.0.0\n" + sha256_hex(manifest) + " " +
                              std::to_string(manifest.size()) + " plugin.toml\n" + sha256_hex(script) + " " +
                              std::to_string(script.size()) + " src/main.rn\n";
        write(folder / "PACKAGE", package);
        auto sig = key.sign(package_statement("author", package));
        write(folder / "SIGNATURE", *signatures_text(Signatures{std::string(kSignatureFormat),
                                                                  {{"author", key.public_hex(), hex_encode(std::span<const std::uint8_t>(sig))}}}));
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(InstalledCopy, AnIntactCopyNamesItsSigner) {
    EXPECT_EQ(installed_package_signer(folder), key.public_hex());
    write(folder / "notes.txt", "not listed");
    EXPECT_EQ(installed_package_signer(folder), key.public_hex());
    EXPECT_FALSE(dev_link_target(folder));
}

TEST_F(InstalledCopy, AnyChangeOrMissingPieceGivesNone) {
    struct Case {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"edited file", [&] { write(folder / "src/main.rn", "print(2)\n"); }},
        {"missing file", [&] { fs::remove(folder / "plugin.toml"); }},
        {"no SIGNATURE", [&] { fs::remove(folder / "SIGNATURE"); }},
        {"no PACKAGE", [&] { fs::remove(folder / "PACKAGE"); }},
        {"edited PACKAGE", [&] { write(folder / "PACKAGE", "tavrik-package 1\nid a.b\nversion 1.0.0\n"); }},
        {"file replaced by a link", [&] {
             fs::path outside = dir / "outside.rn";
             write(outside, "print(1)\n");
             fs::remove(folder / "src/main.rn");
             fs::create_symlink(outside, folder / "src/main.rn");
         }},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        c.change();
        EXPECT_FALSE(installed_package_signer(folder)) << c.name;
    }
}

TEST_F(InstalledCopy, ADevelopmentLinkPointsAtItsSource) {
    fs::path link = dir / "plugins" / "c.d";
    fs::create_directory_symlink(folder, link);
    EXPECT_EQ(dev_link_target(link), folder);
    EXPECT_FALSE(installed_package_signer(link));  // even though its source is a signed copy
    EXPECT_FALSE(installed_package_signer(dir / "plugins" / "missing"));
    EXPECT_FALSE(dev_link_target(dir / "plugins" / "missing"));
}

}  // namespace
