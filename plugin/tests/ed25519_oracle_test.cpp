// Our Ed25519 signatures verify in Node's crypto and Node's verify in ours; a changed
// message or signature fails in both.

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "plugin/keys/signing_key.h"
#include "plugin/package_signatures.h"
#include "plugin/toml/tests/tagged_json.h"
#include "shared/hex.h"
#include "shared/tests/outside_tools.h"

using namespace tavrik;
namespace fs = std::filesystem;
using nlohmann::json;

TEST(Ed25519Oracle, OurSignaturesAndNodesAgreeBothWays) {
    if (std::system("node --version > /dev/null 2>&1") != 0) TAVRIK_MISSING_TOOL("node is missing: run scripts/setup");
    json cases = json::array();
    std::vector<bool> expected;
    for (int i = 0; i < 20; ++i) {
        SigningKey key = SigningKey::generate();
        std::string message = package_statement(i % 2 ? "author" : "registry", std::string(static_cast<std::size_t>(i), 'x'));
        auto sig = key.sign(message);
        std::string sig_hex = hex_encode(std::span<const std::uint8_t>(sig));
        cases.push_back({{"key", key.public_hex()}, {"message", hex_encode(message)}, {"sig", sig_hex}});
        expected.push_back(true);
        std::string other = message;
        other[static_cast<std::size_t>(i) % other.size()] ^= 1;
        cases.push_back({{"key", key.public_hex()}, {"message", hex_encode(other)}, {"sig", sig_hex}});
        expected.push_back(false);
    }
    fs::path file = fs::temp_directory_path() / ("tavrik_ed25519_" + std::to_string(::getpid()) + ".json");
    std::ofstream(file) << cases.dump();
    std::string command = "node " + fs::absolute(fs::path(TAVRIK_TEST_DATA) / "ed25519_oracle.mjs").string() + " " + file.string();
    auto lines = toml::run_json_lines(command);
    fs::remove(file);
    ASSERT_EQ(lines.size(), 1u);
    const json& result = lines[0];

    ASSERT_EQ(result["ours"].size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(result["ours"][i].get<bool>(), expected[i]) << cases[i].dump();
        auto message = *hex_decode(cases[i]["message"].get<std::string>());
        bool mine = verify_signature(cases[i]["key"].get<std::string>(), std::string(message.begin(), message.end()),
                                     cases[i]["sig"].get<std::string>())
                        .ok();
        EXPECT_EQ(mine, expected[i]);
    }
    ASSERT_EQ(result["theirs"].size(), 20u);
    for (const auto& c : result["theirs"]) {
        auto message = *hex_decode(c["message"].get<std::string>());
        auto r = verify_signature(c["key"].get<std::string>(), std::string(message.begin(), message.end()), c["sig"].get<std::string>());
        EXPECT_TRUE(r.ok()) << c.dump();
    }
}
