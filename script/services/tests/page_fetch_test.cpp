// The application's page and picture fetches against a Python server on 127.0.0.1, reached
// under made-up public names: the resolver maps them there and counts loopback as public,
// which is the one thing the real guard would refuse.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <map>

#include "script/services/page_fetch.h"
#include "script/services/tests/loopback_server.h"
#include "shared/tests/outside_tools.h"

namespace tavrik::script {
namespace {

using testing::LoopbackServer;

Guarded pretend_public(std::vector<std::string> names) {
    Guarded guard;
    guard.resolve = [names](std::string_view host) -> Result<std::vector<std::string>> {
        for (const std::string& name : names)
            if (name == host) return std::vector<std::string>{"127.0.0.1"};
        return make_error("unknown name");
    };
    guard.is_public = [](const std::uint8_t* bytes, std::size_t size) {
        return (size == 4 && bytes[0] == 127) || is_public_address(bytes, size);
    };
    return guard;
}

class PageFetch : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.start()) TAVRIK_MISSING_TOOL("python3 couldn't start the loopback server");
        limits.guard = pretend_public({"pages.test"});
        limits.time = std::chrono::seconds(5);
    }
    std::string at(const std::string& path) const { return server.at("pages.test") + path; }
    LoopbackServer server;
    HttpLimits limits = page_limits();
};

TEST_F(PageFetch, TitlesOfHtmlPagesOnly) {
    struct Row {
        const char* path;
        std::optional<std::string> title;
    };
    const Row rows[] = {
        {"/titled/10", "Far page"},
        {"/titled/2000000", "Far page"},  // cut at the read limit, no error
        {"/untyped", "Bare page"},        // no content-type reads as HTML
        {"/reply?type=text/plain&body=%3Ctitle%3EPlain%3C/title%3E", std::nullopt},
        {"/reply?type=Text/HTML&body=%3Ctitle%3ECapitals%3C/title%3E", std::nullopt},  // the test is exact
        {"/reply?type=text/html&body=%3Ctitle%3EShown%3C/title%3E", "Shown"},
        {"/hop/5", std::nullopt},  // five redirects, then a page without a title
    };
    for (const Row& row : rows) {
        Result<std::optional<std::string>> got = fetch_page(at(row.path), limits);
        ASSERT_TRUE(got) << row.path << ": " << got.error();
        EXPECT_EQ(*got, row.title) << row.path;
    }
}

TEST_F(PageFetch, FailuresAreOneText) {
    const std::string port = std::to_string(server.port());
    struct Row {
        std::string url;
        std::string error;
    };
    const Row rows[] = {
        {at("/bare/404"), "pages.test answered 404"},
        {at("/hop/6"), "it was sent somewhere else too many times"},
        {"http://localhost:" + port + "/echo", "localhost is this computer or the local network"},
        {"http://printer.local:" + port + "/echo", "printer.local is this computer or the local network"},
        {"http://192.168.1.4/", "192.168.1.4 is this computer or the local network"},
        {at("/to?url=http://127.0.0.1:" + port + "/echo"), "127.0.0.1 is this computer or the local network"},
        {at("/to?url=http://169.254.169.254/latest"), "169.254.169.254 is this computer or the local network"},
    };
    for (const Row& row : rows) {
        Result<std::optional<std::string>> got = fetch_page(row.url, limits);
        ASSERT_FALSE(got) << row.url;
        EXPECT_EQ(got.error(), row.error) << row.url;
    }
    // Only the two redirecting pages and the 404 reached the server; nothing local was asked.
    for (const auto& entry : server.log()) EXPECT_NE(entry["path"], "/echo") << entry.dump();
    // The real guard: a public name that resolves here is never connected to.
    HttpLimits guarded = limits;
    guarded.guard.is_public = is_public_address;
    Result<std::optional<std::string>> refused = fetch_page(at("/titled/1"), guarded);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "pages.test: pages.test leads to this computer or the local network, and it doesn't name that");
}

class PictureFetch : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v openssl >/dev/null 2>&1") != 0) TAVRIK_MISSING_TOOL("openssl makes the picture server's test CA");
        char name[] = "/tmp/tavrik-pictures-XXXXXX";
        ASSERT_TRUE(::mkdtemp(name));
        folder = name;
        if (!server.start(folder) || server.ca_file().empty())
            TAVRIK_MISSING_TOOL("python3 couldn't start the HTTPS loopback server");
        limits.guard = pretend_public({"pics.test", "other.test"});
        limits.ca_file = server.ca_file();
        limits.time = std::chrono::seconds(5);
    }
    void TearDown() override {
        std::error_code ec;
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }
    std::string at(const std::string& host, const std::string& path) const {
        return "https://" + host + ":" + std::to_string(server.port()) + path;
    }
    std::string folder;
    LoopbackServer server;
    HttpLimits limits = image_limits();
    const std::vector<std::string> hosts{"pics.test"};
};

TEST_F(PictureFetch, OneHttpsGetToAListedHost) {
    Result<std::string> small = fetch_image(at("pics.test", "/size/100"), hosts, limits);
    ASSERT_TRUE(small) << small.error();
    EXPECT_EQ(*small, std::string(100, 'x'));
    Result<std::string> big = fetch_image(at("pics.test", "/size/4194305"), hosts, limits);
    ASSERT_TRUE(big) << big.error();
    EXPECT_EQ(big->size(), IMAGE_READ_LIMIT);

    const std::string port = std::to_string(server.port());
    struct Row {
        std::string url;
        std::vector<std::string> hosts;
        std::string error;
    };
    const Row rows[] = {
        {at("pics.test", "/to?url=/size/1"), hosts, "pics.test answered 302"},  // redirects aren't followed
        {at("pics.test", "/bare/404"), hosts, "pics.test answered 404"},
        {"http://pics.test:" + port + "/size/1", hosts, "pictures aren't fetched from pics.test"},
        {at("other.test", "/size/1"), hosts, "pictures aren't fetched from other.test"},
        {at("pics.test", "/size/1"), {"Pics.test"}, "pictures aren't fetched from pics.test"},
        {at("localhost", "/size/1"), {"localhost"}, "pictures aren't fetched from localhost"},
    };
    for (const Row& row : rows) {
        Result<std::string> got = fetch_image(row.url, row.hosts, limits);
        ASSERT_FALSE(got) << row.url;
        EXPECT_EQ(got.error(), row.error) << row.url;
    }
    // Without the test CA the certificate isn't trusted.
    HttpLimits system_trust = limits;
    system_trust.ca_file.clear();
    Result<std::string> untrusted = fetch_image(at("pics.test", "/size/1"), hosts, system_trust);
    ASSERT_FALSE(untrusted);
    EXPECT_TRUE(untrusted.error().starts_with("pics.test: ")) << untrusted.error();
}

}  // namespace
}  // namespace tavrik::script
