#include "app/process/instance/claim_instance.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/process/instance/instance_listener.h"
#include "app/tests/app_test_util.h"

namespace tavrik {
namespace {

using namespace std::chrono_literals;
using instance_claim::HandedOver;
using instance_claim::Primary;
using instance_claim::Unclaimed;

constexpr HandOverTiming kQuick{3, 200ms, 500ms, 10ms};

// A stand-in for the running instance: holds the lock and answers every connection with
// fixed bytes after reading what the client sent.
struct FakeInstance {
    OwnedFd lock;
    OwnedFd listener;
    int port = 0;
    std::atomic<int> connections{0};
    std::thread thread;

    FakeInstance(const std::filesystem::path& home, std::string reply) {
        std::filesystem::create_directories(home);
        lock = OwnedFd(::open((home / "instance.lock").c_str(), O_RDWR | O_CREAT, 0600));
        EXPECT_EQ(::flock(lock.get(), LOCK_EX | LOCK_NB), 0);
        listener = OwnedFd(::socket(AF_INET, SOCK_STREAM, 0));
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        EXPECT_EQ(::bind(listener.get(), reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        EXPECT_EQ(::listen(listener.get(), 8), 0);
        ::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        thread = std::thread([this, reply] {
            for (;;) {
                int c = ::accept(listener.get(), nullptr, nullptr);
                if (c < 0) return;
                ++connections;
                char buffer[4096];
                (void)::recv(c, buffer, sizeof buffer, 0);
                (void)::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
                ::close(c);
            }
        });
    }
    ~FakeInstance() {
        ::shutdown(listener.get(), SHUT_RDWR);
        thread.join();
    }
};

std::string listener_request_through(const std::filesystem::path& home, const InstanceRequest& request) {
    InstanceClaim first = claim_instance(home, InstanceRequest{});
    if (!std::holds_alternative<Primary>(first)) return "not primary";
    Receiver<InstanceRequest> rx = start_instance_listener(std::move(std::get<Primary>(first).instance), nullptr);
    InstanceClaim second = claim_instance(home, request, kQuick);
    if (!std::holds_alternative<HandedOver>(second)) return "not handed over";
    Received<InstanceRequest> got = rx.recv_for(2s);
    if (!got.has_value()) return "nothing received";
    EXPECT_EQ(*got.value, request);
    return "ok";
}

TEST(ClaimInstance, ASecondStartHandsItsLaunchToTheFirst) {
    testing_app::TempHomes homes;
    std::filesystem::path home = homes.config_home();
    InstanceRequest request{"/where/it\\started\r\n", {"--dev", "notes\nwith\rbreaks\\", "", "\\n"}};
    EXPECT_EQ(listener_request_through(home, request), "ok");
    // The instance file is owner-only and holds the port and the token.
    struct stat st {};
    ASSERT_EQ(::stat((home / "instance").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(ClaimInstance, EveryNamedHomeHasItsOwnInstance) {
    testing_app::TempHomes homes;
    InstanceClaim plain = claim_instance(homes.root / "tavrik", {});
    InstanceClaim named = claim_instance(homes.root / "tavrik-lab", {});
    EXPECT_TRUE(std::holds_alternative<Primary>(plain));
    EXPECT_TRUE(std::holds_alternative<Primary>(named));
}

TEST(ClaimInstance, AHolderThatNeverAnswersLeavesTheStartUnclaimed) {
    testing_app::TempHomes homes;
    std::filesystem::path home = homes.config_home();
    InstanceClaim first = claim_instance(home, {});
    ASSERT_TRUE(std::holds_alternative<Primary>(first));
    // No listener thread: connections wait in the backlog unanswered.
    auto started = std::chrono::steady_clock::now();
    InstanceClaim second = claim_instance(home, {}, kQuick);
    ASSERT_TRUE(std::holds_alternative<Unclaimed>(second));
    EXPECT_TRUE(std::get<Unclaimed>(second).held_elsewhere);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 3 * 500ms);
}

TEST(ClaimInstance, OnlyExactlyOkCountsAsAnAnswer) {
    struct Case {
        std::string reply;
        bool handed;
    };
    const Case cases[] = {{"ok\n", true}, {"ok", false}, {"ok\r\n", false}, {"no\n", false}, {"", false}, {"OK\n", false}};
    for (const Case& c : cases) {
        testing_app::TempHomes homes;
        std::filesystem::path home = homes.config_home();
        FakeInstance fake(home, c.reply);
        testing_app::write_file(home / "instance", "  " + std::to_string(fake.port) + " token\n\n");
        InstanceClaim claim = claim_instance(home, {}, kQuick);
        EXPECT_EQ(std::holds_alternative<HandedOver>(claim), c.handed) << c.reply;
        EXPECT_EQ(fake.connections.load(), c.handed ? 1 : 3) << c.reply;
    }
}

TEST(ClaimInstance, AMalformedInstanceFileFailsEveryAttempt) {
    const std::string files[] = {"no-space-here", "65536 token", "-1 token", "+x token", ""};
    for (const std::string& text : files) {
        testing_app::TempHomes homes;
        std::filesystem::path home = homes.config_home();
        FakeInstance fake(home, "ok\n");
        testing_app::write_file(home / "instance", text);
        EXPECT_TRUE(std::holds_alternative<Unclaimed>(claim_instance(home, {}, kQuick))) << text;
        EXPECT_EQ(fake.connections.load(), 0) << text;
    }
    testing_app::TempHomes homes;
    FakeInstance fake(homes.config_home(), "ok\n");
    testing_app::write_file(homes.config_home() / "instance", "+" + std::to_string(fake.port) + " t");
    EXPECT_TRUE(std::holds_alternative<HandedOver>(claim_instance(homes.config_home(), {}, kQuick)));
}

TEST(ClaimInstance, AHomeThatCannotHoldTheLockIsUnclaimed) {
    testing_app::TempHomes homes;
    testing_app::write_file(homes.root / "plain-file", "x");
    InstanceClaim claim = claim_instance(homes.root / "plain-file" / "home", {});
    ASSERT_TRUE(std::holds_alternative<Unclaimed>(claim));
    EXPECT_FALSE(std::get<Unclaimed>(claim).held_elsewhere);
}

// The command line's tell reaches the running window through its checked listener, and is
// never a claim: with nothing running it sends nothing and takes no lock.
TEST(TellRunningInstance, ReachesTheListenerOnlyWhenOneRuns) {
    testing_app::TempHomes homes;
    std::filesystem::path home = homes.config_home();
    const InstanceRequest told = plugin_installed_request("you.word-goal");
    EXPECT_FALSE(tell_running_instance(home, told, kQuick)) << "no home, nothing running";
    EXPECT_FALSE(std::filesystem::exists(home / "instance.lock"));
    {
        InstanceClaim ended = claim_instance(home, {});
        ASSERT_TRUE(std::holds_alternative<Primary>(ended));
    }
    EXPECT_FALSE(tell_running_instance(home, told, kQuick)) << "a lock file nobody holds";
    EXPECT_TRUE(std::holds_alternative<Primary>(claim_instance(home, {}))) << "the tell kept the lock";

    InstanceClaim first = claim_instance(home, {});
    ASSERT_TRUE(std::holds_alternative<Primary>(first));
    Receiver<InstanceRequest> rx = start_instance_listener(std::move(std::get<Primary>(first).instance), nullptr);
    EXPECT_TRUE(tell_running_instance(home, told, kQuick));
    Received<InstanceRequest> got = rx.recv_for(2s);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(installed_plugin_of(*got.value), "you.word-goal");
    // A wrong token is turned away as a second start's is.
    const std::string address = testing_app::read_file(home / "instance");
    testing_app::write_file(home / "instance", address.substr(0, address.find(' ')) + " " + std::string(32, '0') + "\n");
    EXPECT_FALSE(tell_running_instance(home, told, kQuick));
    EXPECT_FALSE(rx.recv_for(200ms).has_value());
}

TEST(InstanceRequest, OnlyTheInstalledPluginShapeNamesAPlugin) {
    EXPECT_EQ(installed_plugin_of(plugin_installed_request("a.b")), "a.b");
    for (const InstanceRequest& other : {InstanceRequest{}, InstanceRequest{"/", {"--plugin-installed"}},
                                         InstanceRequest{"/", {"--plugin-installed", "a.b", "c"}},
                                         InstanceRequest{"/", {"notes", "a.b"}}})
        EXPECT_EQ(installed_plugin_of(other), std::nullopt) << ::testing::PrintToString(other.args);
}

TEST(LockInstance, WaitsForTheHolderToLetGo) {
    testing_app::TempHomes homes;
    std::filesystem::path home = homes.config_home();
    std::filesystem::create_directories(home);
    auto holder = std::make_unique<OwnedFd>(::open((home / "instance.lock").c_str(), O_RDWR | O_CREAT, 0600));
    ASSERT_EQ(::flock(holder->get(), LOCK_EX | LOCK_NB), 0);
    std::thread release([&] {
        std::this_thread::sleep_for(1s);
        holder.reset();
    });
    auto started = std::chrono::steady_clock::now();
    lock_instance(home, 10s);
    auto waited = std::chrono::steady_clock::now() - started;
    release.join();
    EXPECT_GE(waited, 900ms);
    EXPECT_LT(waited, 5s);
    // And it keeps nothing.
    EXPECT_TRUE(std::holds_alternative<Primary>(claim_instance(home, {})));

    OwnedFd never(::open((home / "instance.lock").c_str(), O_RDWR));
    ASSERT_EQ(::flock(never.get(), LOCK_EX | LOCK_NB), 0);
    started = std::chrono::steady_clock::now();
    lock_instance(home, 300ms);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);
}

TEST(InstanceLines, EscapingRoundTrips) {
    const std::string texts[] = {"", "plain", "a\nb", "c\rd", "\\", "\\n", "end\\", "\r\n\\\\\n", "ü ✓"};
    for (const std::string& text : texts) {
        std::string line = escape_instance_line(text);
        EXPECT_EQ(line.find('\n'), std::string::npos);
        EXPECT_EQ(line.find('\r'), std::string::npos);
        EXPECT_EQ(unescape_instance_line(line), text);
    }
    EXPECT_EQ(escape_instance_line("a\\b\nc\rd"), "a\\\\b\\nc\\rd");
    EXPECT_EQ(unescape_instance_line("x\\qy\\"), "xqy\\");
}

// Hands out a fixed text, then the end of the data.
class TextReader final : public InstanceReader {
public:
    explicit TextReader(std::string text) : text_(std::move(text)) {}
    std::optional<char> next_byte() override {
        if (at_ == text_.size()) return std::nullopt;
        return text_[at_++];
    }

private:
    std::string text_;
    std::size_t at_ = 0;
};

TEST(InstanceLines, LaunchArgumentsComeWholeOrNotAtAll) {
    using Args = std::optional<std::vector<std::string>>;
    const struct {
        std::string wire;
        std::size_t count;
        Args args;
    } cases[] = {
        {"a\\nb\\\\c\\rd\\qe\n", 1, Args({"a\nb\\c\rdqe"})},
        {"one\r\ntwo\nthree\n", 3, Args({"one", "two", "three"})},
        // A backslash at the very end stays.
        {"end\\\n", 1, Args({"end\\"})},
        {"\n\n", 2, Args({"", ""})},
        {"", 0, Args(std::vector<std::string>{})},
        // Announced three, sent two: the hand-over fails as a whole.
        {"one\ntwo\n", 3, std::nullopt},
        // A last line without its line feed is not a line.
        {"one\ntwo", 2, std::nullopt},
        {"x\xff\n", 1, Args({"x\xef\xbf\xbd"})},
    };
    for (const auto& c : cases) {
        TextReader reader(c.wire);
        EXPECT_EQ(read_launch_arguments(reader, c.count), c.args) << c.wire;
    }
}

TEST(InstanceRequest, CarriesTheArgumentsWithoutTheProgramAndTheFolder) {
    InstanceRequest request = build_instance_request();
    for (const std::string& arg : request.args) EXPECT_EQ(arg.find("claim_instance_test"), std::string::npos);
    EXPECT_EQ(request.working_dir, std::filesystem::current_path().string());
    EXPECT_EQ(instance_request_bytes("t0k", {"/f", {"a", "b\nc"}}), "tavrik-launched 1\nt0k\n/f\n2\na\nb\\nc\n");
}

}  // namespace
}  // namespace tavrik
