#include "plugin/plugin_store.h"

#include <gtest/gtest.h>

#include "plugin/plugin_folders.h"

using namespace tavrik;

namespace {

PluginSetting number_setting(std::string key, double def) {
    PluginSetting s;
    s.key = std::move(key);
    s.kind = NumberSetting{0, 10, 1, true, "", NumberStyle::Stepper};
    s.default_value = Value(def);
    return s;
}

PluginSetting secret_text(std::string key) {
    PluginSetting s;
    s.key = std::move(key);
    TextSetting t;
    t.secret = true;
    t.max_length = 8;
    s.kind = t;
    s.default_value = Value("");
    return s;
}

}  // namespace

TEST(PluginStore, KeysFollowTheStoreKeyRule) {
    Store store;
    for (std::string key : {std::string(128, 'k'), std::string("a.b"), std::string("A-1_x"), std::string("...")})
        EXPECT_TRUE(store_set(store, key, Value(1))) << key;
    for (std::string key : {std::string(129, 'k'), std::string(), std::string("a b"), std::string("é")})
        EXPECT_EQ(store_set(store, key, Value(1)).error(), "“" + key + "” can't be a key: use letters, digits, _, - and .");
    EXPECT_EQ(store.data.size(), 4u);
}

TEST(PluginStore, TheStoreTextHoldsAtMostAMegabyte) {
    Store store;
    ASSERT_TRUE(store_set(store, "big", Value("")));
    const std::size_t base = store_text(store)->size();
    const std::size_t room = kMaxStoreBytes - base;
    ASSERT_TRUE(store_set(store, "big", Value(std::string(room, 'x'))));
    EXPECT_EQ(store_text(store)->size(), kMaxStoreBytes);

    Value before = store.data.at("big");
    EXPECT_EQ(store_set(store, "big", Value(std::string(room + 1, 'x'))).error(), "the store is full: it holds up to 1024 KB");
    EXPECT_EQ(store.data.at("big"), before);
    EXPECT_EQ(store_set(store, "new", Value(1)).error(), "the store is full: it holds up to 1024 KB");
    EXPECT_EQ(store.data.count("new"), 0u);

    // Settings count too.
    Store full_settings;
    full_settings.settings["s"] = Value(std::string(kMaxStoreBytes, 'x'));
    EXPECT_FALSE(store_set(full_settings, "k", Value(true)));
    // A value the writer can't hold is refused and undone.
    Store s;
    EXPECT_FALSE(store_set(s, "k", Value("\xff")));
    EXPECT_TRUE(s.data.empty());
}

TEST(PluginStore, SettingsAreCheckedAgainstTheirDeclarations) {
    std::vector<PluginSetting> settings{number_setting("count", 3), secret_text("token")};
    Store store;
    EXPECT_EQ(set_setting_value(store, settings, "nope", Value(1)).error(), "there's no setting “nope”");
    EXPECT_EQ(set_setting_value(store, settings, "token", Value(1)).error(),
              "“token” is secret: it's kept in the keychain, not the store");
    EXPECT_FALSE(set_setting_value(store, settings, "count", Value(99)));
    EXPECT_TRUE(store.settings.empty());
    ASSERT_TRUE(set_setting_value(store, settings, "count", Value(4)));
    EXPECT_EQ(stored_setting_value(store, settings[0]), store.settings.at("count"));

    // A stored value that no longer fits reads as the default and stays stored.
    store.settings["count"] = Value("eleven");
    EXPECT_EQ(stored_setting_value(store, settings[0]), Value(3.0));
    EXPECT_EQ(store.settings.at("count"), Value("eleven"));
    EXPECT_EQ(stored_setting_value(Store{}, settings[0]), Value(3.0));
}

TEST(PluginStore, SecretSettingsLiveInTheSecretStore) {
    auto memory = std::make_shared<MemorySecretStore>();
    SecretHandle h{"me.weather", memory};
    PluginSetting token = secret_text("token");
    Store store;
    EXPECT_EQ(set_secret_setting(h, store, number_setting("count", 1), "x").error(), "“count” isn't a secret setting");
    EXPECT_EQ(secret_setting_value(h, token), Value(""));
    ASSERT_TRUE(set_secret_setting(h, store, token, "abc"));
    EXPECT_EQ(store.secrets, std::set<std::string>{"setting.token"});
    EXPECT_EQ(**memory->read("me.weather/setting.token"), "abc");
    EXPECT_EQ(secret_setting_value(h, token), Value("abc"));

    EXPECT_FALSE(set_secret_setting(h, store, token, "far too long"));
    EXPECT_EQ(**memory->read("me.weather/setting.token"), "abc");

    ASSERT_TRUE(set_secret_setting(h, store, token, ""));
    EXPECT_TRUE(store.secrets.empty());
    EXPECT_FALSE(memory->read("me.weather/setting.token")->has_value());

    set_store_version(store, "1.2.0");
    EXPECT_EQ(store.version, "1.2.0");
}

TEST(PluginFolders, PathsInTheConfigurationHome) {
    EXPECT_EQ(store_toml_path("/home/u/.config/tavrik", "me.weather"), "/home/u/.config/tavrik/plugin-data/me.weather/store.toml");
    EXPECT_EQ(grants_toml_path("/c"), "/c/plugins/grants.toml");
    EXPECT_EQ(vaults_toml_path("/c"), "/c/plugins/vaults.toml");
}
