// Live editing of a remote vault's open pages: the socket's messages and frames, the socket
// against the loopback server and hostile ones, and open pages edited together by two vaults
// here and an independent yjs peer.

#include "remote/live_messages.h"
#include "remote/live_pages.h"
#include "remote/live_socket.h"
#include "remote/remote_vault.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "remote/server_address.h"
#include "remote/tests/vault_server.h"
#include "shared/hex.h"
#include "shared/utf8.h"
#include "shared/private_temp_dir.h"

namespace tavrik::remote {
namespace {

using testing::VaultServer;
using namespace std::chrono_literals;

bool wait_until(const std::function<bool()>& ok, std::chrono::milliseconds most = 8000ms) {
    const auto until = std::chrono::steady_clock::now() + most;
    while (std::chrono::steady_clock::now() < until) {
        if (ok()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return ok();
}

// ---- messages and frames ----

TEST(LiveMessages, UpIsCompactJsonInKeyOrder) {
    EXPECT_EQ(write_up(UpJoin{"p1", hex_encode(std::vector<std::uint8_t>{1, 2})}), R"({"t":"join","page":"p1","version":"0102"})");
    EXPECT_EQ(write_up(UpLeave{"p1"}), R"({"t":"leave","page":"p1"})");
    EXPECT_EQ(write_up(UpCaret{"p1", "0a", "0b"}), R"({"t":"caret","page":"p1","anchor":"0a","head":"0b"})");
    EXPECT_EQ(write_up(UpLeave{"a\"b"}), R"({"t":"leave","page":"a\"b"})");
}

TEST(LiveMessages, DownReading) {
    struct Case {
        const char* name;
        const char* text;
        bool readable;
    };
    const Case cases[] = {
        {"joined", R"({"t":"joined","page":"p","version":"00"})", true},
        {"caret without device_name and mine", R"({"page":"p","t":"caret","device":"d","name":"Ann","color":"#fff","anchor":"","head":""})", true},
        {"caret without color", R"({"t":"caret","page":"p","device":"d","name":"Ann","anchor":"","head":""})", false},
        {"caret with mine as text", R"({"t":"caret","page":"p","device":"d","name":"A","color":"c","anchor":"","head":"","mine":"yes"})", false},
        {"left", R"({"t":"left","page":"p","device":"d","extra":1})", true},
        {"behind", R"({"t":"behind","page":"p"})", true},
        {"refused without error", R"({"t":"refused","page":"p"})", false},
        {"refused", R"({"t":"refused","page":"","error":"no"})", true},
        {"unknown kind", R"({"t":"hello","page":"p"})", false},
        {"key twice", R"({"t":"behind","page":"p","page":"q"})", false},
        {"number for text", R"({"t":"behind","page":7})", false},
        {"not an object", R"(["behind"])", false},
        {"not JSON", "behind p", false},
    };
    for (const Case& c : cases) EXPECT_EQ(read_down(c.text).ok(), c.readable) << c.name;
    const auto caret = read_down(R"({"t":"caret","page":"p","device":"d","name":"Ann","color":"#fff","anchor":"01","head":"02"})");
    ASSERT_TRUE(caret.ok());
    const auto& got = std::get<DownCaret>(*caret);
    EXPECT_EQ(got.device_name, "");
    EXPECT_FALSE(got.mine);
    EXPECT_EQ(got.head, "02");
}

TEST(LiveMessages, FramesAndHex) {
    const std::vector<std::uint8_t> update{9, 8, 7};
    const auto frame = encode_update_frame("p-1_A", update);
    EXPECT_EQ(frame, (std::vector<std::uint8_t>{5, 'p', '-', '1', '_', 'A', 9, 8, 7}));
    auto decoded = decode_update_frame(frame);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->page, "p-1_A");
    EXPECT_EQ(decoded->update, update);

    auto with_id = [](std::uint8_t length, std::string id) {
        std::vector<std::uint8_t> out{length};
        out.insert(out.end(), id.begin(), id.end());
        return out;
    };
    EXPECT_FALSE(decode_update_frame(with_id(0, "")));
    EXPECT_FALSE(decode_update_frame(with_id(65, std::string(65, 'a'))));
    EXPECT_TRUE(decode_update_frame(with_id(64, std::string(64, 'a'))));
    EXPECT_FALSE(decode_update_frame(with_id(10, "short"))) << "an id shorter than its length";
    EXPECT_FALSE(decode_update_frame(with_id(3, "a/b")));
    EXPECT_FALSE(decode_update_frame(with_id(2, "\xc3\xa9")));
    EXPECT_FALSE(decode_update_frame({}));

    EXPECT_EQ(live_hex_bytes("0A0b"), (std::vector<std::uint8_t>{10, 11}));
    EXPECT_TRUE(live_hex_bytes("abc").empty());
    EXPECT_TRUE(live_hex_bytes("zz").empty());
    EXPECT_TRUE(live_hex_bytes(std::string(2 * 0x8001, '0')).empty());
    EXPECT_EQ(live_hex_bytes(std::string(2 * 0x8000, '0')).size(), 0x8000u);
}

TEST(LiveAddressParsing, HostAndPortRules) {
    struct Case {
        const char* url;
        bool tls;
        const char* host;
        std::uint16_t port;
        const char* target;
    };
    const Case cases[] = {
        {"wss://h.example/tavrik/v1/vaults/V/live", true, "h.example", 443, "/tavrik/v1/vaults/V/live"},
        {"ws://h:8080/x", false, "h", 8080, "/x"},
        {"ws://[::1]:9000/x", false, "::1", 9000, "/x"},
        {"wss://[::1]/x", true, "::1", 443, "/x"},
        {"ws://h:+8080", false, "h", 8080, "/"},
        {"ws://h:008080/", false, "h", 8080, "/"},
        {"ws://h:65536/", false, "h:65536", 80, "/"},
        {"ws://h:/", false, "h:", 80, "/"},
        {"ws://h:ab/", false, "h:ab", 80, "/"},
        {"ws://h:-80/", false, "h:-80", 80, "/"},
        {"ws://h:65535/", false, "h", 65535, "/"},
    };
    for (const Case& c : cases) {
        auto at = parse_live_address(c.url);
        ASSERT_TRUE(at.ok()) << c.url;
        EXPECT_EQ(at->tls, c.tls) << c.url;
        EXPECT_EQ(at->host, c.host) << c.url;
        EXPECT_EQ(at->port, c.port) << c.url;
        EXPECT_EQ(at->target, c.target) << c.url;
    }
    auto none = parse_live_address("h.example/x");
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error(), "h.example/x isn't an address");
}

TEST(LiveLimitsDefaults, AreTheProductionBounds) {
    const LiveLimits limits;
    EXPECT_EQ(limits.connect, 5000ms);
    EXPECT_EQ(limits.opening, 10000ms);
    EXPECT_EQ(limits.write, 10000ms);
    EXPECT_EQ(limits.read, 25ms);
    EXPECT_EQ(limits.message_cap, std::size_t{64} << 20);
    const LiveTimings timings;
    EXPECT_EQ(timings.first_reconnect, 1000ms);
    EXPECT_EQ(timings.longest_reconnect, 10000ms);
    EXPECT_EQ(timings.idle_end, 30000ms);
    EXPECT_EQ(timings.ping_every, 20000ms);
    EXPECT_EQ(timings.diff_deadline, 50ms);
}

// Applies the edits (positions in the old text) from the end, as the editor does.
std::string applied(std::string text, const std::vector<RemoteEdit>& edits) {
    std::u32string wide;
    for (std::size_t i = 0; i < text.size();) wide.push_back(next_utf8(text, i));
    for (auto it = edits.rbegin(); it != edits.rend(); ++it) {
        std::u32string with;
        for (std::size_t i = 0; i < it->text.size();) with.push_back(next_utf8(it->text, i));
        wide.replace(it->from.value, it->to.value - it->from.value, with);
    }
    std::string out;
    for (char32_t c : wide) append_utf8(out, c);
    return out;
}

TEST(LiveTextChanges, ExactAscendingAndMerged) {
    struct Case {
        const char* before;
        const char* after;
        std::size_t edits;
    };
    const Case cases[] = {
        {"", "", 0},
        {"", "new", 1},
        {"gone", "", 1},
        {"hello world", "hello brave world", 1},
        {"hello world", "jello world!", 2},
        {"abc", "axc", 1},  // a deletion and an insertion at one place become one replacement
        {"naïve café", "naive cafe", 2},
        {"日本語のテキスト", "日本のテキストです", 2},
    };
    for (const Case& c : cases) {
        const auto edits = live_text_changes(c.before, c.after, 50ms);
        EXPECT_EQ(edits.size(), c.edits) << c.before << " -> " << c.after;
        EXPECT_EQ(applied(c.before, edits), c.after) << c.before << " -> " << c.after;
        for (std::size_t i = 1; i < edits.size(); ++i) EXPECT_LT(edits[i - 1].to, edits[i].from);
    }
    // Past the deadline the edits are coarser and still exact.
    std::string big(20000, 'a'), other(20000, 'b');
    for (std::size_t i = 0; i < big.size(); i += 7) other[i] = 'a';
    EXPECT_EQ(applied(big, live_text_changes(big, other, 0ms)), other);
}

// ---- the socket against the loopback server and hostile ones ----

class LiveSocketTest : public ::testing::Test {
protected:
    VaultServer server;
    std::string token = "tok-ann";
    void SetUp() override {
        TAVRIK_START_VAULT_SERVER(server);
        server.add_team();
        server.must({{"cmd", "token"}, {"user", "ann@example.org"}, {"token", token}});
    }
    std::string url() const { return live_url(server.address(), "/vaults/v1/live"); }
    static LiveLimits quick() {
        return LiveLimits{.connect = 1000ms, .opening = 400ms, .write = 400ms, .read = 25ms, .message_cap = 4096};
    }
};

TEST_F(LiveSocketTest, OpensWithTheBearerTokenAndNoUserAgent) {
    auto socket = open_live_socket(url(), token, std::nullopt, quick());
    ASSERT_TRUE(socket.ok()) << socket.error();
    const auto log = server.log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back()["method"], "LIVE");
    EXPECT_EQ(log.back()["authorization"], "Bearer " + token);
    EXPECT_TRUE(log.back()["user_agent"].is_null());
    // Nothing said: reads come back empty within the time-out.
    EXPECT_EQ((*socket)->read().kind, LiveRead::Kind::Nothing);
    EXPECT_TRUE((*socket)->ping());
    EXPECT_TRUE((*socket)->send_text(write_up(UpJoin{"nope", ""})));
    EXPECT_TRUE(wait_until([&] {
        LiveRead got = (*socket)->read();
        return got.kind == LiveRead::Kind::Text && read_down(got.bytes).ok() &&
               std::holds_alternative<DownRefused>(*read_down(got.bytes));
    }));
}

TEST_F(LiveSocketTest, HostileServers) {
    struct Case {
        const char* name;
        nlohmann::json fault;
        std::string why;
    };
    const Case cases[] = {
        {"no answer to the opening", {{"kind", "stall"}}, std::string(kOpeningTooSlow)},
        {"401", {{"kind", "status"}, {"status", 401}}, "the server answered 401 Unauthorized"},
        {"403", {{"kind", "status"}, {"status", 403}}, "the server answered 403 Forbidden"},
        {"404", {{"kind", "status"}, {"status", 404}}, "the server answered 404 Not Found"},
        {"a code without a phrase", {{"kind", "status"}, {"status", 470}}, "the server answered 470 <unknown status code>"},
    };
    for (const Case& c : cases) {
        nlohmann::json fault = c.fault;
        fault["cmd"] = "live_fault";
        server.must(fault);
        const auto started = std::chrono::steady_clock::now();
        auto socket = open_live_socket(url(), token, std::nullopt, quick());
        ASSERT_FALSE(socket.ok()) << c.name;
        EXPECT_EQ(socket.error(), c.why) << c.name;
        EXPECT_LT(std::chrono::steady_clock::now() - started, 3s) << c.name;
    }
    auto bad_token = open_live_socket(url(), "a\nb", std::nullopt, quick());
    ASSERT_FALSE(bad_token.ok());
    EXPECT_EQ(bad_token.error(), "failed to parse header value");
    auto elsewhere = open_live_socket("ws://example.org/live", token, std::nullopt, quick());
    ASSERT_FALSE(elsewhere.ok()) << "the token never goes unencrypted to another computer";
}

TEST_F(LiveSocketTest, AMessageOverTheCapBreaksTheSocket) {
    auto socket = open_live_socket(url(), token, std::nullopt, quick());
    ASSERT_TRUE(socket.ok()) << socket.error();
    server.must({{"cmd", "live_send"}, {"vault", "v1"}, {"text", std::string(1000, 'x')}});
    EXPECT_TRUE(wait_until([&] { return (*socket)->read().kind == LiveRead::Kind::Text; }));
    server.must({{"cmd", "live_send"}, {"vault", "v1"}, {"text", std::string(5000, 'x')}});
    EXPECT_TRUE(wait_until([&] { return (*socket)->read().kind == LiveRead::Kind::Broken; }));
}

TEST_F(LiveSocketTest, AServerThatNeverReadsCantHoldAWrite) {
    server.must({{"cmd", "live_fault"}, {"kind", "deaf"}});
    auto socket = open_live_socket(url(), token, std::nullopt, quick());
    ASSERT_TRUE(socket.ok()) << socket.error();
    const std::vector<std::uint8_t> big(std::size_t{48} << 20, 1);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE((*socket)->send_binary(big));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    EXPECT_FALSE((*socket)->send_text("{}")) << "a broken socket stays broken";
    EXPECT_EQ((*socket)->read().kind, LiveRead::Kind::Broken);
}

// A listener that accepts and never says a word.
class SilentListener {
public:
    SilentListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        EXPECT_EQ(::listen(fd_, 4), 0);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~SilentListener() { ::close(fd_); }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

TEST(LiveSocketStalls, ATlsHandshakeThatStallsEndsAtTheBound) {
    SilentListener silent;
    const auto started = std::chrono::steady_clock::now();
    auto socket = open_live_socket("wss://localhost:" + std::to_string(silent.port()) + "/live", "t", std::nullopt,
                                   LiveLimits{.opening = 300ms});
    ASSERT_FALSE(socket.ok());
    EXPECT_EQ(socket.error(), kOpeningTooSlow);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
}

TEST(LiveSocketStalls, NothingListening) {
    int port = 0;
    {
        SilentListener gone;
        port = gone.port();
    }
    auto socket = open_live_socket("ws://127.0.0.1:" + std::to_string(port) + "/live", "t", std::nullopt);
    ASSERT_FALSE(socket.ok());
    EXPECT_FALSE(socket.error().empty());
}

TEST(LiveSocketTls, ChecksTheServersCertificate) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server, true);
    server.add_team();
    server.must({{"cmd", "token"}, {"user", "ann@example.org"}, {"token", "t"}});
    const std::string url = live_url(server.address(), "/vaults/v1/live");
    ASSERT_TRUE(url.starts_with("wss://"));
    auto trusted = open_live_socket(url, "t", server.tls().ca.string());
    EXPECT_TRUE(trusted.ok()) << trusted.error();
    auto untrusted = open_live_socket(url, "t", std::nullopt);
    EXPECT_FALSE(untrusted.ok()) << "a certificate no trusted authority signed";
}

}  // namespace
}  // namespace tavrik::remote
