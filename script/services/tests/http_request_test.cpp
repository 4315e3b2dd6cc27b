// One plugin exchange against a Python server on 127.0.0.1: redirects by code and method, the
// hop limit, the site check on each hop, credentials kept to the first host and port, body
// and time caps, the guard against public names that lead here, and address rules.

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <map>
#include <mutex>

#include "plugin/net/session_registry.h"
#include "script/runtime/script_services.h"
#include "script/services/http_request.h"
#include "script/services/tests/loopback_server.h"
#include "shared/percent_encode.h"
#include "shared/tests/outside_tools.h"

namespace tavrik::script {
namespace {

using testing::LoopbackServer;
using testing::web_grant;

class HttpRequest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.start()) TAVRIK_MISSING_TOOL("python3 couldn't start the loopback server");
        set_plugin_log_sink([this](const PluginLogEvent& e) {
            std::lock_guard guard(lock);
            logged.push_back(e);
        });
    }
    void TearDown() override { set_plugin_log_sink({}); }

    std::string site(const std::string& host = "127.0.0.1") const { return host + ":" + std::to_string(server.port()); }
    FetchRequest get(const std::string& path) const { return {"GET", server.at() + path, {}, std::nullopt, std::nullopt}; }
    std::vector<std::string> messages() {
        std::lock_guard guard(lock);
        std::vector<std::string> out;
        for (const PluginLogEvent& e : logged) out.push_back(e.message);
        return out;
    }

    LoopbackServer server;
    std::mutex lock;
    std::vector<PluginLogEvent> logged;
};

TEST_F(HttpRequest, RedirectsChangeMethodAndBodyByTheirCode) {
    struct Case {
        const char* method;
        int code;
        const char* then;
        bool keeps_body;
    };
    const Case cases[] = {
        {"POST", 301, "GET", false}, {"POST", 302, "GET", false},  {"PUT", 302, "PUT", true},
        {"PUT", 303, "GET", false},  {"POST", 307, "POST", true},  {"PATCH", 308, "PATCH", true},
        {"DELETE", 301, "DELETE", true},
    };
    const EffectiveGrant grant = web_grant({site()});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.code));
        FetchRequest request{c.method, server.at() + "/to?code=" + std::to_string(c.code) + "&url=%2Fecho%3Fq%3D1",
                             {{"content-type", "text/plain"}}, std::string("payload"), std::nullopt};
        Result<FetchReply> reply = http_request(grant, request, std::nullopt);
        ASSERT_TRUE(reply) << reply.error();
        EXPECT_EQ(reply->status, 200);
        EXPECT_EQ(reply->url, server.at() + "/echo?q=1");
        std::vector<nlohmann::json> seen = server.log();
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[1]["method"], c.then);
        EXPECT_EQ(seen[1]["body"], c.keeps_body ? "payload" : "");
        EXPECT_EQ(seen[1]["headers"].contains("content-type"), c.keeps_body);
    }
}

TEST_F(HttpRequest, FollowsFiveRedirectsAndRefusesTheSixth) {
    const EffectiveGrant grant = web_grant({site()});
    Result<FetchReply> five = http_request(grant, get("/hop/5"), std::nullopt);
    ASSERT_TRUE(five) << five.error();
    EXPECT_EQ(five->text, "arrived");
    EXPECT_EQ(five->url, server.at() + "/hop/0?code=302");
    Result<FetchReply> six = http_request(grant, get("/hop/6?code=307"), std::nullopt);
    ASSERT_FALSE(six);
    EXPECT_EQ(six.error(), "127.0.0.1: it was sent somewhere else more than 5 times");
    // A redirect code without a location is the answer.
    Result<FetchReply> bare = http_request(grant, get("/bare/301"), std::nullopt);
    ASSERT_TRUE(bare) << bare.error();
    EXPECT_EQ(bare->status, 301);
    EXPECT_EQ(bare->text, "no location");
}

TEST_F(HttpRequest, AHopOffTheSiteListIsRefusedBeforeItIsSent) {
    LoopbackServer other;
    ASSERT_TRUE(other.start());
    const EffectiveGrant grant = web_grant({site()});
    const std::string elsewhere = percent_encode(other.at() + "/echo");
    Result<FetchReply> reply = http_request(grant, get("/to?url=" + elsewhere + "&q=secret"), std::nullopt);
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error(), "demo.web: 127.0.0.1:" + std::to_string(other.port()) + " isn't one of the sites it names");
    EXPECT_TRUE(other.log().empty());
    const std::vector<std::string> lines = messages();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "GET 127.0.0.1/to: 302, redirected");  // no query string
    EXPECT_EQ(lines[1], "GET refused: " + reply.error());
}

TEST_F(HttpRequest, CredentialsGoOnlyToTheFirstHostAndPort) {
    LoopbackServer other_port;
    ASSERT_TRUE(other_port.start());
    const EffectiveGrant grant = web_grant({site(), site("localhost"), "127.0.0.1:" + std::to_string(other_port.port())});
    // 127.0.0.1 → localhost → 127.0.0.1 → 127.0.0.1 on another port.
    const std::string last = other_port.at() + "/echo";
    const std::string back = server.at() + "/to?url=" + percent_encode(last);
    const std::string away = server.at("localhost") + "/to?url=" + percent_encode(back);
    FetchRequest request = get("/to?url=" + percent_encode(away));
    request.headers = {{"authorization", "Basic own"}, {"cookie", "session=1"}, {"accept", "text/plain"}};

    for (const bool account : {false, true}) {
        SCOPED_TRACE(account ? "account token" : "the script's own headers");
        const std::optional<std::string> token = account ? std::optional<std::string>("Bearer t0k") : std::nullopt;
        const std::string expected = account ? "Bearer t0k" : "Basic own";
        Result<FetchReply> reply = http_request(grant, request, token);
        ASSERT_TRUE(reply) << reply.error();
        std::vector<nlohmann::json> first = server.log();
        ASSERT_EQ(first.size(), 3u);
        EXPECT_EQ(first[0]["headers"].value("authorization", ""), expected);
        EXPECT_TRUE(first[0]["headers"].contains("cookie"));
        EXPECT_FALSE(first[1]["headers"].contains("authorization")) << first[1]["host"];
        EXPECT_FALSE(first[1]["headers"].contains("cookie"));
        EXPECT_EQ(first[2]["headers"].value("authorization", ""), expected);
        std::vector<nlohmann::json> second = other_port.log();
        ASSERT_EQ(second.size(), 1u);
        EXPECT_FALSE(second[0]["headers"].contains("authorization"));
        EXPECT_FALSE(second[0]["headers"].contains("cookie"));
        EXPECT_EQ(second[0]["headers"].value("accept", ""), "text/plain");
    }
}

TEST_F(HttpRequest, AnswerBodiesAreCapped) {
    const EffectiveGrant grant = web_grant({site()});
    Result<FetchReply> full = http_request(grant, get("/size/10485760"), std::nullopt);
    ASSERT_TRUE(full) << full.error();
    EXPECT_EQ(full->text.size(), HTTP_BODY_LIMIT);
    Result<FetchReply> over = http_request(grant, get("/size/10485761"), std::nullopt);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error(), "127.0.0.1: its answer is more than 10 MB");
    EXPECT_TRUE(site_registry().site_use("demo.web", site())->last_failed);
}

TEST_F(HttpRequest, ADripPastTheTimeLimitEnds) {
    HttpLimits limits;
    limits.time = std::chrono::milliseconds(1000);
    const auto started = std::chrono::steady_clock::now();
    Result<FetchReply> reply = http_request(web_grant({site()}), get("/drip"), std::nullopt, limits);
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error(), "127.0.0.1: it took longer than 1 second");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST_F(HttpRequest, AnswersKeepTheirHeadersAndStatus) {
    const EffectiveGrant grant = web_grant({site()});
    Result<FetchReply> cookies = http_request(grant, get("/cookies"), std::nullopt);
    ASSERT_TRUE(cookies) << cookies.error();
    EXPECT_EQ(cookies->headers.at("set-cookie"), "a=1, b=2");
    Result<FetchReply> missing = http_request(grant, get("/reply?status=404&type=text/plain&body=%FF"), std::nullopt);
    ASSERT_TRUE(missing) << missing.error();
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(missing->text, "\xEF\xBF\xBD");  // an invalid byte, replaced
    // A header that would reach past its line is never sent.
    FetchRequest split = get("/echo");
    split.headers = {{"x-note", "a\r\nhost: elsewhere"}};
    Result<FetchReply> refused = http_request(grant, split, std::nullopt);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "127.0.0.1: header “x-note” has a line break in its value");
    EXPECT_TRUE(server.log().size() == 2u);
}

// Names as a fake resolver answers them; every other name is unknown.
Guarded fake_names(std::map<std::string, std::vector<std::string>> names) {
    return Guarded{[names = std::move(names)](std::string_view host) -> Result<std::vector<std::string>> {
        auto it = names.find(std::string(host));
        if (it == names.end()) return make_error("unknown name");
        return it->second;
    }};
}

TEST_F(HttpRequest, APublicNameLeadingHereIsNeverConnectedTo) {
    const std::string port = std::to_string(server.port());
    HttpLimits limits;
    limits.guard = fake_names({{"public.test", {"127.0.0.1"}},
                               {"inside.test", {"10.0.0.1", "192.168.4.4"}},
                               {"printer.local", {"127.0.0.1"}},
                               {"localhost", {"127.0.0.1"}}});
    for (const char* host : {"public.test", "inside.test"}) {
        HttpCall call{"GET", "http://" + std::string(host) + ":" + port + "/echo", host, {}, std::nullopt, false, {}};
        auto refused = http_exchange(call, limits);
        ASSERT_TRUE(std::holds_alternative<HttpError>(refused)) << host;
        EXPECT_EQ(http_error_text(std::get<HttpError>(refused), limits),
                  std::string(host) + " leads to this computer or the local network, and it doesn't name that");
    }
    HttpCall unknown{"GET", "http://nowhere.test:" + port + "/echo", "nowhere.test", {}, std::nullopt, false, {}};
    auto missing = http_exchange(unknown, limits);
    ASSERT_TRUE(std::holds_alternative<HttpError>(missing));
    EXPECT_EQ(http_error_text(std::get<HttpError>(missing), limits), "there's no such site");
    for (const char* host : {"localhost", "printer.local"}) {
        HttpCall call{"GET", "http://" + std::string(host) + ":" + port + "/echo", host, {}, std::nullopt, false, {}};
        auto reached = http_exchange(call, limits);
        ASSERT_TRUE(std::holds_alternative<HttpAnswer>(reached)) << host << ": " << std::get<HttpError>(reached).text;
        EXPECT_EQ(std::get<HttpAnswer>(reached).body, "ok");
    }
    EXPECT_EQ(server.log().size(), 2u);
}

TEST(GuardedResolve, KeepsOnlyPublicAddressesOfAPublicName) {
    std::vector<std::string> many;
    for (int i = 1; i <= 20; ++i) many.push_back("10.0.0." + std::to_string(i));
    const Guarded guard = fake_names({{"mixed.test", {"10.0.0.1", "93.184.216.34", "::1", "2606:4700::1"}},
                                      {"box.local", many},
                                      {"here.localhost", {"127.0.0.1"}}});
    auto mixed = guarded_resolve(guard, "mixed.test");
    ASSERT_TRUE(std::holds_alternative<std::vector<std::string>>(mixed));
    EXPECT_EQ(std::get<std::vector<std::string>>(mixed), (std::vector<std::string>{"93.184.216.34", "2606:4700::1"}));
    // A name that says it is local keeps what it resolves to, at most 16 addresses.
    auto local = guarded_resolve(guard, "box.local");
    ASSERT_TRUE(std::holds_alternative<std::vector<std::string>>(local));
    EXPECT_EQ(std::get<std::vector<std::string>>(local).size(), 16u);
    EXPECT_TRUE(std::holds_alternative<std::vector<std::string>>(guarded_resolve(guard, "here.localhost")));
    auto unknown = guarded_resolve(guard, "nowhere.test");
    ASSERT_TRUE(std::holds_alternative<ResolveError>(unknown));
    EXPECT_EQ(std::get<ResolveError>(unknown).kind, ResolveFailure::NoSuchHost);
}

// The address's bytes handed to is_public_address; false for text that isn't an address.
bool is_public_address_text(const char* text) {
    std::uint8_t bytes[16];
    if (::inet_pton(AF_INET, text, bytes) == 1) return is_public_address(bytes, 4);
    if (::inet_pton(AF_INET6, text, bytes) == 1) return is_public_address(bytes, 16);
    return false;
}

TEST(PublicAddress, PrivateAndCarriedRangesAreNotPublic) {
    const std::pair<const char*, bool> cases[] = {
        {"8.8.8.8", true},         {"10.0.0.1", false},         {"100.64.0.1", false},     {"100.128.0.1", true},
        {"127.0.0.1", false},      {"169.254.169.254", false},  {"172.31.255.255", false}, {"172.32.0.1", true},
        {"192.0.2.1", false},      {"192.168.1.9", false},      {"198.19.0.1", false},     {"198.20.0.1", true},
        {"203.0.113.7", false},    {"224.0.0.1", false},        {"255.255.255.255", false}, {"0.1.2.3", false},
        {"::", false},             {"::1", false},              {"::ffff:127.0.0.1", false}, {"::ffff:8.8.8.8", true},
        {"::10.0.0.1", false},     {"fc00::1", false},          {"fdff::1", false},        {"fe80::1", false},
        {"fec0::1", false},        {"ff02::1", false},          {"2001::1", false},        {"2001:db8::1", false},
        {"2001:4860::8888", true}, {"2002:0808:0808::", true},  {"2002:0a00:0001::", false},
        {"64:ff9b::a00:1", false}, {"64:ff9b::808:808", true},  {"64:ff9b:1::808:808", false},
        {"2606:4700::1111", true}, {"not an address", false},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(is_public_address_text(text), expected) << text;
}

TEST(ResolveLocation, LocationsLeadWhereTheyPoint) {
    const PluginUrl here{"a.example", "/x/y?q=1", 443, false};
    const PluginUrl plain{"printer.local", "/p", 8080, true};
    const std::tuple<const PluginUrl*, const char*, const char*> cases[] = {
        {&here, "/next", "https://a.example/next"},
        {&here, "a/b", "https://a.example/x/a/b"},
        {&here, "", "https://a.example/x/"},
        {&here, "?z=http://b.example", "?z=http://b.example"},
        {&here, "next?u=https://b.example", "next?u=https://b.example"},
        {&here, "//b.example/c", "https://b.example/c"},
        {&plain, "//b.example/c", "http://b.example/c"},
        {&plain, "/q", "http://printer.local:8080/q"},
        {&plain, "q", "http://printer.local:8080/q"},
    };
    for (const auto& [from, location, expected] : cases) EXPECT_EQ(resolve_location(*from, location), expected) << location;
    EXPECT_EQ(request_description("GET", here), "GET a.example/x/y");
}

}  // namespace
}  // namespace tavrik::script
