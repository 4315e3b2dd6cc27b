// Downloads the mirror's disk refused to write: each stays wanted, is told once and counted in
// the status, and lands once the disk takes it again, with no reopening.

#include <chrono>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "remote/remote_vault.h"
#include "remote/tests/remote_vault_fixture.h"
#include "shared/hex.h"

namespace tavrik::remote::testing {
namespace {

using namespace std::chrono_literals;

TEST_F(RemoteVault, ADownloadTheDiskRefusedIsWrittenOnceTheDiskTakesIt) {
    struct Case {
        const char* name;
        const char* kind;
        const char* first;  // on the server before the vault opens; none: made afterwards
        const char* then;   // the server's content that the disk refuses at first
    };
    const Case cases[] = {
        {"Closed.md", "page", "mirrored", "changed on the server"},
        {"New.md", "page", nullptr, "a new page"},
        {"dot.png", "file", nullptr, "\x89PNG not really"},
    };
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    std::map<std::string, std::string> ids;
    for (const Case& c : cases)
        if (c.first)
            ids[c.name] = server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", c.name}, {"kind", c.kind}, {"text", c.first},
                                       {"as", "bob"}})["id"];
    auto clock = std::make_shared<TestClock>();
    clock->watch(waiter);
    auto fs = open_remote(descriptor(server), client,
                          {.long_poll = 1s, .poll_floor = 100ms, .first_backoff = 100ms, .longest_backoff = 200ms, .clock = clock});
    ASSERT_TRUE(fs.ok()) << fs.error();
    RemoteVaultOps& ops = *(*fs)->as_remote();
    const auto mirror = home / "v1" / "vault";
    ASSERT_TRUE(wait_until([&] { return read(mirror / "Closed.md") == "mirrored"; }));
    ASSERT_TRUE(wait_until([&] { return ops.status().kind == SyncStatus::Kind::UpToDate; }));

    // A folder where each file goes: every write there fails, as on a full disk.
    for (const Case& c : cases) {
        std::filesystem::remove(mirror / c.name);
        std::filesystem::create_directories(mirror / c.name / "in the way");
    }
    for (const Case& c : cases) {
        nlohmann::json put{{"cmd", "put"}, {"vault", "v1"}, {"name", c.name}, {"kind", c.kind}, {"as", "bob"}};
        if (ids.count(c.name)) put["id"] = ids[c.name];
        if (std::string_view(c.kind) == "file") put["bytes_hex"] = hex_encode(std::string_view(c.then));
        else put["text"] = c.then;
        server.must(put);
    }
    EXPECT_TRUE(waiter->until([&] {
        const SyncStatus s = ops.status();
        return s.kind == SyncStatus::Kind::Fetching && s.count == 3 &&
               s.message.find("” can't be fetched: it couldn't be written on this computer (") != std::string::npos;
    }, 10s)) << static_cast<int>(ops.status().kind) << " " << ops.status().count << " " << ops.status().message;
    // Tried again meanwhile (each fetched three times or more), but told once each.
    auto downloads = [&] {
        std::size_t n = 0;
        for (const auto& e : server.log()) {
            const std::string path = e["path"];
            n += e["method"] == "GET" && (path.find("/pages/") != std::string::npos || path.find("/files/") != std::string::npos);
        }
        return n;
    };
    const std::size_t before = downloads();
    EXPECT_TRUE(waiter->until([&] { return downloads() >= before + 6; }, 10s));
    std::vector<std::string> told = ops.take_notices();
    for (const Case& c : cases) {
        const std::string start = "“" + std::string(c.name) + "” couldn't be fetched: it couldn't be written on this computer";
        EXPECT_EQ(std::count_if(told.begin(), told.end(), [&](const std::string& t) { return t.starts_with(start); }), 1)
            << c.name << ": " << ::testing::PrintToString(told);
    }
    EXPECT_EQ(ops.status().kind, SyncStatus::Kind::Fetching);

    // The disk takes them again: each lands, and the vault is up to date.
    for (const Case& c : cases) std::filesystem::remove_all(mirror / c.name);
    for (const Case& c : cases) EXPECT_TRUE(waiter->until([&] { return read(mirror / c.name) == c.then; }, 10s)) << c.name;
    EXPECT_TRUE(wait_until([&] { return ops.status().kind == SyncStatus::Kind::UpToDate; }));
}

}  // namespace
}  // namespace tavrik::remote::testing
