// The feed fetched from a loopback HTTPS server whose lists openssl signed: what a channel
// offers, and every way a fetch fails.
#include <gtest/gtest.h>

#include <fstream>

#include "shared/tests/outside_tools.h"
#include "update/tests/feed_server.h"
#include "update/update_feed.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;

void write(const stdfs::path& path, const std::string& text) {
    stdfs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string list_of(const std::string& version, const std::string& channel, const char* target = "linux-x86_64") {
    return R"({"version":")" + version + R"(","channel":")" + channel + R"(","notes":"n","assets":{")" + target +
           R"(":{"url":"https://127.0.0.1/x.zip","sha256":"00","size":1}}})";
}

struct Feed : ::testing::Test {
    stdfs::path dir;
    std::unique_ptr<testing_update::FeedServer> server;
    UpdateSource source;

    void SetUp() override {
        if (std::system("command -v openssl >/dev/null 2>&1") != 0) TAVRIK_MISSING_TOOL("openssl makes the test feed");
        char name[] = "/tmp/tavrik-feed-XXXXXX";
        ASSERT_TRUE(mkdtemp(name));
        dir = name;
        write(dir / "channels.json",
              R"({"channels":["bleeding","beta","stable","beta","Stable"],"order":["stable","beta"],)"
              R"("versions":{"beta":"1.4.0-beta.4","stable":"1.3.9"}})");
        // One feed per offered version, under /v{version}.
        for (const char* v : {"1.4.0-beta.4", "1.4.0", "1.4.0-beta.3", "1.3.9"}) {
            write(dir / (std::string("v") + v) / "beta" / "latest.json", list_of(v, "beta"));
            write(dir / (std::string("v") + v) / "stable" / "latest.json", list_of(v, "stable"));
        }
        write(dir / "beta" / "latest.json", list_of("1.4.0-beta.4", "beta"));
        std::string many = R"({"channels":[)";
        for (int i = 0; i < 20; ++i) many += (i ? ",\"c" : "\"c") + std::to_string(i) + "\"";
        write(dir / "many" / "channels.json", many + R"(],"order":["c19"]})");
        write(dir / "swapped" / "latest.json", list_of("1.4.0", "stable"));
        write(dir / "elsewhere" / "latest.json", list_of("1.5.0", "elsewhere", "windows-aarch64"));
        write(dir / "huge" / "latest.json", std::string(kBuildListBytes + 1, ' '));
        server = std::make_unique<testing_update::FeedServer>(dir);
        ASSERT_TRUE(server->running()) << "feed_server.py did not start";
        UpdateSettings settings{" " + server->base() + "/ ", server->key_hex, "beta", "linux-x86_64", "1.4.0-beta.3",
                                server->ca_file, {}};
        settings.limits.total = std::chrono::seconds(3);
        source = *update_source_config(settings);
    }
    void TearDown() override {
        server.reset();
        std::error_code ec;
        if (!dir.empty()) stdfs::remove_all(dir, ec);
    }
    UpdateSource at(const std::string& path) const {
        UpdateSource s = source;
        s.base += path;
        return s;
    }
};

TEST_F(Feed, TheChannelListIsOrderedAndCut) {
    Result<std::vector<ChannelEntry>> channels = fetch_channels(source);
    ASSERT_TRUE(channels) << channels.error();
    const std::vector<ChannelEntry> want{{"stable", "1.3.9"}, {"beta", "1.4.0-beta.4"}, {"bleeding", std::nullopt}};
    EXPECT_EQ(*channels, want);

    Result<std::vector<ChannelEntry>> many = fetch_channels(at("/many"));
    ASSERT_TRUE(many) << many.error();
    ASSERT_EQ(many->size(), kChannelsShown);
    EXPECT_EQ(many->front().name, "c19");
    EXPECT_EQ(many->back().name, "c14");
}

TEST_F(Feed, WhatAChannelOffers) {
    struct Case {
        const char* channel;
        const char* version;
        bool offered;
    };
    // Running 1.4.0-beta.3 on the beta channel: newer beta builds only; another channel offers
    // any other version, a lower one included.
    const Case cases[] = {{"beta", "1.4.0-beta.4", true},  {"beta", "1.4.0", true},  {"beta", "1.4.0-beta.3", false},
                          {"beta", "1.3.9", false},        {"stable", "1.3.9", true}, {"stable", "1.4.0", true},
                          {"stable", "1.4.0-beta.3", false}};
    for (const Case& c : cases) {
        Result<std::optional<Manifest>> got =
            fetch_build_list(at(std::string("/v") + c.version), c.channel, "1.4.0-beta.3");
        ASSERT_TRUE(got) << c.channel << " " << c.version << ": " << got.error();
        EXPECT_EQ(got->has_value(), c.offered) << c.channel << " " << c.version;
        if (*got) {
            EXPECT_EQ((*got)->version, c.version);
        }
    }
    Result<std::optional<Manifest>> no_target = fetch_build_list(source, "elsewhere", "1.4.0-beta.3");
    ASSERT_TRUE(no_target) << no_target.error();
    EXPECT_FALSE(*no_target) << "no build for this target is nothing to install";
    Result<std::optional<Manifest>> odd_running = fetch_build_list(source, "beta", "not a version");
    ASSERT_TRUE(odd_running);
    EXPECT_FALSE(*odd_running);
}

TEST_F(Feed, FailuresSayWhatWentWrong) {
    const std::string base = server->base();
    struct Case {
        std::function<std::string()> run;
        std::string starts;
    };
    const auto list = [&](UpdateSource s, const char* channel) {
        Result<std::optional<Manifest>> got = fetch_build_list(s, channel, "1.0.0");
        return got ? std::string("read") : got.error();
    };
    const auto channels = [&](UpdateSource s) {
        Result<std::vector<ChannelEntry>> got = fetch_channels(s);
        return got ? std::string("read") : got.error();
    };
    UpdateSource plain = source;
    plain.base = "http://127.0.0.1:" + std::to_string(server->port);
    const Case cases[] = {
        {[&] { return list(source, "Beta"); }, "\u201c" "Beta\u201d isn't a channel"},
        {[&] { return list(source, ""); }, "\u201c\u201d isn't a channel"},
        {[&] { return list(source, "swapped"); }, "the swapped channel's list is the stable channel's"},
        {[&] { return list(source, "missing"); }, "couldn't reach " + base + "/missing/latest.json: "},
        {[&] { return list(source, "huge"); }, "couldn't read " + base + "/huge/latest.json: "},
        {[&] { return channels(plain); }, "couldn't reach http://127.0.0.1:"},
    };
    for (const Case& c : cases) {
        const std::string error = c.run();
        EXPECT_TRUE(error.starts_with(c.starts)) << c.starts << "\n got: " << error;
    }

    // A list changed after signing, or re-signed by another key.
    write(dir / "beta" / "latest.json", list_of("1.4.0-beta.5", "beta"));
    EXPECT_EQ(list(source, "beta"), "its signature isn't by a key this build trusts");
    write(dir / "channels.json.sig", std::string(129, 'a'));
    EXPECT_EQ(channels(source), "that isn't hex");
    write(dir / "channels.json.sig", std::string(126, 'a'));
    EXPECT_EQ(channels(source), "its signature isn't 64 bytes");
}

TEST_F(Feed, RedirectsStayOnHttpsAndAreCounted) {
    // /redirect/N answers with N redirects before the channel list.
    const auto fetched = [&](int n) {
        const std::string address = server->base() + "/redirect/" + std::to_string(n);
        return update_http_agent(HttpAgent{"tavrik/test", server->ca_file, {}}, address, kChannelListBytes);
    };
    EXPECT_TRUE(fetched(10)) << "ten redirects are followed";
    Result<std::string> eleven = fetched(11);
    ASSERT_FALSE(eleven);
    EXPECT_TRUE(eleven.error().starts_with("couldn't reach ")) << eleven.error();
    Result<std::string> to_http =
        update_http_agent(HttpAgent{"tavrik/test", server->ca_file, {}}, server->base() + "/to-http", kChannelListBytes);
    ASSERT_FALSE(to_http) << "a redirect to plain http is refused";
    Result<std::string> stalled = update_http_agent(
        HttpAgent{"tavrik/test", server->ca_file, HttpLimits{std::chrono::seconds(2), std::chrono::seconds(2), 0, {}}},
        server->base() + "/stall", kChannelListBytes);
    ASSERT_FALSE(stalled) << "a body that stalls ends with the time allowed";
    EXPECT_TRUE(stalled.error().starts_with("couldn't reach ")) << stalled.error();
}

}  // namespace
}  // namespace tavrik
