// An account sign-in started from a plugin's script on its own thread: the browser's return
// is refused without the right state, the code is exchanged at a Python token endpoint on
// 127.0.0.1 with its PKCE verifier, and the outcome reaches the script's handler.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>

#include <limits>

#include <nlohmann/json.hpp>

#include "plugin/plugin_secrets.h"
#include "plugin/signin/url_text.h"
#include "script/services/account_tokens.h"
#include "shared/percent_encode.h"
#include "shared/tests/outside_tools.h"
#include "script/api/tests/fixture_plugin.h"
#include "script/runtime/host_loop.h"
#include "shared/private_temp_dir.h"

namespace tavrik::script::api {
namespace {

using namespace std::chrono_literals;

// The value of `key` in the address's query, decoded.
std::string query_value(const std::string& address, const std::string& key) {
    std::size_t at = address.find(key + "=");
    if (at == std::string::npos) return {};
    std::size_t end = address.find('&', at);
    std::string raw = address.substr(at + key.size() + 1, end == std::string::npos ? std::string::npos : end - at - key.size() - 1);
    return url::percent_decode(raw).value_or("");
}

// The status line the listener answers a GET of `target` with.
std::string browser_get(int port, const std::string& target) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return "couldn't connect";
    }
    std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    (void)::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string answer;
    char buf[1024];
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) answer.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    return answer.substr(0, answer.find("\r\n"));
}

// The S256 code challenge of a verifier, by Python's hashlib.
std::string python_challenge(const std::string& verifier) {
    const std::string command =
        "python3 -c \"import base64,hashlib,sys; print(base64.urlsafe_b64encode(hashlib.sha256("
        "sys.argv[1].encode()).digest()).rstrip(b'=').decode())\" '" + verifier + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    std::string out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, pipe)) out += buf;
    pclose(pipe);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

TEST(AccountSignIn, ARedirectWithoutTheRightStateIsRefusedAndTheCodeIsExchanged) {
    script::testing::LoopbackServer server;
    if (!server.start()) TAVRIK_MISSING_TOOL("python3 couldn't start the loopback server");
    auto home = private_temp_dir("sign-in");
    ASSERT_TRUE(home);
    ScriptStart start = testing::fixture_plugin_start("signin", *home);
    testing::reach_loopback(start, server);
    start.manifest.accounts.at(0).token_url =
        server.at() + "/reply?type=application/x-www-form-urlencoded&body=" +
        percent_encode("access_token=t%2B1&scope=read+write&expires_in=18446744073709551615");
    const SecretHandle secrets{start.manifest.id, start.secrets};
    ScriptHandle h = spawn_script_host(std::move(start), [] {});

    ScriptEvent ready;
    ready.kind = kLifecycleEventKind;
    ready.step = LifecycleStep::Ready;
    h.inbox.send(msg::Event{ready});

    std::string address;
    std::vector<std::string> lines;
    while (address.empty()) {
        Received<HostRequest> got = h.requests.recv_for(10s);
        ASSERT_TRUE(got.has_value()) << "the script asked for no sign-in";
        if (auto* sign_in = std::get_if<req::SignIn>(&*got.value)) address = sign_in->address;
        if (auto* error = std::get_if<req::ErrorLine>(&*got.value)) FAIL() << error->text;
    }
    ASSERT_TRUE(address.starts_with(server.at() + "/authorize?")) << address;
    const std::string redirect = query_value(address, "redirect_uri");
    const std::string state = query_value(address, "state");
    ASSERT_TRUE(redirect.starts_with("http://127.0.0.1:")) << address;
    const int port = std::stoi(redirect.substr(std::strlen("http://127.0.0.1:")));

    EXPECT_NE(browser_get(port, "/callback?code=stolen&state=guess").find("404"), std::string::npos);
    EXPECT_NE(browser_get(port, "/callback?code=stolen").find("404"), std::string::npos);
    EXPECT_EQ(browser_get(port, "/callback?code=good&state=" + state).find("404"), std::string::npos);

    // The code reached the token endpoint; the handler hears the result.
    for (;;) {
        Received<HostRequest> got = h.requests.recv_for(10s);
        ASSERT_TRUE(got.has_value()) << "the handler heard nothing";
        if (auto* log = std::get_if<req::LogLine>(&*got.value)) {
            lines.push_back(log->text);
            if (log->text.starts_with("outcome: ")) break;
        }
    }
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "signed in: false",
                         "outcome: #{\"account\": \"acc\", \"expires_at\": 9223372036854775807, \"scope\": \"read write\"}"}));
    std::vector<nlohmann::json> seen = server.log();
    ASSERT_EQ(seen.size(), 1u);
    const std::string form = seen[0]["body"];
    EXPECT_TRUE(form.starts_with("grant_type=authorization_code&code=good&redirect_uri=" + percent_encode(redirect) +
                                 "&client_id=tests&code_verifier="))
        << form;
    const std::string verifier = form.substr(form.rfind('=') + 1);
    EXPECT_EQ(python_challenge(verifier), query_value(address, "code_challenge"));
    // Kept with the expiry saturated, not wrapped round.
    std::optional<TokenRecord> kept = parse_token_record(read_secret(secrets, "account.acc")->value_or(""));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->access_token, "t+1");
    EXPECT_EQ(kept->expires_at, std::numeric_limits<std::uint64_t>::max());
    std::filesystem::remove_all(*home);
}

}  // namespace
}  // namespace tavrik::script::api
