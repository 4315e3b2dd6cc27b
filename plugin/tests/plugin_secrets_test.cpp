#include "plugin/plugin_secrets.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

#include <gtest/gtest.h>

#include "plugin/plugin_folders.h"

using namespace tavrik;
namespace fs = std::filesystem;

namespace {

// A memory store whose removal of some keys fails.
class FlakyStore final : public SecretStore {
public:
    std::set<std::string> failing;
    MemorySecretStore inner;
    Result<std::optional<std::string>> read(std::string_view key) override { return inner.read(key); }
    Result<void> write(std::string_view key, std::string_view text) override { return inner.write(key, text); }
    Result<void> remove(std::string_view key) override {
        if (failing.count(std::string(key))) return make_error("the keychain is locked: " + std::string(key));
        return inner.remove(key);
    }
};

}  // namespace

TEST(PluginSecrets, WriteReadDeleteAndTheList) {
    auto memory = std::make_shared<MemorySecretStore>();
    SecretHandle h{"me.weather", memory};
    Store store;
    EXPECT_FALSE(read_secret(h, "api-key")->has_value());
    ASSERT_TRUE(write_secret(h, store, "api-key", "s3cret"));
    ASSERT_TRUE(write_secret(h, store, "api-key", "again"));
    EXPECT_EQ(store.secrets, std::set<std::string>{"api-key"});
    EXPECT_EQ(**memory->read("me.weather/api-key"), "again");
    EXPECT_EQ(**read_secret(h, "api-key"), "again");

    ASSERT_TRUE(write_keychain_entry(h, "account.cal", "token"));
    EXPECT_EQ(store.secrets.count("account.cal"), 0u);
    EXPECT_EQ(**memory->read("me.weather/account.cal"), "token");

    ASSERT_TRUE(delete_secret(h, store, "api-key"));
    EXPECT_TRUE(store.secrets.empty());
    EXPECT_FALSE(memory->read("me.weather/api-key")->has_value());
    EXPECT_TRUE(delete_secret(h, store, "never-written"));
}

TEST(PluginSecrets, NamesAndSizesAreChecked) {
    SecretHandle h{"me.weather", std::make_shared<MemorySecretStore>()};
    Store store;
    EXPECT_TRUE(write_secret(h, store, std::string(128, 'a'), std::string(16384, 'x')));
    EXPECT_EQ(write_secret(h, store, "ok", std::string(16385, 'x')).error(), "a secret holds up to 16 KB");
    EXPECT_EQ(write_secret(h, store, "bad name", std::string(16385, 'x')).error(), "a secret holds up to 16 KB");
    for (std::string bad : {std::string(129, 'a'), std::string(), std::string("a/b"), std::string("a b"), std::string("é")}) {
        const std::string message = "“" + bad + "” can't name a secret: use letters, digits, _, - and .";
        EXPECT_EQ(read_secret(h, bad).error(), message);
        EXPECT_EQ(write_secret(h, store, bad, "x").error(), message);
        EXPECT_EQ(delete_secret(h, store, bad).error(), message);
        EXPECT_EQ(write_keychain_entry(h, bad, "x").error(), message);
    }
    EXPECT_EQ(store.secrets.size(), 1u);
}

TEST(PluginSecrets, DeletingAllGoesOnPastAFailure) {
    auto flaky = std::make_shared<FlakyStore>();
    SecretHandle h{"p.q", flaky};
    Store store;
    for (std::string name : {"a", "b", "c"}) ASSERT_TRUE(write_secret(h, store, name, "v"));
    flaky->failing = {"p.q/b"};
    auto r = delete_all_secrets(h, store);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "the keychain is locked: p.q/b");
    // The failed name stays listed with its entry; the others are gone from both.
    EXPECT_EQ(store.secrets, std::set<std::string>{"b"});
    EXPECT_FALSE(flaky->read("p.q/a")->has_value());
    EXPECT_TRUE(flaky->read("p.q/b")->has_value());
    EXPECT_FALSE(flaky->read("p.q/c")->has_value());
    flaky->failing.clear();
    EXPECT_TRUE(delete_all_secrets(h, store));
    EXPECT_TRUE(store.secrets.empty());
}

TEST(PluginSecrets, DeletingAPluginsSecretsReadsItsStoreFile) {
    fs::path home = fs::temp_directory_path() / ("tavrik_secrets_" + std::to_string(::getpid()));
    auto memory = std::make_shared<MemorySecretStore>();
    ASSERT_TRUE(memory->write("p.q/token", "t"));
    ASSERT_TRUE(memory->write("other.plugin/token", "t"));
    EXPECT_TRUE(delete_plugin_secrets(memory, home, "p.q"));  // no store file: nothing deleted
    EXPECT_TRUE(memory->read("p.q/token")->has_value());

    fs::create_directories(store_toml_path(home, "p.q").parent_path());
    std::ofstream(store_toml_path(home, "p.q")) << "secrets = [\"token\", \"gone\"]\n";
    EXPECT_TRUE(delete_plugin_secrets(memory, home, "p.q"));
    EXPECT_FALSE(memory->read("p.q/token")->has_value());
    EXPECT_TRUE(memory->read("other.plugin/token")->has_value());

    std::ofstream(store_toml_path(home, "p.q"), std::ios::trunc) << "secrets = \"token\"\n";
    EXPECT_EQ(delete_plugin_secrets(memory, home, "p.q").error(),
              "its store can't be read: invalid type: string \"token\", expected a sequence");
    fs::remove_all(home);
}
