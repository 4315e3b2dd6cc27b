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

#include <gtest/gtest.h>

#include "remote/server_address.h"
#include "remote/tests/test_clock.h"
#include "remote/tests/vault_server.h"
#include "shared/hex.h"
#include "shared/utf8.h"
#include "shared/private_temp_dir.h"

namespace tavrik::remote {
namespace {

using testing::TestClock;
using testing::VaultServer;
using testing::Waiter;
using namespace std::chrono_literals;

// A socket's read waits on the socket itself; nothing else signals.
bool wait_until(const std::function<bool()>& ok, std::chrono::milliseconds most = 8000ms) {
    return Waiter().until(ok, most);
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
        {"café", "cafè", 1},  // the ends in common stop at a character's first byte
        {"éa", "èa", 1},
        {"aaaa", "aa", 1},
        {"ab\nab", "ab\nab\nab", 1},
    };
    for (const Case& c : cases) {
        const auto edits = live_text_changes(c.before, c.after, std::chrono::steady_clock::now() + 50ms);
        EXPECT_EQ(edits.size(), c.edits) << c.before << " -> " << c.after;
        EXPECT_EQ(applied(c.before, edits), c.after) << c.before << " -> " << c.after;
        for (std::size_t i = 1; i < edits.size(); ++i) EXPECT_LT(edits[i - 1].to, edits[i].from);
    }
    // Past the deadline the edits are coarser and still exact.
    std::string big(20000, 'a'), other(20000, 'b');
    for (std::size_t i = 0; i < big.size(); i += 7) other[i] = 'a';
    EXPECT_EQ(applied(big, live_text_changes(big, other, std::chrono::steady_clock::now())), other);
}

// Two texts made from one base, merged: the second's edits made in the first's text too.
TEST(MergeOwnEdits, BothSidesEditsAreKept) {
    const std::vector<std::string> stamps{"updated"};
    struct Case {
        const char* name;
        const char* base;
        const char* mine;
        const char* theirs;
        const char* merged;
    };
    const Case cases[] = {
        {"only theirs changed", "Start.", "Start.", "Start. Theirs.", "Start. Theirs."},
        {"only mine changed", "Start.", "Start. Mine.", "Start.", "Start. Mine."},
        {"apart", "# Both\nStart.", "# Mine\nStart.", "# Both\nStart. Theirs.", "# Mine\nStart. Theirs."},
        {"at one place, theirs first", "Start.", "Start. Mine.", "Start. Theirs.", "Start. Theirs. Mine."},
        {"one word replaced on both", "A cat.", "A dog.", "A cow.", "A cowdog."},
        {"mine deletes around theirs", "one two three", "one three", "one twos three", "one twos three"},
        {"both deleted one word", "one two three", "one three", "one three!", "one three!"},
        {"the same typing on both", "Start.", "Start. Same.", "Start. Same.", "Start. Same."},
        {"mine's typing inside theirs", "Start.", "Start. Mine.", "Start. Theirs. Mine. More.",
         "Start. Theirs. Mine. More."},
        {"multibyte characters", "café ", "café 日本", "cafè ", "cafè 日本"},
        {"stamps side by side, whole", "---\nupdated: 10:00\n---\nBody.",
         "---\nupdated: 10:05\n---\nBody. Mine.", "---\nupdated: 10:03\n---\nBody. Theirs.",
         "---\nupdated: 10:03\nupdated: 10:05\n---\nBody. Theirs. Mine."},
        {"a stamp changed on one side", "---\nupdated: 10:00\ntitle: A\n---\n",
         "---\nupdated: 10:05\ntitle: A\n---\n", "---\nupdated: 10:00\ntitle: B\n---\n",
         "---\nupdated: 10:05\ntitle: B\n---\n"},
        {"empty base", "", "Mine.", "Theirs.", "Theirs.Mine."},
        {"everything deleted on one side", "Start.", "", "Start. Theirs.", " Theirs."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(merge_own_edits(c.base, c.mine, c.theirs, stamps, std::chrono::steady_clock::now() + 50ms), c.merged)
            << c.name;
    }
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

TEST(LiveSocketStalls, AHandshakeThatStallsEndsAtTheBound) {
    SilentListener silent;
    for (const std::string scheme : {"wss", "ws"}) {
        const auto started = std::chrono::steady_clock::now();
        auto socket = open_live_socket(scheme + "://localhost:" + std::to_string(silent.port()) + "/live", "t",
                                       std::nullopt, LiveLimits{.opening = 300ms});
        ASSERT_FALSE(socket.ok()) << scheme;
        EXPECT_EQ(socket.error(), kOpeningTooSlow) << scheme;
        EXPECT_LT(std::chrono::steady_clock::now() - started, 3s) << scheme;
    }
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


// The CA file given is read again once it was written anew.
TEST(LiveSocketTls, ACaFileWrittenAgainIsReadAgain) {
    const std::filesystem::path ca = private_temp_dir("tavrik-live-ca").value() / "ca.pem";
    for (int round = 0; round < 2; ++round) {
        VaultServer server;
        TAVRIK_START_VAULT_SERVER(server, true);
        server.add_team();
        server.must({{"cmd", "token"}, {"user", "ann@example.org"}, {"token", "t"}});
        std::filesystem::copy_file(server.tls().ca, ca, std::filesystem::copy_options::overwrite_existing);
        auto opened = open_live_socket(live_url(server.address(), "/vaults/v1/live"), "t", ca.string());
        EXPECT_TRUE(opened.ok()) << "round " << round << ": " << opened.error();
    }
    std::filesystem::remove_all(ca.parent_path());
}

// ---- open pages edited live ----

// Another device on the live socket (server/live_peer.mjs).
class LivePeer {
public:
    std::optional<std::string> start(const VaultServer& server) {
        const char* root = std::getenv("TAVRIK_SOURCE_DIR");
        const std::filesystem::path checkout = root ? root : ".";
        child_.kill_at_end = true;
        return child_.start({"node", (checkout / "remote/tests/server/live_peer.mjs").string(), server.modules().string()});
    }
    nlohmann::json must(const nlohmann::json& request) {
        auto answer = child_.call(request);
        EXPECT_TRUE(answer.is_object() && answer.value("ok", false)) << request.dump() << " -> " << answer.dump();
        return answer;
    }

private:
    testing_child::LineChild child_;
};

// One vault here with an editor's text kept as the application keeps it.
struct Side {
    std::shared_ptr<Fs> fs;
    std::string text;
    std::vector<PlacedCaret> carets;
    std::shared_ptr<TestClock> clock;
    RemoteVaultOps& ops() { return *fs->as_remote(); }
    // Until the vault's live thread went round its loop n times (it reads the time twice on
    // each turn), each turn sending what was queued and reading the socket once.
    bool turns(std::uint64_t n) { return clock->reads(2 * n); }
    // One frame: the edited text out (when given), others' edits in.
    void frame(const std::string& path, std::optional<std::string> typed = std::nullopt) {
        if (typed) text = *typed;
        auto got = ops().sync_page(path, typed);
        if (!got) return;
        text = applied(text, got->changes);
        carets = got->carets;
    }
};

class LivePages : public ::testing::Test {
protected:
    VaultServer server;
    std::shared_ptr<MemorySecretStore> keychain = std::make_shared<MemorySecretStore>();
    std::filesystem::path home = private_temp_dir("tavrik-live").value();
    // The waits the live threads took before reconnecting. Shared with those threads, which
    // can take one more wait after the test is over.
    struct Waits {
        std::vector<std::chrono::milliseconds> taken;
        std::mutex lock;
    };
    std::shared_ptr<Waits> waits = std::make_shared<Waits>();
    // Signalled by the sides' clocks and window wakers.
    std::shared_ptr<Waiter> waiter = std::make_shared<Waiter>();
    // The vault's detached threads may still be finishing a write as the folder goes: a file
    // gone mid-walk is tried again rather than thrown.
    ~LivePages() override {
        std::error_code ec;
        waiter->until([&] {
            std::filesystem::remove_all(home, ec);
            return !ec;
        }, 1000ms);
    }
    bool wait_until(const std::function<bool()>& ok, std::chrono::milliseconds most = 8000ms) {
        return waiter->until(ok, most);
    }

    void SetUp() override {
        TAVRIK_START_VAULT_SERVER(server);
        server.add_team();
        for (const char* who : {"bob@example.org", "carl@example.org"}) {
            server.must({{"cmd", "user"}, {"name", who}, {"password", "pw"}});
            server.must({{"cmd", "role"}, {"user", who}, {"vault", "v1"}, {"role", "editor"}});
        }
    }

    ClientConfig client_config{.timeout = 5000ms, .long_poll_extra = 1000ms};
    RemoteTimings timings() {
        RemoteTimings t{.long_poll = 1s, .poll_floor = 100ms, .first_backoff = 100ms, .longest_backoff = 400ms};
        t.live.first_reconnect = 20ms;
        t.live.longest_reconnect = 200ms;
        t.live.reconnect_wait = [waits = waits](std::chrono::milliseconds w) {
            std::lock_guard g(waits->lock);
            waits->taken.push_back(w);
        };
        return t;
    }

    Side open_side(const std::string& name, const std::string& user) { return open_side(name, user, timings()); }
    Side open_side(const std::string& name, const std::string& user, RemoteTimings t) {
        const auto path = home / name / "Team.tremote";
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << write_remote_json({server.address(), "v1", "Team", ""});
        auto client = std::make_shared<Client>(server.address(), KeptEntry(keychain, name), client_config);
        EXPECT_TRUE(client->sign_in(user, user == "ann@example.org" ? "pw" : "pw", {name, name}).ok());
        auto clock = std::make_shared<TestClock>();
        clock->watch(waiter);
        t.clock = clock;
        auto fs = open_remote(path, client, t);
        EXPECT_TRUE(fs.ok());
        if (fs.ok()) (*fs)->as_remote()->set_remote_waker(Waiter::waker(waiter));
        return Side{fs.ok() ? *fs : nullptr, {}, {}, clock};
    }

    std::string page_with(const std::string& text) {
        return server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "Shared.md"}, {"kind", "page"}, {"text", text}})["id"];
    }
    std::string server_text(const std::string& page) {
        return server.must({{"cmd", "text"}, {"vault", "v1"}, {"page", page}})["text"];
    }
    // Opens the note as an editor does once its mirror file has come.
    void open_note(Side& side, const std::string& name, const std::string& text) {
        ASSERT_TRUE(wait_until([&] { return side.fs->read("Shared.md").ok(); }));
        side.ops().page_opened("Shared.md");
        side.text = *side.fs->read("Shared.md");
        EXPECT_EQ(side.text, text) << name;
        side.frame("Shared.md", side.text);
    }
};

TEST_F(LivePages, TwoVaultsAndAYjsPeerEditOnePage) {
    const std::string page = page_with("Hello");
    Side ann = open_side("ann", "ann@example.org");
    Side bob = open_side("bob", "bob@example.org");
    ASSERT_TRUE(ann.fs && bob.fs);
    open_note(ann, "ann", "Hello");
    open_note(bob, "bob", "Hello");
    // Paths that aren't notes, or that lie in hidden folders, never go live.
    ann.ops().page_opened(".trash/Shared.md");
    EXPECT_FALSE(ann.ops().sync_page(".trash/Shared.md", std::nullopt));
    EXPECT_FALSE(ann.ops().sync_page("Other.md", std::nullopt));

    // Ann types; once both are in the room bob's editor gets her edit.
    ASSERT_TRUE(wait_until([&] { return server.must({{"cmd", "live_count"}})["open"] == 2; }));
    ASSERT_TRUE(wait_until([&] {
        int joins = 0;
        for (const auto& e : server.log()) joins += e["method"] == "LIVE-UP" && e["path"] == "join" ? 1 : 0;
        return joins >= 2;
    }));
    ASSERT_TRUE(ann.turns(4) && bob.turns(4)) << "each took the server's answer to its join";
    ann.frame("Shared.md", "Hello, world");
    ASSERT_TRUE(wait_until([&] {
        bob.frame("Shared.md");
        return bob.text == "Hello, world";
    })) << bob.text;

    // The yjs peer joins, types in front and puts its caret after "> ".
    LivePeer peer;
    if (auto why = peer.start(server)) TAVRIK_MISSING_TOOL(*why);
    server.must({{"cmd", "token"}, {"user", "carl@example.org"}, {"token", "carl-token"}});
    peer.must({{"cmd", "open"}, {"url", live_url(server.address(), "/vaults/v1/live")}, {"token", "carl-token"}});
    peer.must({{"cmd", "join"}, {"page", page}});
    ASSERT_TRUE(wait_until([&] { return peer.must({{"cmd", "text"}, {"page", page}})["text"] == "Hello, world"; }));
    peer.must({{"cmd", "insert"}, {"page", page}, {"index", 0}, {"text", "> "}});
    peer.must({{"cmd", "caret"}, {"page", page}, {"index", 2}});
    ASSERT_TRUE(wait_until([&] {
        ann.frame("Shared.md");
        bob.frame("Shared.md");
        return ann.text == "> Hello, world" && bob.text == "> Hello, world" && !ann.carets.empty();
    })) << ann.text << " / " << bob.text;
    ASSERT_EQ(ann.carets.size(), 1u);
    EXPECT_EQ(ann.carets[0].name, "carl@example.org");
    EXPECT_EQ(ann.carets[0].head, CharIdx(2));
    EXPECT_FALSE(ann.carets[0].mine);

    // Ann's caret at the very end is placed at the end on the peer's side, also after bob
    // typed in front of it; bob's edit moves carl's caret on ann's side too.
    ann.ops().set_caret("Shared.md", CharIdx(14), CharIdx(14));
    bob.frame("Shared.md", "Oh " + bob.text);
    ASSERT_TRUE(wait_until([&] {
        ann.frame("Shared.md");
        const auto carets = peer.must({{"cmd", "carets"}, {"page", page}})["carets"];
        for (const auto& c : carets)
            if (c["name"] == "ann@example.org" && c["head"] == 17) return ann.text == "Oh > Hello, world";
        return false;
    })) << peer.must({{"cmd", "carets"}, {"page", page}}).dump();
    EXPECT_TRUE(wait_until([&] {
        ann.frame("Shared.md");
        return !ann.carets.empty() && ann.carets[0].head == CharIdx(5);
    }));
    EXPECT_TRUE(wait_until([&] { return server_text(page) == "Oh > Hello, world"; }));

    // The connection drops; what is typed meanwhile travels once the page is joined again.
    server.must({{"cmd", "live_drop"}, {"vault", "v1"}, {"keep", "node"}});
    ann.frame("Shared.md", ann.text + "!");
    ASSERT_TRUE(wait_until([&] {
        bob.frame("Shared.md");
        return bob.text == "Oh > Hello, world!";
    })) << bob.text;
    EXPECT_TRUE(wait_until([&] { return peer.must({{"cmd", "text"}, {"page", page}})["text"] == "Oh > Hello, world!"; }));

    // Closing sends a leave: the peer no longer has ann's caret.
    ann.ops().page_closed("Shared.md");
    EXPECT_TRUE(wait_until([&] {
        const auto answer = peer.must({{"cmd", "carets"}, {"page", page}});
        for (const auto& c : answer["carets"])
            if (c["name"] == "ann@example.org") return false;
        return true;
    }));
    EXPECT_FALSE(ann.ops().sync_page("Shared.md", std::nullopt)) << "no longer open";
}

// Out of the room the file sync sends the typing, from the page's document: the mirror file
// holds only the editor's last save (here none since the note opened), and taking it over the
// document would delete what others typed meanwhile, for everyone.
TEST_F(LivePages, TypingOutOfTheRoomKeepsWhatOthersTyped) {
    const std::string page = page_with("Hello");
    Side ann = open_side("ann", "ann@example.org");
    ASSERT_TRUE(ann.fs);
    open_note(ann, "ann", "Hello");
    LivePeer peer;
    if (auto why = peer.start(server)) TAVRIK_MISSING_TOOL(*why);
    server.must({{"cmd", "token"}, {"user", "carl@example.org"}, {"token", "carl-token"}});
    peer.must({{"cmd", "open"}, {"url", live_url(server.address(), "/vaults/v1/live")}, {"token", "carl-token"}});
    peer.must({{"cmd", "join"}, {"page", page}});
    // Joined, the peer may still wait for the page's text: typed before it came, its edit
    // would go in front.
    ASSERT_TRUE(wait_until([&] { return peer.must({{"cmd", "text"}, {"page", page}})["text"] == "Hello"; }));
    peer.must({{"cmd", "insert"}, {"page", page}, {"index", 5}, {"text", ", world"}});
    ASSERT_TRUE(wait_until([&] {
        ann.frame("Shared.md");
        return ann.text == "Hello, world";
    })) << ann.text;
    ASSERT_EQ(*ann.fs->read("Shared.md"), "Hello") << "the editor hasn't saved";

    // Every live socket ann opens from now on is closed at once: after the second opening she
    // is out of the room for good, and her typing can only travel through the file sync.
    server.must({{"cmd", "live_fault"}, {"kind", "close"}, {"count", 100000}});
    const int opened = server.must({{"cmd", "live_count"}})["opened"];
    server.must({{"cmd", "live_drop"}, {"vault", "v1"}, {"keep", "node"}});
    ASSERT_TRUE(wait_until([&] { return server.must({{"cmd", "live_count"}})["opened"].get<int>() >= opened + 2; }));
    ann.frame("Shared.md", ann.text + "!");
    EXPECT_TRUE(wait_until([&] { return server_text(page) == "Hello, world!"; })) << server_text(page);
    EXPECT_TRUE(wait_until([&] { return peer.must({{"cmd", "text"}, {"page", page}})["text"] == "Hello, world!"; }));
    ann.frame("Shared.md");
    EXPECT_EQ(ann.text, "Hello, world!");
}

TEST_F(LivePages, ConvergeUnderRandomTypingAndDrops) {
    const std::string page = page_with("start");
    Side ann = open_side("ann", "ann@example.org");
    Side bob = open_side("bob", "bob@example.org");
    ASSERT_TRUE(ann.fs && bob.fs);
    open_note(ann, "ann", "start");
    open_note(bob, "bob", "start");
    LivePeer peer;
    if (auto why = peer.start(server)) TAVRIK_MISSING_TOOL(*why);
    server.must({{"cmd", "token"}, {"user", "carl@example.org"}, {"token", "carl-token"}});
    peer.must({{"cmd", "open"}, {"url", live_url(server.address(), "/vaults/v1/live")}, {"token", "carl-token"}});
    peer.must({{"cmd", "join"}, {"page", page}});
    ASSERT_TRUE(wait_until([&] { return server.must({{"cmd", "live_count"}})["open"] == 3; }));

    std::mt19937 rng(72);
    auto typed = [&](const std::string& text) {
        const std::size_t n = utf8_char_count(text);
        std::u32string wide;
        for (std::size_t i = 0; i < text.size();) wide.push_back(next_utf8(text, i));
        const std::size_t at = rng() % (n + 1);
        if (n > 3 && rng() % 3 == 0) wide.erase(std::min(at, n - 1), 1);
        else wide.insert(at, 1, static_cast<char32_t>(U"abcé日 \n"[rng() % 7]));
        std::string out;
        for (char32_t c : wide) append_utf8(out, c);
        return out;
    };
    for (int round = 0; round < 60; ++round) {
        ann.frame("Shared.md", typed(ann.text));
        bob.frame("Shared.md", typed(bob.text));
        if (round % 3 == 0) {
            const std::string peer_text = peer.must({{"cmd", "text"}, {"page", page}})["text"];
            peer.must({{"cmd", "insert"}, {"page", page}, {"index", rng() % (utf8_char_count(peer_text) + 1)}, {"text", "p"}});
        }
        if (rng() % 15 == 0) server.must({{"cmd", "live_drop"}, {"vault", "v1"}, {"keep", "node"}});
        ASSERT_TRUE(ann.turns(rng() % 3));
    }
    std::string peer_text;
    ASSERT_TRUE(wait_until(
        [&] {
            ann.frame("Shared.md");
            bob.frame("Shared.md");
            peer_text = peer.must({{"cmd", "text"}, {"page", page}})["text"];
            return ann.text == bob.text && bob.text == peer_text && server_text(page) == peer_text;
        },
        20000ms))
        << ann.text << "\n---\n" << bob.text << "\n---\n" << peer_text;
    // Each side places the other's caret at the same character.
    ann.ops().set_caret("Shared.md", CharIdx(3), CharIdx(3));
    bob.ops().set_caret("Shared.md", CharIdx(5), CharIdx(5));
    auto at = [](const std::vector<PlacedCaret>& carets, const std::string& name) -> std::optional<CharIdx> {
        for (const PlacedCaret& c : carets)
            if (c.name == name) return c.head;
        return std::nullopt;
    };
    EXPECT_TRUE(wait_until([&] {
        ann.frame("Shared.md");
        bob.frame("Shared.md");
        return at(ann.carets, "bob@example.org") == CharIdx(5) && at(bob.carets, "ann@example.org") == CharIdx(3);
    }));
}

// Two computers save one note in the same second, each before the other's stamp came: the
// page ends with the one stamp line, and so do both editors (live) or both mirror files (file
// sync).
TEST_F(LivePages, StampsSavedAtOnceMergeIntoOneLine) {
    const std::string base = "---\nupdated: 2026-12-29T14:39:14+00:00\n---\nBody.";
    const std::string stamped = "---\nupdated: 2026-12-29T14:39:15+00:00\n---\nBody.";
    auto one_stamp = [](const std::string& text) {
        return text.find("updated:") == text.rfind("updated:") && text.find("updated: 2026-12-29T14:39:15+00:00\n") == 4;
    };
    for (const bool live : {true, false}) {
        SCOPED_TRACE(live ? "live" : "file sync");
        const std::string name = live ? "live" : "files";
        const std::string note = name + ".md";
        const std::string page =
            server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", note}, {"kind", "page"}, {"text", base}})["id"];
        Side ann = open_side("ann-" + name, "ann@example.org");
        Side bob = open_side("bob-" + name, "bob@example.org");
        ASSERT_TRUE(ann.fs && bob.fs);
        for (Side* side : {&ann, &bob}) side->ops().set_stamp_keys({"updated"});
        if (live) {
            for (Side* side : {&ann, &bob}) {
                ASSERT_TRUE(wait_until([&] { return side->fs->read(note).ok(); }));
                side->ops().page_opened(note);
                side->frame(note, base);
            }
            ASSERT_TRUE(wait_until([&] {
                int joins = 0;
                for (const auto& e : server.log()) joins += e["method"] == "LIVE-UP" && e["path"] == "join" ? 1 : 0;
                return joins >= 2;
            }));
            ASSERT_TRUE(ann.turns(4) && bob.turns(4));
            ann.frame(note, stamped);
            bob.frame(note, stamped);
        } else {
            for (Side* side : {&ann, &bob})
                ASSERT_TRUE(wait_until([&] { return side->fs->read(note).ok(); }));
            // Both updates reach the server together.
            server.must({{"cmd", "fault"}, {"match", "/pages/"}, {"kind", "hold"}, {"count", 2}});
            ASSERT_TRUE(ann.fs->write(note, stamped).ok());
            ASSERT_TRUE(bob.fs->write(note, stamped).ok());
            ASSERT_TRUE(wait_until([&] { return server.must({{"cmd", "held"}})["held"] == 2; }));
            server.must({{"cmd", "release"}});
        }
        std::string text;
        ASSERT_TRUE(wait_until([&] {
            text = server_text(page);
            if (live) {
                ann.frame(note);
                bob.frame(note);
                return one_stamp(text) && ann.text == text && bob.text == text;
            }
            auto mirror = [&](Side& side) {
                FsResult<std::string> got = side.fs->read(note);
                return got ? *got : std::string();
            };
            return one_stamp(text) && mirror(ann) == text && mirror(bob) == text;
        }, 15000ms)) << text << "\n---\n" << ann.text << "\n---\n" << bob.text;
        EXPECT_EQ(text, stamped);
    }
}

TEST_F(LivePages, RoomsJoinsAndLeavesAsTheServerSeesThem) {
    const std::string page = page_with("abc");
    Side ann = open_side("ann", "ann@example.org");
    ASSERT_TRUE(ann.fs);
    // What this device sent on the live socket: "join", "leave", "caret" or "frame" (with its size).
    auto sent = [&] {
        std::vector<std::pair<std::string, int>> out;
        for (const auto& e : server.log())
            if (e["method"] == "LIVE-UP") out.emplace_back(e["path"], e.value("bytes", 0));
        return out;
    };
    auto count = [&](const std::string& what) {
        int n = 0;
        for (const auto& [kind, bytes] : sent()) n += kind == what ? 1 : 0;
        return n;
    };
    // Two tabs of one note: one join.
    open_note(ann, "ann", "abc");
    ann.ops().page_opened("Shared.md");
    ASSERT_TRUE(wait_until([&] { return count("join") == 1; }));
    // A join whose version already covers everything sends no frame.
    ASSERT_TRUE(ann.turns(4));
    EXPECT_EQ(count("frame"), 0);

    // "behind" sends the whole document.
    server.must({{"cmd", "live_send"}, {"vault", "v1"}, {"text", R"({"t":"behind","page":")" + page + R"("})"}});
    ASSERT_TRUE(wait_until([&] { return count("frame") == 1; }));
    EXPECT_GT(sent().back().second, 2);

    // After a reconnect the page is joined again; the caret is told once it moved.
    ann.ops().set_caret("Shared.md", CharIdx(3), CharIdx(3));
    ASSERT_TRUE(wait_until([&] { return count("caret") == 1; }));
    ann.ops().set_caret("Shared.md", CharIdx(3), CharIdx(3));
    server.must({{"cmd", "live_drop"}, {"vault", "v1"}, {"keep", "node"}});
    ASSERT_TRUE(wait_until([&] { return count("join") == 2; }));
    ASSERT_TRUE(ann.turns(4));
    EXPECT_EQ(count("caret"), 1) << "an unmoved caret isn't sent again";
    EXPECT_EQ(count("frame"), 1);

    // Closing one tab keeps the room; closing the second leaves it once.
    ann.ops().page_closed("Shared.md");
    ASSERT_TRUE(ann.turns(4));
    EXPECT_EQ(count("leave"), 0);
    ann.ops().page_closed("Shared.md");
    ASSERT_TRUE(wait_until([&] { return count("leave") == 1; }));
    ann.ops().page_closed("Shared.md");
    ASSERT_TRUE(ann.turns(4));
    EXPECT_EQ(count("leave"), 1);
}

TEST_F(LivePages, AnEmptyTextHasNoCaretToPlace) {
    const std::string page = page_with("");
    Side ann = open_side("ann", "ann@example.org");
    Side bob = open_side("bob", "bob@example.org");
    ASSERT_TRUE(ann.fs && bob.fs);
    open_note(ann, "ann", "");
    open_note(bob, "bob", "");
    ASSERT_TRUE(wait_until([&] { return server.must({{"cmd", "live_count"}})["open"] == 2; }));
    ASSERT_TRUE(ann.turns(4) && bob.turns(4));
    ann.ops().set_caret("Shared.md", CharIdx(0), CharIdx(0));
    ASSERT_TRUE(ann.turns(4) && bob.turns(4));
    bob.frame("Shared.md");
    EXPECT_TRUE(bob.carets.empty()) << "empty cursors place nowhere";
    // Once there is text, the caret at its end is placed at the end.
    ann.frame("Shared.md", "hi");
    ann.ops().set_caret("Shared.md", CharIdx(2), CharIdx(2));
    EXPECT_TRUE(wait_until([&] {
        bob.frame("Shared.md");
        return bob.text == "hi" && bob.carets.size() == 1 && bob.carets[0].head == CharIdx(2);
    }));
}

std::size_t open_descriptors() {
    std::size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) (void)e, ++n;
    return n;
}

TEST_F(LivePages, AServerThatClosesEveryConnectionIsTriedWithGrowingWaits) {
    page_with("x");
    Side ann = open_side("ann", "ann@example.org");
    ASSERT_TRUE(ann.fs);
    ASSERT_TRUE(wait_until([&] { return ann.fs->read("Shared.md").ok(); }));
    server.must({{"cmd", "live_fault"}, {"kind", "close"}, {"count", 7}});
    ann.ops().page_opened("Shared.md");
    ASSERT_TRUE(wait_until([&] {
        std::lock_guard g(waits->lock);
        return waits->taken.size() >= 7;
    }));
    {
        std::lock_guard g(waits->lock);
        const std::vector<std::chrono::milliseconds> first(waits->taken.begin(), waits->taken.begin() + 7);
        EXPECT_EQ(first, (std::vector<std::chrono::milliseconds>{20ms, 40ms, 80ms, 160ms, 200ms, 200ms, 200ms}));
    }
    EXPECT_LE(server.must({{"cmd", "live_count"}})["opened"].get<int>(), 9) << "no storm of connections";
    // Past the faults the connection holds; dropped and made again, the sockets of the closed
    // ones are let go (the pull's and the send's own connections may come and go by two).
    ASSERT_TRUE(wait_until([&] { return server.must({{"cmd", "live_count"}})["open"] == 1; }));
    const std::size_t steady = open_descriptors();
    for (int i = 0; i < 5; ++i) {
        const int opened = server.must({{"cmd", "live_count"}})["opened"];
        server.must({{"cmd", "live_drop"}, {"vault", "v1"}, {"keep", "node"}});
        ASSERT_TRUE(wait_until([&] {
            const auto count = server.must({{"cmd", "live_count"}});
            return count["opened"] == opened + 1 && count["open"] == 1;
        }));
    }
    EXPECT_LE(open_descriptors(), steady + 2);
    EXPECT_GE(open_descriptors() + 2, steady);
}

// A server answering every change poll at once, each reply naming a page whose fetch it
// refuses: one page's failure is no failure of the vault, and the live socket stays open.
TEST_F(LivePages, TheLiveSocketHoldsThroughAStormOfChangeReplies) {
    const std::string page = page_with("calm");
    const std::string other =
        server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "Other.md"}, {"kind", "page"}, {"text", "x"}})["id"];
    server.must({{"cmd", "fault"}, {"match", "/pages/" + other}, {"kind", "status"}, {"status", 404},
                 {"body", R"({"error":"No such page."})"}, {"count", 100000}});
    Side ann = open_side("ann", "ann@example.org");
    ASSERT_TRUE(ann.fs);
    open_note(ann, "ann", "calm");
    ASSERT_TRUE(wait_until([&] { return server.must({{"cmd", "live_count"}})["open"] == 1; }));
    const int opened = server.must({{"cmd", "live_count"}})["opened"];
    auto fetches = [&] {
        int n = 0;
        for (const auto& entry : server.log())
            if (entry["path"].get<std::string>().find("/pages/" + other) != std::string::npos) ++n;
        return n;
    };
    // Each change answered on its own, its refused fetch seen before the next.
    for (int i = 0; i < 30; ++i) {
        const int before = fetches();
        server.must({{"cmd", "put"}, {"vault", "v1"}, {"id", other}, {"name", "Other.md"}, {"kind", "page"},
                     {"text", "x" + std::to_string(i)}, {"as", "bob"}});
        ASSERT_TRUE(wait_until([&] { return fetches() > before; })) << i;
    }
    EXPECT_EQ(server.must({{"cmd", "live_count"}})["opened"], opened) << "the live socket was never closed";
    // The page the server keeps refusing is still wanted, and the status says so.
    EXPECT_EQ(ann.ops().status(), (SyncStatus{SyncStatus::Kind::Fetching, 1, "“Other.md” can't be fetched: No such page."}));
}

// An open note whose page download fails a few times: the edit reaches the editor, and the
// status says "up to date" only once the download came.
TEST_F(LivePages, AnOpenNotesFailedDownloadIsFetchedAgain) {
    const std::string page = page_with("before");
    Side ann = open_side("ann", "ann@example.org");
    ASSERT_TRUE(ann.fs);
    open_note(ann, "ann", "before");
    ASSERT_TRUE(wait_until([&] { return ann.ops().status().kind == SyncStatus::Kind::UpToDate; }));
    server.must({{"cmd", "fault"}, {"match", "/pages/" + page}, {"kind", "status"}, {"status", 500},
                 {"body", R"({"error":"Broken."})"}, {"count", 3}});
    server.must({{"cmd", "put"}, {"vault", "v1"}, {"id", page}, {"name", "Shared.md"}, {"kind", "page"},
                 {"text", "after"}, {"as", "bob"}});
    EXPECT_TRUE(wait_until([&] {
        return ann.ops().status() == SyncStatus{SyncStatus::Kind::Fetching, 1, "“Shared.md” can't be fetched: Broken."};
    }));
    ASSERT_TRUE(wait_until([&] { return ann.ops().status().kind == SyncStatus::Kind::UpToDate; }, 20s));
    EXPECT_EQ(server.must({{"cmd", "faults"}})["faults"], 0) << "up to date only after the download came";
    EXPECT_TRUE(wait_until([&] {
        ann.frame("Shared.md");
        return ann.text == "after";
    })) << ann.text;
}

// The server goes away and comes back while the pull thread rests in a long back-off: the live
// socket's first word from the server ends "Offline" and a pull follows at once.
TEST_F(LivePages, AServerBackIsPulledFromAtOnce) {
    const std::string page = page_with("before");
    RemoteTimings t = timings();
    t.first_backoff = t.longest_backoff = 60s;
    Side ann = open_side("ann", "ann@example.org", t);
    ASSERT_TRUE(ann.fs);
    open_note(ann, "ann", "before");
    ASSERT_TRUE(wait_until([&] { return server.must({{"cmd", "live_count"}})["open"] == 1; }));
    server.must({{"cmd", "down"}});
    ASSERT_TRUE(wait_until([&] { return ann.ops().status().kind == SyncStatus::Kind::Offline; }, 20s));
    ASSERT_TRUE(ann.clock->resting(Pause::TakeBackOff));
    server.must({{"cmd", "up"}});
    // Made while the pull rests: only a pull brings it.
    server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "Other.md"}, {"kind", "page"}, {"text", "made meanwhile"}});
    EXPECT_TRUE(wait_until([&] { return ann.ops().status().kind == SyncStatus::Kind::UpToDate; }, 20s))
        << ann.ops().status().message;
    EXPECT_TRUE(wait_until([&] { auto got = ann.fs->read("Other.md"); return got.ok() && *got == "made meanwhile"; }));
    EXPECT_EQ(ann.clock->naps(Pause::TakeBackOff).size(), 1u) << "the back-off of a minute was cut short";
}

// A change poll answered badly, after one refused, while the pull rests in a back-off of a
// minute and the client would wait a minute for a poll: the live socket's next word from the
// server (a pong) brings the pull at once, and a poll hanging on a body cut short or never
// answered is cut short.
TEST_F(LivePages, TheFirstGoodAnswerAfterABadChangeListBringsThePull) {
    struct Case {
        const char* what;
        nlohmann::json fault;
    };
    const Case cases[] = {
        {"truncated JSON", {{"kind", "status"}, {"status", 200}, {"body", R"({"seq":7,"nodes":[{"id":)"},
                            {"headers", {{"content-type", "application/json"}}}}},
        {"a body cut short, then silence", {{"kind", "cut"}}},
        {"a body that never ends", {{"kind", "endless"}}},
        {"never answered", {{"kind", "stall"}}},
    };
    const std::string page = page_with("before");
    client_config = {.timeout = 120s, .long_poll_extra = 60s};
    RemoteTimings t = timings();
    t.first_backoff = t.longest_backoff = 60s;
    t.live.ping_every = 200ms;
    Side ann = open_side("ann", "ann@example.org", t);
    ASSERT_TRUE(ann.fs);
    open_note(ann, "ann", "before");
    ASSERT_TRUE(wait_until([&] { return server.must({{"cmd", "live_count"}})["open"] == 1; }));
    int made = 0;
    for (const Case& c : cases) {
        ASSERT_TRUE(wait_until([&] { return ann.ops().status().kind == SyncStatus::Kind::UpToDate; }, 20s)) << c.what;
        // A refusal first, so the bad answer comes to a pull already failing.
        server.must({{"cmd", "fault"}, {"match", "/changes"}, {"kind", "status"}, {"status", 503}, {"count", 1},
                     {"body", R"({"error":"Busy."})"}});
        nlohmann::json bad = c.fault;
        bad["cmd"] = "fault";
        bad["match"] = "/changes";
        bad["count"] = 1;
        server.must(bad);
        ASSERT_TRUE(wait_until([&] { return server.must({{"cmd", "faults"}})["faults"] == 0; }, 20s)) << c.what;
        // The server is well again; a change made now comes only with a pull.
        const std::string name = "Made " + std::to_string(++made) + ".md";
        server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", name}, {"kind", "page"}, {"text", c.what}});
        EXPECT_TRUE(wait_until([&] { auto got = ann.fs->read(name); return got.ok() && *got == c.what; }, 20s)) << c.what;
    }
    EXPECT_TRUE(wait_until([&] { return ann.ops().status().kind == SyncStatus::Kind::UpToDate; }, 20s));
}

// The live socket's word comes while the failed poll is still being told, before the pull
// rests: the back-off of a minute is cut all the same.
TEST_F(LivePages, AWordFromTheServerBeforeThePullRestsStillCutsItsBackOff) {
    const std::string page = page_with("before");
    RemoteTimings t = timings();
    t.first_backoff = t.longest_backoff = 60s;
    t.live.ping_every = 1h;  // no pong: only the word sent below
    Side ann = open_side("ann", "ann@example.org", t);
    ASSERT_TRUE(ann.fs);
    open_note(ann, "ann", "before");
    ASSERT_TRUE(wait_until([&] { return server.must({{"cmd", "live_count"}})["open"] == 1; }));
    ASSERT_TRUE(wait_until([&] { return ann.ops().status().kind == SyncStatus::Kind::UpToDate; }));
    // The pull thread tells "offline" through the window waker; it is held there until the live
    // thread has read a word from the server, as a busy machine might hold it.
    std::atomic<bool> armed{true};
    std::atomic<bool> word_read{false};
    const std::shared_ptr<void> put_back(nullptr, [&](void*) { ann.ops().set_remote_waker(Waiter::waker(waiter)); });
    ann.ops().set_remote_waker([&, w = waiter] {
        w->signal();
        if (!armed || ann.ops().status().kind != SyncStatus::Kind::Offline || !armed.exchange(false)) return;
        server.must({{"cmd", "live_send"}, {"vault", "v1"}, {"text", "not a message"}});
        word_read = ann.turns(6);
        w->signal();
    });
    server.must({{"cmd", "fault"}, {"match", "/changes"}, {"kind", "status"}, {"status", 503}, {"count", 1},
                 {"body", R"({"error":"Busy."})"}});
    ASSERT_TRUE(wait_until([&] { return word_read.load(); }, 20s));
    EXPECT_TRUE(wait_until([&] { return ann.ops().status().kind == SyncStatus::Kind::UpToDate; }, 20s))
        << ann.ops().status().message;
    EXPECT_TRUE(ann.clock->naps(Pause::TakeBackOff).empty()) << "the pull never rested";
}

TEST_F(LivePages, APeersBadFramesAndMessagesLeaveThePageAlone) {
    const std::string page = page_with("safe");
    Side ann = open_side("ann", "ann@example.org");
    ASSERT_TRUE(ann.fs);
    open_note(ann, "ann", "safe");
    ASSERT_TRUE(wait_until([&] { return server.must({{"cmd", "live_count"}})["open"] == 1; }));
    ASSERT_TRUE(ann.turns(4));
    const std::string id_hex = hex_encode(page);
    const std::string bad[] = {
        "00" + id_hex + "0102",                                    // a length byte of 0
        "41" + id_hex + "0102",                                    // more than 64
        hex_encode(std::string(1, static_cast<char>(page.size() + 1))) + id_hex,  // an id longer than the frame says
        hex_encode(std::string(1, static_cast<char>(page.size()))) + id_hex + "ffffffff",  // not an update
    };
    for (const std::string& frame : bad) server.must({{"cmd", "live_send"}, {"vault", "v1"}, {"hex", frame}});
    server.must({{"cmd", "live_send"}, {"vault", "v1"}, {"text", "not a message"}});
    server.must({{"cmd", "live_send"}, {"vault", "v1"}, {"text", R"({"t":"caret","page":"elsewhere","device":"d","name":"x","color":"#000","anchor":"","head":""})"}});
    ASSERT_TRUE(ann.turns(12)) << "one message read on each turn";
    ann.frame("Shared.md");
    EXPECT_EQ(ann.text, "safe");
    // The socket stayed: typing still reaches the server.
    ann.frame("Shared.md", "safe and sound");
    EXPECT_TRUE(wait_until([&] { return server_text(page) == "safe and sound"; }));
    EXPECT_EQ(server.must({{"cmd", "live_count"}})["opened"], 1);

    // A refusal without a page is told to the user and the connection is made again.
    server.must({{"cmd", "live_send"}, {"vault", "v1"}, {"text", R"({"t":"refused","page":"","error":"The server is closing."})"}});
    EXPECT_TRUE(wait_until([&] {
        for (const std::string& n : ann.ops().take_notices())
            if (n == "The server is closing.") return true;
        return false;
    }));
    EXPECT_TRUE(wait_until([&] { return server.must({{"cmd", "live_count"}})["opened"] == 2; }));
}

}  // namespace
}  // namespace tavrik::remote
