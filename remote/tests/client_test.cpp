// The vault-server client against the loopback vault server: sessions, every refusal, and a
// hostile server's replies on test-sized time-outs.

#include "remote/client.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "remote/server_address.h"
#include "remote/tests/vault_server.h"

namespace tavrik::remote {
namespace {

using testing::VaultServer;
using namespace std::chrono_literals;

const Device kDevice{"0123456789abcdef", "Test desk"};

struct FakeClock {
    std::shared_ptr<std::atomic<std::int64_t>> ms = std::make_shared<std::atomic<std::int64_t>>(0);
    std::function<Clock::time_point()> fn() const {
        auto m = ms;
        return [m] { return Clock::time_point(std::chrono::milliseconds(m->load())); };
    }
};

class ClientTest : public ::testing::Test {
protected:
    std::shared_ptr<MemorySecretStore> keychain = std::make_shared<MemorySecretStore>();
    FakeClock clock;

    ClientConfig config(const VaultServer& server) const {
        ClientConfig c{.user_agent = "tavrik/test", .timeout = 3000ms, .connect_timeout = 2000ms,
                       .long_poll_extra = 1000ms, .now = clock.fn()};
        if (!server.tls().ca.empty()) c.ca_file = server.tls().ca.string();
        return c;
    }
    std::unique_ptr<Client> client(const VaultServer& server, std::optional<ClientConfig> c = std::nullopt) {
        return std::make_unique<Client>(server.address(), KeptEntry(keychain, "server/" + server.address()),
                                        c.value_or(config(server)));
    }
    std::optional<std::string> kept(const VaultServer& server) {
        return keychain->read("server/" + server.address()).value();
    }
};

// A server's session is kept under its own account, and a named instance keeps one apart.
TEST_F(ClientTest, KeychainAccountsKeepInstancesApart) {
    struct Case {
        const char* instance;
        const char* account;
    };
    const Case cases[] = {
        {"", "server/https://notes.example.org"},
        {"work", "multi/work/server/https://notes.example.org"},
    };
    for (const Case& c : cases) {
        auto store = std::make_shared<MemorySecretStore>();
        KeptEntry entry = keychain_entry(store, "https://notes.example.org", c.instance);
        EXPECT_EQ(entry.key(), c.account);
        entry.store("session text");
        EXPECT_EQ(store->read(c.account).value(), std::optional<std::string>("session text"));
        EXPECT_EQ(entry.read(), std::optional<std::string>("session text"));
        entry.store(std::nullopt);
        EXPECT_EQ(store->read(c.account).value(), std::nullopt);
    }
}

TEST_F(ClientTest, SignsInListsVaultsAndSignsOut) {
    for (bool tls : {false, true}) {
        VaultServer server;
        TAVRIK_START_VAULT_SERVER(server, tls);
        server.add_team();
        auto c = client(server);
        auto info = c->get_info();
        ASSERT_TRUE(info.ok()) << info.error().text();
        EXPECT_EQ(info->name, "Loopback vaults");
        EXPECT_FALSE(c->has_session());
        EXPECT_EQ(c->list_vaults().error().text(), "Sign in to this server again.");

        EXPECT_EQ(c->sign_in("ann@example.org", "wrong", kDevice).error().text(),
                  "That name and password don't match.");
        ASSERT_TRUE(c->sign_in("ann@example.org", "pw", kDevice).ok());
        EXPECT_TRUE(c->has_session());
        EXPECT_TRUE(kept(server)->starts_with("{\"refresh\":\"")) << *kept(server);
        auto vaults = c->list_vaults();
        ASSERT_TRUE(vaults.ok()) << vaults.error().text();
        ASSERT_EQ(vaults->size(), 1u);
        EXPECT_EQ((*vaults)[0].name, "Team");
        EXPECT_EQ((*vaults)[0].role, Role::Editor);

        // A new client finds its way back in through the kept refresh token.
        auto again = client(server);
        EXPECT_TRUE(again->has_session());
        EXPECT_TRUE(again->get_me().ok());
        again->sign_out();
        EXPECT_FALSE(again->has_session());
        EXPECT_FALSE(kept(server).has_value());
    }
}

TEST_F(ClientTest, PlainHttpOnlyToThisComputer) {
    const std::pair<const char*, bool> cases[] = {
        {"http://127.0.0.1:9", true},  {"http://127.1.2.3:9", true},   {"http://localhost:9", true},
        {"http://[::1]:9", true},      {"http://10.0.0.1:9", false},   {"http://example.org", false},
        {"http://127.0.0.1.example.org", false}, {"ftp://127.0.0.1", false},
    };
    for (auto [address, loopback] : cases) {
        Client c(address, KeptEntry(keychain, "k"), {.timeout = 1000ms, .connect_timeout = 500ms});
        auto r = c.get_info();
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().text() == "Couldn't reach the server: its address isn't https", !loopback) << address;
    }
}

TEST_F(ClientTest, ExpiredTokensRefreshOnceForEveryThread) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    server.add_team();
    auto c = client(server);
    ASSERT_TRUE(c->sign_in("ann@example.org", "pw", kDevice).ok());
    server.must({{"cmd", "expire"}, {"user", "ann@example.org"}});
    std::vector<std::thread> threads;
    std::atomic<int> good = 0;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            if (c->list_vaults().ok()) ++good;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(good.load(), 8);
    int refreshes = 0;
    for (const auto& entry : server.log())
        if (entry["path"] == "/tavrik/v1/session/refresh") ++refreshes;
    EXPECT_EQ(refreshes, 1);

    // A second "expired" after the refresh: signed out with the server's message.
    server.must({{"cmd", "fault"}, {"match", "/vaults"}, {"kind", "status"}, {"status", 401}, {"count", 2},
                 {"body", R"({"error":"The session has expired.","code":"expired"})"}});
    auto r = c->list_vaults();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, ServerError::Kind::SignedOut);
    EXPECT_EQ(r.error().text(), "The session has expired.");
    EXPECT_FALSE(c->has_session());
}

TEST_F(ClientTest, RenewsAtFourFifthsOfTheLifetime) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    server.add_team();
    server.must({{"cmd", "lifetime"}, {"seconds", 100}});
    auto c = client(server);
    ASSERT_TRUE(c->sign_in("ann@example.org", "pw", kDevice).ok());
    auto count_refreshes = [&] {
        int n = 0;
        for (const auto& entry : server.log())
            if (entry["path"] == "/tavrik/v1/session/refresh") ++n;
        return n;
    };
    clock.ms->store(79'999);
    ASSERT_TRUE(c->get_me().ok());
    EXPECT_EQ(count_refreshes(), 0);
    clock.ms->store(80'000);
    ASSERT_TRUE(c->get_me().ok());
    EXPECT_EQ(count_refreshes(), 1);
}

TEST_F(ClientTest, TokensAndRefusedRefreshes) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    server.add_team();
    server.must({{"cmd", "token"}, {"user", "ann@example.org"}, {"token", "tok-1"}});
    auto c = client(server);
    auto me = c->sign_in_with_token("  tok-1\n");
    ASSERT_TRUE(me.ok()) << me.error().text();
    EXPECT_EQ(me->name, "ann@example.org");
    EXPECT_EQ(*kept(server), R"({"access":"tok-1"})");

    auto bad = c->sign_in_with_token("nope");
    EXPECT_EQ(bad.error().kind, ServerError::Kind::SignedOut);
    EXPECT_FALSE(kept(server).has_value());

    // A refresh the server refuses with 403 signs this computer out.
    ASSERT_TRUE(keychain->write("server/" + server.address(), R"({"refresh":"r-unknown"})").ok());
    auto d = client(server);
    server.must({{"cmd", "fault"}, {"match", "/session/refresh"}, {"kind", "status"}, {"status", 403},
                 {"body", R"({"error":"no"})"}});
    EXPECT_EQ(d->get_me().error().text(), "This computer has been signed out.");
    EXPECT_FALSE(d->has_session());

    ASSERT_TRUE(keychain->write("server/" + server.address(), "not json").ok());
    EXPECT_TRUE(client(server)->has_session());
}

TEST_F(ClientTest, HostileReplies) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    server.add_team();
    auto c = client(server, [&] {
        ClientConfig cfg = config(server);
        cfg.record_cap = 1 << 20;
        return cfg;
    }());
    ASSERT_TRUE(c->sign_in("ann@example.org", "pw", kDevice).ok());
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    struct Case {
        nlohmann::json fault;
        std::string text;  // the error's text; "*": any Unreachable
        const char* name;
    };
    const Case cases[] = {
        {{{"kind", "status"}, {"status", 500}, {"body", "<html>oops</html>"}}, "The server answered 500.",
         "a web page"},
        {{{"kind", "status"}, {"status", 409}, {"body", R"({"error":"No.","code":"conflict"})"}}, "No.", "a problem"},
        {{{"kind", "status"}, {"status", 200}, {"body", R"({"vaults":[]})"}},
         "That doesn't look like a tavrik server (invalid type: map, expected a sequence).", "not a list"},
        {{{"kind", "status"}, {"status", 200}, {"body", deep}},
         "That doesn't look like a tavrik server (recursion limit exceeded: arrays and objects nest 128 levels or "
         "more).",
         "too deep"},
        {{{"kind", "status"}, {"status", 200}, {"body", R"([{"id":"v","id":"w","name":"n","role":"admin"}])"}},
         "That doesn't look like a tavrik server (duplicate field `id`).", "duplicate keys"},
        {{{"kind", "status"}, {"status", 200}, {"body", std::string(2 << 20, ' ')}}, "*", "over the record cap"},
        {{{"kind", "big"}}, "*", "declared over the cap"},
        {{{"kind", "endless"}}, "*", "a body without end"},
        {{{"kind", "stall"}}, "*", "never answered"},
        {{{"kind", "cut"}}, "*", "a body that stops midway"},
        {{{"kind", "status"}, {"status", 503}, {"body", R"({"error":"Busy."})"}}, "Busy.", "unavailable"},
    };
    for (const Case& k : cases) {
        nlohmann::json fault = k.fault;
        fault["cmd"] = "fault";
        fault["match"] = "/vaults";
        server.must(fault);
        const auto started = std::chrono::steady_clock::now();
        auto r = c->list_vaults();
        ASSERT_FALSE(r.ok()) << k.name;
        if (k.text == "*") {
            EXPECT_EQ(r.error().kind, ServerError::Kind::Unreachable) << k.name << ": " << r.error().text();
            EXPECT_TRUE(r.error().text().starts_with("Couldn't reach the server: ")) << k.name;
        } else {
            EXPECT_EQ(r.error().text(), k.text) << k.name;
        }
        EXPECT_LT(std::chrono::steady_clock::now() - started, 5s) << k.name;
        EXPECT_TRUE(c->has_session()) << k.name << ": a refusal other than 401 keeps the session";
    }
}

// Pages and version texts are bytes, not records: they take the cap of every other reply.
TEST_F(ClientTest, PagesAndVersionTextsAreNotHeldToTheRecordCap) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    server.add_team();
    auto c = client(server, [&] {
        ClientConfig cfg = config(server);
        cfg.record_cap = 1 << 20;
        return cfg;
    }());
    ASSERT_TRUE(c->sign_in("ann@example.org", "pw", kDevice).ok());
    const std::string big(2 << 20, 'a');
    for (const char* match : {"/pages/p1?", "/pages/p1/versions/3"})
        server.must({{"cmd", "fault"}, {"match", match}, {"kind", "status"}, {"status", 200}, {"body", big}});
    const ServerResult<std::string> page = c->get_page("v1", "p1", {});
    ASSERT_TRUE(page.ok()) << page.error().text();
    EXPECT_EQ(page->size(), big.size());
    const ServerResult<std::string> version = c->get_page_version("v1", "p1", 3);
    ASSERT_TRUE(version.ok()) << version.error().text();
    EXPECT_EQ(version->size(), big.size());
}

TEST_F(ClientTest, NeverFollowsARedirect) {
    VaultServer server, elsewhere;
    TAVRIK_START_VAULT_SERVER(server);
    TAVRIK_START_VAULT_SERVER(elsewhere);
    server.add_team();
    auto c = client(server);
    ASSERT_TRUE(c->sign_in("ann@example.org", "pw", kDevice).ok());
    server.must({{"cmd", "fault"}, {"match", "/vaults"}, {"kind", "redirect"},
                 {"location", elsewhere.address() + "/tavrik/v1/vaults"}});
    EXPECT_EQ(c->list_vaults().error().text(), "The server answered 302.");
    EXPECT_TRUE(elsewhere.log().empty()) << "nothing reached the other host";
}

TEST(ServerAddress, TurnsTypedTextIntoAddresses) {
    EXPECT_EQ(normalize_server("  vaults.example.org/ "), "https://vaults.example.org");
    EXPECT_EQ(normalize_server("http://127.0.0.1:8080//"), "http://127.0.0.1:8080");
    EXPECT_EQ(normalize_server("https://v.example.org/team/invite/abc?x"), "https://v.example.org/team");
    EXPECT_EQ(invite_code_from_link("https://v.example.org/invite/abc/def"), "abc");
    EXPECT_EQ(invite_code_from_link("https://v.example.org/invite/abc?x#y"), "abc");
    EXPECT_EQ(invite_code_from_link("https://v.example.org/invite/"), std::nullopt);
    EXPECT_EQ(invite_code_from_link("abc"), std::nullopt);
    EXPECT_EQ(server_host("https://v.example.org:8443/a?b"), "v.example.org:8443");
    EXPECT_EQ(live_url("https://v.example.org", "/live"), "wss://v.example.org/tavrik/v1/live");
    EXPECT_EQ(live_url("http://127.0.0.1:9", "/live"), "ws://127.0.0.1:9/tavrik/v1/live");
}

}  // namespace
}  // namespace tavrik::remote
