#include "plugin/net/sites.h"

#include <gtest/gtest.h>

#include "plugin/manifest_reader/raw_manifest.h"

using namespace tavrik;

namespace {

std::vector<SitePattern> sites(std::vector<std::string> entries) {
    auto r = parse_site_pattern(entries);
    EXPECT_TRUE(std::holds_alternative<std::vector<SitePattern>>(r));
    if (auto* s = std::get_if<std::vector<SitePattern>>(&r)) return *s;
    return {};
}

std::vector<std::string> problems(std::vector<std::string> entries) {
    auto r = parse_site_pattern(entries);
    if (auto* p = std::get_if<std::vector<std::string>>(&r)) return *p;
    return {};
}

const std::string kHost = "it isn't a plain host name, like example.com or *.example.com";
const std::string kWild = "a * covers the subdomains of a site's own name, like *.example.com";
const std::string kPort = "its port isn't a number from 1 to 65535";

}  // namespace

TEST(Sites, EntriesAreTrimmedLoweredAndKeptOnce) {
    auto s = sites({"  API.Example.COM:0443 ", "api.example.com:0443", "api.example.com", "*.Example.org", "localhost",
                    "192.168.1.20:8080"});
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(s[0], (SitePattern{"api.example.com:0443", "api.example.com", 443, false}));
    EXPECT_EQ(s[1], (SitePattern{"api.example.com", "api.example.com", std::nullopt, false}));
    EXPECT_EQ(s[2], (SitePattern{"*.example.org", "example.org", std::nullopt, true}));
    EXPECT_EQ(s[3].host, "localhost");
    EXPECT_EQ(s[4].port, 8080);
}

TEST(Sites, EveryBadEntryIsReportedInOrder) {
    struct Case {
        std::string entry;
        std::string reason;
    } cases[] = {
        {"", kHost},           {"*", kHost},          {"*.", kHost},         {"a.*.com", kHost},
        {"a_b.com", kHost},    {"localhost.", kHost}, {"127.1", kHost},      {"999.1.1.1", kHost},
        {"12345", kHost},      {"*.com", kWild},      {"*.10.0.0.1", kWild}, {"a.com:0", kPort},
        {"a.com:65536", kPort}, {"a.com:+80", kPort}, {"a.com:", kPort},     {"[::1]", kPort},
        {"-a.com", kHost},     {std::string(64, 'a') + ".com", kHost},
    };
    std::vector<std::string> entries;
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        entries.push_back(c.entry);
        expected.push_back("host “" + c.entry + "” in [net]: " + c.reason);
        EXPECT_EQ(problems({"ok.com", c.entry}), std::vector<std::string>{expected.back()}) << c.entry;
    }
    EXPECT_EQ(problems(entries), expected);
}

TEST(Sites, PlainHostNamesAndIpv4) {
    EXPECT_TRUE(is_plain_host_name("10.0.0.1"));
    EXPECT_TRUE(is_plain_host_name("1.2.3.4a"));
    EXPECT_TRUE(is_plain_host_name(std::string(63, 'a') + ".b"));
    EXPECT_FALSE(is_plain_host_name(std::string(254, 'a')));
    EXPECT_FALSE(is_plain_host_name("A.com"));
    EXPECT_EQ(parse_ipv4("10.0.0.1"), (std::array<std::uint8_t, 4>{10, 0, 0, 1}));
    for (std::string bad : {"01.0.0.1", "1.2.3", "1.2.3.4.5", "256.0.0.1", "1..2.3", "", "1.2.3.4 "})
        EXPECT_FALSE(parse_ipv4(bad)) << bad;
}

TEST(Sites, LocalHosts) {
    for (std::string local : {"localhost", "a.localhost", "printer.local", "10.1.2.3", "127.0.0.1", "169.254.0.9",
                              "172.16.0.1", "172.31.255.255", "192.168.0.1"})
        EXPECT_TRUE(is_local_host(local)) << local;
    for (std::string remote : {"172.32.0.1", "100.64.0.1", "0.0.0.0", "example.com", "localhost.com", "8.8.8.8"})
        EXPECT_FALSE(is_local_host(remote)) << remote;
}

TEST(Sites, AddressesAreReadStrictly) {
    auto ok = parse_plugin_url("HTTPS://API.Example.com/Path?Q=1#Frag\\x");
    ASSERT_TRUE(ok.ok()) << ok.error();
    EXPECT_EQ(*ok, (PluginUrl{"api.example.com", "/Path?Q=1", 443, false}));
    EXPECT_EQ(*parse_plugin_url("http://localhost:3000"), (PluginUrl{"localhost", "/", 3000, true}));
    EXPECT_EQ(parse_plugin_url("https://a.com?x=1")->path, "/?x=1");

    struct Case {
        std::string url;
        std::string reason;
    } cases[] = {
        {"https://a.com/x y", "it has spaces or characters beyond plain ASCII (encode them)"},
        {"ftp://é.com", "it has spaces or characters beyond plain ASCII (encode them)"},
        {"ftp://a.com", "it isn't an https:// address"},
        {"a.com/x", "it isn't an https:// address"},
        {"https://user@a.com/", "its host is written in a way that could be read more than one way"},
        {"https://a%2e.com/", "its host is written in a way that could be read more than one way"},
        {"https://[::1]/", "its host is written in a way that could be read more than one way"},
        {"https://a.com:/", kPort},
        {"https://a.com:99999/", kPort},
        {"https://:80/", "its host isn't a plain name"},
        {"https://a.com./", "its host isn't a plain name"},
        {"https://a.com/x\\y", "it has a backslash"},
    };
    for (const auto& c : cases) {
        auto r = parse_plugin_url(c.url);
        ASSERT_FALSE(r.ok()) << c.url;
        EXPECT_EQ(r.error(), "“" + c.url + "” can't be fetched: " + c.reason);
    }
}

TEST(Sites, MatchingHostsPortsAndSchemes) {
    auto s = sites({"localhost:3000", "*.example.com", "api.test.org"});
    struct Case {
        std::string url;
        std::string result;  // the admitting site, or the refusal
    } cases[] = {
        {"http://localhost:3000/x", "localhost:3000"},
        {"https://a.example.com/", "*.example.com"},
        {"https://a.b.example.com/", "*.example.com"},
        {"https://example.com/", "example.com:443 isn't one of the sites it names"},
        {"https://.example.com/", "“https://.example.com/” can't be fetched: its host isn't a plain name"},
        {"https://api.test.org:8443/", "api.test.org:8443 isn't one of the sites it names"},
        {"http://api.test.org/", "“http://api.test.org/” isn't https: plain http is only for this computer and the local network"},
        {"https://localhost/", "localhost:443 isn't one of the sites it names"},
    };
    for (const auto& c : cases) {
        auto r = check_url_against_sites(s, c.url);
        if (r) EXPECT_EQ(*find_site(s, *r), c.result) << c.url;
        else EXPECT_EQ(r.error(), c.result) << c.url;
    }
    EXPECT_EQ(find_site(s, *parse_plugin_url("http://api.test.org/")), "api.test.org");
    EXPECT_EQ(find_site(sites({"localhost"}), *parse_plugin_url("https://localhost/")), "localhost");
    EXPECT_FALSE(find_site(sites({"localhost"}), *parse_plugin_url("http://localhost:3000/")));
}

TEST(Sites, AccountsAdmitTheirOwnAddressesAndHosts) {
    AccountSpec a;
    a.authorize_url = "https://auth.example.com/authorize";
    a.token_url = "not an address";
    a.hosts = {"*.API.example.com", "files.example.net:8443", "auth.example.com"};
    EXPECT_TRUE(account_admits_url(a, *parse_plugin_url("https://auth.example.com/other")));
    EXPECT_TRUE(account_admits_url(a, *parse_plugin_url("https://v1.api.example.com/")));
    EXPECT_TRUE(account_admits_url(a, *parse_plugin_url("https://files.example.net:8443/")));
    EXPECT_FALSE(account_admits_url(a, *parse_plugin_url("https://files.example.net/")));
    EXPECT_EQ(account_token_hosts(a),
              (std::vector<std::string>{"auth.example.com", "*.api.example.com", "files.example.net:8443"}));
    a.hosts.push_back("bad host");
    EXPECT_FALSE(account_admits_url(a, *parse_plugin_url("https://v1.api.example.com/")));
}
