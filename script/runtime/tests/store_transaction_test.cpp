// Store transactions on a temporary data folder: each change is saved before the host's copy
// changes; a failing save or a failing secret write leaves no secret unlisted and loses
// nothing; a writer of the same file racing a transaction waits for it.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "script/runtime/script_host.h"
#include "shared/private_temp_dir.h"

namespace tavrik::script {
namespace {

using namespace std::chrono_literals;

// A secret store whose writes can be made to fail.
class FlakySecrets final : public SecretStore {
public:
    Result<std::optional<std::string>> read(std::string_view key) override { return inner.read(key); }
    Result<void> write(std::string_view key, std::string_view text) override {
        if (fail_writes) return make_error("the keychain is locked");
        return inner.write(key, text);
    }
    Result<void> remove(std::string_view key) override { return inner.remove(key); }
    MemorySecretStore inner;
    bool fail_writes = false;
};

PluginSetting setting(std::string key, SettingKind kind, PlainData def) {
    PluginSetting s{};
    s.key = std::move(key);
    s.kind = std::move(kind);
    s.default_value = std::move(def);
    return s;
}

class StoreTransactions : public ::testing::Test {
protected:
    void SetUp() override {
        auto dir = private_temp_dir("store-tx");
        ASSERT_TRUE(dir.ok());
        folder = *dir;
        secrets = std::make_shared<FlakySecrets>();
        host.plugin_id = "demo.words";
        host.store_file = folder / "plugin-data" / "demo.words" / "store.toml";
        host.keychain = secrets;
        host.settings_schema.push_back(setting("shout", SwitchSetting{}, PlainData(false)));
        TextSetting secret_text;
        secret_text.secret = true;
        host.settings_schema.push_back(setting("token", secret_text, PlainData(std::string())));
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    Store on_disk() { return *load_store(host.store_file); }

    std::filesystem::path folder;
    std::shared_ptr<FlakySecrets> secrets;
    ScriptHost host;
};

TEST_F(StoreTransactions, ChangesAreSavedThenKept) {
    ASSERT_TRUE(set_store_value(host, "count", PlainData(3)).ok());
    EXPECT_TRUE(std::filesystem::exists(host.store_file));
    EXPECT_EQ(*store_value(host, "count"), PlainData(3));
    EXPECT_EQ(on_disk().data.at("count"), PlainData(3));
    ASSERT_TRUE(remove_store_value(host, "missing").ok());
    ASSERT_TRUE(remove_store_value(host, "count").ok());
    EXPECT_FALSE(store_value(host, "count"));

    ASSERT_TRUE(set_setting(host, "shout", PlainData(true)).ok());
    EXPECT_EQ(*setting_value(host, "shout"), PlainData(true));
    EXPECT_EQ(set_setting(host, "nope", PlainData(1)).error(), "it has no setting “nope”");
    EXPECT_EQ(set_setting(host, "token", PlainData("x")).error(), "“token” is a secret setting: the user types it");
    EXPECT_FALSE(setting_value(host, "nope"));
    // A secret setting is read from the keychain, not the store.
    ASSERT_TRUE(secrets->write("demo.words/setting.token", "abc").ok());
    EXPECT_EQ(*setting_value(host, "token"), PlainData("abc"));

    ASSERT_TRUE(set_secret(host, "api", "s3cret").ok());
    EXPECT_EQ(on_disk().secrets.count("api"), 1u);
    EXPECT_EQ(*secrets->read("demo.words/api").value(), "s3cret");
    EXPECT_EQ(set_secret(host, "setting.token", "x").error(), "“setting.token”: names starting setting. or account. are tavrik's");
    ASSERT_TRUE(remove_secret(host, "api").ok());
    EXPECT_EQ(on_disk().secrets.count("api"), 0u);
    EXPECT_FALSE(secrets->read("demo.words/api").value());

    ASSERT_TRUE(record_sign_in(host, "github").ok());
    EXPECT_EQ(on_disk().secrets.count("account.github"), 1u);
    ASSERT_TRUE(record_sign_out(host, "github").ok());
    EXPECT_EQ(on_disk().secrets.count("account.github"), 0u);
}

TEST_F(StoreTransactions, AFailedSaveChangesNothing) {
    ASSERT_TRUE(set_store_value(host, "count", PlainData(1)).ok());
    host.services.save_store = [](const std::filesystem::path&, const Store&) -> Result<void> {
        return make_error("the disk is full");
    };
    EXPECT_EQ(set_store_value(host, "count", PlainData(2)).error(), "the disk is full");
    EXPECT_EQ(*store_value(host, "count"), PlainData(1));
    EXPECT_EQ(on_disk().data.at("count"), PlainData(1));
    // The secret's name could not be saved: no secret is written.
    EXPECT_EQ(set_secret(host, "api", "s3cret").error(), "the disk is full");
    EXPECT_FALSE(secrets->read("demo.words/api").value());
    EXPECT_EQ(host.store.secrets.count("api"), 0u);
}

TEST_F(StoreTransactions, AFailedSecretWritePutsTheOldListingBack) {
    ASSERT_TRUE(set_store_value(host, "count", PlainData(1)).ok());
    secrets->fail_writes = true;
    EXPECT_EQ(set_secret(host, "api", "s3cret").error(), "the keychain is locked");
    EXPECT_EQ(on_disk().secrets.count("api"), 0u);
    EXPECT_EQ(host.store.secrets.count("api"), 0u);
    EXPECT_EQ(on_disk().data.at("count"), PlainData(1));
    // A secret too long is refused before anything is saved.
    secrets->fail_writes = false;
    EXPECT_EQ(set_secret(host, "big", std::string(20000, 'x')).error(), "a secret holds up to 16 KB");
    EXPECT_EQ(on_disk().secrets.count("big"), 0u);
}

TEST_F(StoreTransactions, AnUnreadableStoreWritesNothing) {
    std::filesystem::create_directories(host.store_file.parent_path());
    std::ofstream(host.store_file) << "data = [unclosed";
    auto r = set_secret(host, "api", "s3cret");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().rfind("its store can't be read: ", 0), 0u) << r.error();
    EXPECT_FALSE(secrets->read("demo.words/api").value());
}

TEST_F(StoreTransactions, ARacingWriterWaitsAndNothingIsLost) {
    std::thread racer;
    std::atomic<bool> racer_started{false};
    host.services.save_store = [&](const std::filesystem::path& path, const Store& store) -> Result<void> {
        if (!racer.joinable()) {
            // The application saves a setting while the transaction is between load and save.
            racer = std::thread([&, path] {
                racer_started = true;
                auto lock = lock_store_file(path);
                Store current = *load_store(path);
                current.settings["shout"] = PlainData(true);
                ASSERT_TRUE(save_store(path, current).ok());
            });
            while (!racer_started) std::this_thread::yield();
            std::this_thread::sleep_for(50ms);
        }
        return save_store(path, store);
    };
    ASSERT_TRUE(set_store_value(host, "count", PlainData(7)).ok());
    racer.join();
    Store saved = on_disk();
    EXPECT_EQ(saved.data.at("count"), PlainData(7));
    EXPECT_EQ(saved.settings.at("shout"), PlainData(true));
}

}  // namespace
}  // namespace tavrik::script
