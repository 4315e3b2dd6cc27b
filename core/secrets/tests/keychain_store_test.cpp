#include "core/secrets/keychain_store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace tavrik {
namespace {

// A keychain that counts how often it is asked and can be made to fail.
struct CountingStore final : SecretStore {
    MemorySecretStore inner;
    std::atomic<int> reads{0}, writes{0}, removes{0};
    std::atomic<bool> fail_reads{false}, fail_writes{false};

    Result<std::optional<std::string>> read(std::string_view key) override {
        reads += 1;
        if (fail_reads) return make_error("the keychain is locked");
        return inner.read(key);
    }
    Result<void> write(std::string_view key, std::string_view text) override {
        writes += 1;
        if (fail_writes) return make_error("the keychain is full");
        return inner.write(key, text);
    }
    Result<void> remove(std::string_view key) override {
        removes += 1;
        return inner.remove(key);
    }
};

struct Keychain {
    std::shared_ptr<CountingStore> backend = std::make_shared<CountingStore>();
    std::atomic<int> opens{0};
    std::shared_ptr<KeychainStore> store;

    explicit Keychain(std::optional<std::string> message = std::nullopt) {
        store = KeychainStore::make([this, message] {
            opens += 1;
            return KeychainBackend{backend, message};
        });
    }
};

TEST(KeychainStore, OpensNothingUntilFirstUse) {
    Keychain k;
    EXPECT_FALSE(k.store->take_error());
    EXPECT_EQ(k.opens.load(), 0);
}

TEST(KeychainStore, ForgettingAPrefixRereadsOnlyThoseEntries) {
    Keychain k;
    for (const char* key : {"ann.sync/token", "ann.sync/other", "ann.syncer/token", "bob.x/token"})
        ASSERT_TRUE(k.store->set(key, "cached"));
    // Another writer changes the backend behind the cache.
    for (const char* key : {"ann.sync/token", "ann.syncer/token", "bob.x/token"})
        ASSERT_TRUE(k.backend->inner.write(key, "fresh"));
    k.store->forget_prefix("ann.sync/");
    EXPECT_EQ(*k.store->get("ann.sync/token"), "fresh");
    EXPECT_EQ(*k.store->get("ann.sync/other"), "cached");  // read again from the backend
    EXPECT_EQ(*k.store->get("ann.syncer/token"), "cached");
    EXPECT_EQ(*k.store->get("bob.x/token"), "cached");
    EXPECT_EQ(k.backend->reads.load(), 2);
}

TEST(KeychainStore, RemembersReadsWritesAndDeletes) {
    Keychain k;
    EXPECT_EQ(*k.store->get("server/a"), std::nullopt);
    EXPECT_EQ(*k.store->get("server/a"), std::nullopt);
    EXPECT_EQ(k.backend->reads.load(), 1);
    ASSERT_TRUE(k.store->set("server/b", "token"));
    EXPECT_EQ(*k.store->get("server/b"), "token");
    EXPECT_EQ(k.backend->reads.load(), 1);
    ASSERT_TRUE(k.store->remove("server/b"));
    EXPECT_EQ(*k.store->get("server/b"), std::nullopt);
    EXPECT_EQ(k.backend->reads.load(), 1);
    // Keys are compared exactly.
    EXPECT_EQ(*k.store->get("Server/a"), std::nullopt);
    EXPECT_EQ(k.backend->reads.load(), 2);
    EXPECT_EQ(k.opens.load(), 1);
}

TEST(KeychainStore, AFailedReadIsNotRemembered) {
    Keychain k;
    k.backend->fail_reads = true;
    Result<std::optional<std::string>> first = k.store->get("key");
    ASSERT_FALSE(first);
    EXPECT_EQ(first.error(), "the keychain is locked");
    k.backend->fail_reads = false;
    ASSERT_TRUE(k.backend->inner.write("key", "secret"));
    EXPECT_EQ(*k.store->get("key"), "secret");
    EXPECT_EQ(k.backend->reads.load(), 2);
}

TEST(KeychainStore, AFailedWriteLeavesWhatWasRemembered) {
    Keychain k;
    ASSERT_TRUE(k.store->set("key", "old"));
    k.backend->fail_writes = true;
    Result<void> failed = k.store->set("key", "new");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "the keychain is full");
    EXPECT_EQ(*k.store->get("key"), "old");
}

TEST(KeychainStore, TheSubstitutesMessageIsTakenOnce) {
    Keychain k(std::string("The system keychain can't be reached (no service); plugins' secrets last until tavrik quits"));
    ASSERT_TRUE(k.store->set("a", "b"));
    std::optional<std::string> message = k.store->take_error();
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->starts_with("The system keychain can't be reached ("));
    EXPECT_FALSE(k.store->take_error());
}

TEST(KeychainStore, OpensOnceWhenManyThreadsArriveTogether) {
    Keychain k;
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&k, i] { (void)k.store->set("key" + std::to_string(i), "v"); });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(k.opens.load(), 1);
    EXPECT_EQ(k.backend->writes.load(), 8);
}

TEST(KeychainStore, ThisBuildsKeychainIsTheInMemorySubstitute) {
    KeychainBackend backend = keychain_store();
    ASSERT_TRUE(backend.store);
    ASSERT_TRUE(backend.message);
    EXPECT_TRUE(backend.message->ends_with("); plugins' secrets last until tavrik quits"));
    ASSERT_TRUE(backend.store->write("k", "v"));
    EXPECT_EQ(*backend.store->read("k").value(), "v");
    ASSERT_TRUE(backend.store->remove("k"));
    EXPECT_EQ(*backend.store->read("k"), std::nullopt);
}

// The system keychain refusing: its error goes in brackets into the one warning.
TEST(KeychainStore, AnUnreachableKeychainNamesItsError) {
    KeychainBackend backend = unreachable_keychain("The name org.freedesktop.secrets was not provided");
    ASSERT_TRUE(backend.store);
    EXPECT_EQ(backend.message, "The system keychain can't be reached (The name org.freedesktop.secrets was not "
                               "provided); plugins' secrets last until tavrik quits");
}

}  // namespace
}  // namespace tavrik
