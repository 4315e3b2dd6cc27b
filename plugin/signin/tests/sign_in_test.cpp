#include "plugin/signin/sign_in.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>

#include <gtest/gtest.h>

#include "plugin/signin/url_text.h"

using namespace tavrik;
using namespace std::chrono_literals;

namespace {

int port_of(const SignInListener& l) {
    std::string uri = l.redirect_uri;  // http://127.0.0.1:PORT/callback
    std::size_t colon = uri.rfind(':');
    return std::stoi(uri.substr(colon + 1, uri.find('/', colon) - colon - 1));
}

// Sends the bytes (or nothing) and gives the whole answer.
std::string ask(int port, const std::string& request) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return "no connection";
    }
    if (!request.empty()) ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    std::string reply;
    char buf[4096];
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) reply.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    return reply;
}

std::string status_line(const std::string& reply) { return reply.substr(0, reply.find("\r\n")); }

}  // namespace

TEST(UrlText, Encoders) {
    EXPECT_EQ(url::percent_encode("aZ09-._~"), "aZ09-._~");
    EXPECT_EQ(url::percent_encode("é/ "), "%C3%A9%2F%20");
    EXPECT_EQ(url::percent_decode("a+b%2f"), "a b/");
    EXPECT_EQ(url::percent_decode("%C3%A9"), "é");
    for (const char* bad : {"abc%", "abc%4", "%zz", "%ff"}) EXPECT_FALSE(url::percent_decode(bad)) << bad;
    EXPECT_EQ(url::parse_query_pair("code=a%20b=c"), std::make_pair(std::string("code"), std::string("a b=c")));
    EXPECT_EQ(url::parse_query_pair("flag"), std::make_pair(std::string("flag"), std::string()));
    EXPECT_FALSE(url::parse_query_pair("x=%G0"));
    // RFC 4648's test vectors, URL-safe and unpadded.
    EXPECT_EQ(url::base64url_encode("f"), "Zg");
    EXPECT_EQ(url::base64url_encode("fo"), "Zm8");
    EXPECT_EQ(url::base64url_encode("foo"), "Zm9v");
    EXPECT_EQ(url::base64url_encode("foob"), "Zm9vYg");
    EXPECT_EQ(url::base64url_encode("\xfb\xff"), "-_8");
    std::string token = url::random_token(32);
    EXPECT_EQ(token.size(), 43u);
    EXPECT_EQ(token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    EXPECT_EQ(url::random_token(16).size(), 22u);
}

TEST(SignIn, AuthorizeAddress) {
    auto listener = listen_for_sign_in();
    ASSERT_TRUE(listener) << listener.error();
    EXPECT_EQ(listener->verifier.size(), 43u);
    EXPECT_EQ(listener->state.size(), 22u);
    // RFC 7636's example verifier and challenge.
    listener->verifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
    listener->state = "st";
    listener->redirect_uri = "http://127.0.0.1:5000/callback";

    AccountSpec account;
    account.authorize_url = "https://example.com/auth";
    account.client_id = "my app";
    const std::string fixed =
        "response_type=code&client_id=my%20app&redirect_uri=http%3A%2F%2F127.0.0.1%3A5000%2Fcallback&state=st"
        "&code_challenge=E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM&code_challenge_method=S256";
    EXPECT_EQ(authorize_url(*listener, account), "https://example.com/auth?" + fixed);

    account.authorize_url = "https://example.com/auth?";
    account.scopes = {"a", "b"};
    account.params = {{"b", "2"}, {"a", "1"}};
    EXPECT_EQ(authorize_url(*listener, account), "https://example.com/auth?&" + fixed + "&scope=a%20b&a=1&b=2");
}

TEST(SignIn, StrayRequestsGetNothingAndTheRightStateEndsTheWait) {
    auto listener = listen_for_sign_in();
    ASSERT_TRUE(listener);
    int port = port_of(*listener);
    std::string state = listener->state;
    auto waiting = std::async(std::launch::async, [l = std::move(*listener)]() mutable {
        return await_sign_in_callback(std::move(l), 20s);
    });
    for (const std::string& stray :
         {std::string("GET /other?state=" + state + "&code=x HTTP/1.1\r\n\r\n"),
          std::string("POST /callback?state=" + state + "&code=x HTTP/1.1\r\n\r\n"),
          std::string("GET /callback HTTP/1.1\r\n\r\n"), std::string("GET /callback?state=wrong&code=x HTTP/1.1\r\n\r\n"),
          std::string("GET /callback?code=x HTTP/1.1\r\n\r\n"), std::string()}) {
        std::string reply = ask(port, stray);
        EXPECT_EQ(status_line(reply), "HTTP/1.1 404 Not Found") << stray;
        EXPECT_NE(reply.find("Nothing here."), std::string::npos);
    }
    std::string reply = ask(port, "GET /callback?code=abc%2Fd&state=" + state + " HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(status_line(reply), "HTTP/1.1 200 OK");
    EXPECT_NE(reply.find("Signed in."), std::string::npos);
    auto code = waiting.get();
    ASSERT_TRUE(code) << code.error();
    EXPECT_EQ(*code, "abc/d");
    EXPECT_EQ(ask(port, "GET / HTTP/1.1\r\n\r\n"), "no connection");  // the listener is closed
}

TEST(SignIn, RefusalsAndTimeOut) {
    struct Case {
        std::string query;
        std::string error;
    };
    for (const Case& c : std::vector<Case>{{"error=access_denied&code=abc", "the service said no: access_denied"},
                                           {"code=", "the service sent back no code"}}) {
        auto listener = listen_for_sign_in();
        ASSERT_TRUE(listener);
        int port = port_of(*listener);
        std::string state = listener->state;
        auto waiting = std::async(std::launch::async, [l = std::move(*listener)]() mutable {
            return await_sign_in_callback(std::move(l), 20s);
        });
        std::string reply = ask(port, "GET /callback?state=" + state + "&" + c.query + " HTTP/1.1\r\n\r\n");
        EXPECT_NE(reply.find("didn't go through"), std::string::npos);
        auto result = waiting.get();
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), c.error);
    }
    auto listener = listen_for_sign_in();
    ASSERT_TRUE(listener);
    auto result = await_sign_in_callback(std::move(*listener), 120ms);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "the sign-in timed out");
}
