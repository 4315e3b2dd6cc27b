// What the sync can't bring here is told: a page whose download keeps failing, once it has
// failed for a minute, and nodes whose folders lead back to themselves.

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "remote/remote_vault.h"
#include "remote/tests/remote_vault_fixture.h"

namespace tavrik::remote::testing {
namespace {

using namespace std::chrono_literals;

TEST_F(RemoteVault, APageThatKeepsFailingIsToldWithItsErrorAfterAMinute) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    const std::string page = server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "Stuck.md"}, {"kind", "page"},
                                          {"text", "never here"}, {"as", "bob"}})["id"];
    server.must({{"cmd", "fault"}, {"match", "/pages/" + page}, {"kind", "status"}, {"status", 500}, {"count", 100000},
                 {"body", R"({"error":"Broken."})"}});
    // Each pause between polls moves the vault's time on by two seconds without waiting.
    auto clock = std::make_shared<TestClock>(std::set<Pause>{Pause::PollFloor});
    clock->watch(waiter);
    auto fs = open_remote(descriptor(server), client, {.long_poll = 0s, .clock = clock});
    ASSERT_TRUE(fs.ok()) << fs.error();
    RemoteVaultOps& ops = *(*fs)->as_remote();
    // Named in the vault menu from its first failure on.
    ASSERT_TRUE(wait_until([&] {
        return ops.status() == SyncStatus{SyncStatus::Kind::Fetching, 1, "“Stuck.md” can't be fetched: Broken."};
    }));
    EXPECT_TRUE(ops.take_notices().empty()) << "a first failure isn't told";
    const std::string told = "“Stuck.md” couldn't be fetched: Broken. It will be tried again.";
    std::vector<std::string> notices;
    EXPECT_TRUE(waiter->until([&] {
        for (std::string& n : ops.take_notices()) notices.push_back(std::move(n));
        return !notices.empty();
    }, 30s));
    EXPECT_EQ(notices, std::vector<std::string>{told});
    // Tried again after that, never told again.
    const std::size_t naps = clock->naps(Pause::PollFloor).size();
    EXPECT_TRUE(waiter->until([&] { return clock->naps(Pause::PollFloor).size() >= naps + 40; }, 30s));
    EXPECT_TRUE(ops.take_notices().empty());
    EXPECT_EQ(ops.status().kind, SyncStatus::Kind::Fetching);
}

TEST_F(RemoteVault, NodesInAFolderLoopAreTold) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    auto node = [](const char* id, const char* parent, const char* name, const char* kind) {
        return nlohmann::json{{"id", id},   {"parent", parent}, {"name", name}, {"kind", kind},   {"size", 0},
                              {"modified", 0}, {"deleted", false}, {"seq", 1},    {"created", 0}};
    };
    const nlohmann::json reply{
        {"seq", 5},
        {"nodes", {node("fa", "fb", "A", "folder"), node("fb", "fa", "B", "folder"), node("self", "self", "Self", "folder"),
                   node("in", "self", "In.md", "page")}},
        {"role", "editor"}};
    server.must({{"cmd", "fault"}, {"match", "/changes"}, {"kind", "status"}, {"status", 200}, {"count", 1},
                 {"body", reply.dump()}, {"headers", {{"content-type", "application/json"}}}});
    auto fs = open_remote(descriptor(server), client, {.long_poll = 1s});
    ASSERT_TRUE(fs.ok()) << fs.error();
    RemoteVaultOps& ops = *(*fs)->as_remote();
    std::vector<std::string> notices;
    EXPECT_TRUE(wait_until([&] {
        for (std::string& n : ops.take_notices()) notices.push_back(std::move(n));
        return notices.size() >= 4;
    }));
    for (const char* name : {"A", "B", "Self", "In.md"}) {
        EXPECT_EQ(std::count_if(notices.begin(), notices.end(), [&](const std::string& n) {
                      return n.find(std::string(name) + "” on the server is in a folder that lies inside itself") !=
                             std::string::npos;
                  }), 1)
            << name << ": " << ::testing::PrintToString(notices);
    }
    EXPECT_EQ(ops.page_count(), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(home / "v1" / "vault"));
}

}  // namespace
}  // namespace tavrik::remote::testing
