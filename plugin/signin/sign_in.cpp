#include "plugin/signin/sign_in.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "plugin/signin/url_text.h"
#include "shared/utf8.h"

namespace tavrik {

namespace {

bool set_blocking(int fd, bool blocking) {
    int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0) return false;
    flags = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    return ::fcntl(fd, F_SETFL, flags) == 0;
}

std::string sha256_bytes(std::string_view text) {
    std::string digest(crypto_hash_sha256_BYTES, '\0');
    crypto_hash_sha256(reinterpret_cast<unsigned char*>(digest.data()),
                       reinterpret_cast<const unsigned char*>(text.data()), text.size());
    return digest;
}

void answer(int fd, std::string_view status, std::string_view message) {
    std::string body = "<!doctype html><meta charset=utf-8><title>tavrik</title><p style=\"font:16px system-ui;margin:3em\">" +
                       std::string(message) + "</p>";
    std::string reply = "HTTP/1.1 " + std::string(status) +
                        "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
                        "\r\nConnection: close\r\n\r\n" + body;
    std::size_t sent = 0;
    while (sent < reply.size()) {
        ssize_t n = ::send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
}

std::string read_request(int fd) {
    std::string bytes;
    char buffer[8192];
    while (bytes.size() < sizeof buffer) {
        ssize_t n = ::recv(fd, buffer, sizeof buffer - bytes.size(), 0);
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        if (bytes.find("\r\n") != std::string::npos) break;
    }
    return bytes;
}

enum class Outcome { NotCallback, Code, Refused, NoCode };

struct Reading {
    Outcome outcome = Outcome::NotCallback;
    std::string value;
};

Reading read_callback(std::string_view request, std::string_view state) {
    std::string text = lossy_utf8(request);
    std::string_view line(text);
    if (std::size_t lf = line.find('\n'); lf != std::string_view::npos) line = line.substr(0, lf);
    if (line.ends_with('\r')) line.remove_suffix(1);
    std::size_t space = line.find(' ');
    std::string_view method = line.substr(0, space);
    std::string_view target = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    target = target.substr(0, target.find(' '));
    if (method != "GET" || !target.starts_with("/callback?")) return {};
    std::string_view query = target.substr(10);

    std::vector<std::pair<std::string, std::string>> pairs;
    for (std::size_t start = 0;;) {
        std::size_t amp = query.find('&', start);
        if (auto pair = url::parse_query_pair(query.substr(start, amp - start))) pairs.push_back(std::move(*pair));
        if (amp == std::string_view::npos) break;
        start = amp + 1;
    }
    auto first = [&](std::string_view key) -> const std::string* {
        for (const auto& [k, v] : pairs)
            if (k == key) return &v;
        return nullptr;
    };
    const std::string* sent_state = first("state");
    if (!sent_state || *sent_state != state) return {};
    if (const std::string* error = first("error")) return {Outcome::Refused, *error};
    if (const std::string* code = first("code"); code && !code->empty()) return {Outcome::Code, *code};
    return {Outcome::NoCode, {}};
}

}  // namespace

SignInListener::SignInListener(SignInListener&& other) noexcept
    : verifier(std::move(other.verifier)),
      state(std::move(other.state)),
      redirect_uri(std::move(other.redirect_uri)),
      listener(other.listener) {
    other.listener = -1;
}

SignInListener& SignInListener::operator=(SignInListener&& other) noexcept {
    std::swap(verifier, other.verifier);
    std::swap(state, other.state);
    std::swap(redirect_uri, other.redirect_uri);
    std::swap(listener, other.listener);
    return *this;
}

SignInListener::~SignInListener() {
    if (listener >= 0) ::close(listener);
}

Result<SignInListener> listen_for_sign_in() {
    SignInListener made;
    made.listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (made.listener < 0) return make_error(std::string("couldn't listen for the sign-in: ") + std::strerror(errno));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(made.listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(made.listener, 8) != 0)
        return make_error(std::string("couldn't listen for the sign-in: ") + std::strerror(errno));
    socklen_t length = sizeof address;
    if (::getsockname(made.listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return make_error(std::strerror(errno));
    if (!set_blocking(made.listener, false)) return make_error(std::strerror(errno));
    made.verifier = url::random_token(32);
    made.state = url::random_token(16);
    made.redirect_uri = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/callback";
    return made;
}

std::string authorize_url(const SignInListener& listener, const AccountSpec& account) {
    std::vector<std::pair<std::string, std::string>> params = {
        {"response_type", "code"},
        {"client_id", account.client_id},
        {"redirect_uri", listener.redirect_uri},
        {"state", listener.state},
        {"code_challenge", url::base64url_encode(sha256_bytes(listener.verifier))},
        {"code_challenge_method", "S256"},
    };
    if (!account.scopes.empty()) {
        std::string scope;
        for (const std::string& s : account.scopes) scope += (scope.empty() ? "" : " ") + s;
        params.emplace_back("scope", scope);
    }
    for (const auto& [key, value] : account.params) params.emplace_back(key, value);  // map: byte order
    std::string address = account.authorize_url;
    bool first = account.authorize_url.find('?') == std::string::npos;
    for (const auto& [key, value] : params) {
        address += first ? '?' : '&';
        first = false;
        address += url::percent_encode(key) + "=" + url::percent_encode(value);
    }
    return address;
}

Result<std::string> await_sign_in_callback(SignInListener listener, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (std::chrono::steady_clock::now() >= deadline) return make_error("the sign-in timed out");
        int connection = ::accept4(listener.listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                continue;
            }
            return make_error(std::string("the sign-in stopped: ") + std::strerror(errno));
        }
        set_blocking(connection, true);
        timeval limit{5, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        Reading reading = read_callback(read_request(connection), listener.state);
        switch (reading.outcome) {
        case Outcome::NotCallback: answer(connection, "404 Not Found", "Nothing here."); break;
        case Outcome::Code: answer(connection, "200 OK", "Signed in. You can close this tab and go back to tavrik."); break;
        case Outcome::Refused:
        case Outcome::NoCode:
            answer(connection, "200 OK", "The sign-in didn't go through. You can close this tab and try again in tavrik.");
            break;
        }
        ::close(connection);
        switch (reading.outcome) {
        case Outcome::NotCallback: continue;
        case Outcome::Code: return reading.value;
        case Outcome::Refused: return make_error("the service said no: " + reading.value);
        case Outcome::NoCode: return make_error("the service sent back no code");
        }
    }
}

}  // namespace tavrik
