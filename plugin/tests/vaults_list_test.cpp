#include "plugin/vaults_list.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace tavrik;
namespace fs = std::filesystem;

TEST(VaultsList, ReadsSectionsLeniently) {
    VaultsList list = parse_vaults_list(
        "# comment\r\nstray.plugin\n  [ v1 ]  \r\n  a.b  \r\n\n[v2]\n[v1]\nc.d\na.b\n[]\nempty.id\n[\n[v3]\n# not a plugin\n");
    EXPECT_EQ(list, (VaultsList{{"v1", {"a.b", "c.d"}}, {"", {"empty.id", "["}}}));
    EXPECT_TRUE(parse_vaults_list("").empty());
    EXPECT_TRUE(parse_vaults_list(std::string(kVaultsListComment) + "\n").empty());
}

TEST(VaultsList, WritesSortedAndDropsEmptyVaults) {
    VaultsList list;
    set_vault_plugin(list, "vb", "z.z", true);
    set_vault_plugin(list, "vb", "A.a", true);
    set_vault_plugin(list, "va", "m.m", true);
    set_vault_plugin(list, "va", "m.m", false);
    set_vault_plugin(list, "nowhere", "x.y", false);
    EXPECT_EQ(list.count("nowhere"), 0u);
    EXPECT_TRUE(vault_allows_plugin(list, "vb", "A.a"));
    EXPECT_FALSE(vault_allows_plugin(list, "vb", "a.a"));
    EXPECT_FALSE(vault_allows_plugin(list, "va", "m.m"));
    std::string text = vaults_list_text(list);
    EXPECT_EQ(text, std::string(kVaultsListComment) + "\n\n[vb]\nA.a\nz.z\n");
    list.erase("va");
    EXPECT_EQ(parse_vaults_list(text), list);
}

TEST(VaultsList, AFileThatCantBeReadIsEmpty) {
    fs::path dir = fs::temp_directory_path() / ("tavrik_vaults_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    EXPECT_TRUE(load_vaults_list(dir / "vaults.toml").empty());
    std::ofstream(dir / "vaults.toml", std::ios::binary) << "[v]\n\xff\n";
    EXPECT_TRUE(load_vaults_list(dir / "vaults.toml").empty());
    std::ofstream(dir / "vaults.toml", std::ios::binary | std::ios::trunc) << "[v]\na.b\n";
    EXPECT_EQ(load_vaults_list(dir / "vaults.toml"), (VaultsList{{"v", {"a.b"}}}));
    fs::remove_all(dir);
}
