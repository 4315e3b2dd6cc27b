#include "remote/live_socket.h"

#include <utility>
#include <filesystem>
#include <map>
#include <mutex>

#include <openssl/ssl.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "remote/client.h"
#include "remote/server_address.h"

namespace tavrik::remote {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ws = beast::websocket;
using tcp = net::ip::tcp;
using SocketClock = std::chrono::steady_clock;

std::optional<std::uint16_t> port_of(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        if (value > 65535) return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

// Runs the context until `done` or the deadline.
void run_until(net::io_context& io, const bool& done, SocketClock::time_point until) {
    while (!done) {
        if (io.stopped()) io.restart();
        if (SocketClock::now() >= until) return;
        io.run_one_until(until);
    }
}

bool is_ip(const std::string& host) {
    beast::error_code ec;
    (void)net::ip::make_address(host, ec);
    return !ec;
}

bool valid_dns_name(std::string_view host) {
    if (host.empty() || host.size() > 253) return false;
    for (char c : host)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'))
            return false;
    return host.front() != '.' && host.front() != '-';
}

bool clean_header_value(std::string_view value) {
    for (unsigned char c : value)
        if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
    return true;
}

std::string answered_text(unsigned code) {
    std::string phrase(http::obsolete_reason(http::int_to_status(code)));
    if (phrase == "<unknown-status>") phrase = "<unknown status code>";
    return "the server answered " + std::to_string(code) + " " + phrase;
}

// Reads, writes and pings over one WebSocket stream, driven on the socket's own context.
template <class Stream>
class Socket final : public LiveSocket {
public:
    Socket(std::unique_ptr<net::io_context> io, std::unique_ptr<ws::stream<Stream>> stream, LiveLimits limits)
        : io_(std::move(io)), ws_(std::move(stream)), limits_(limits) {
        ws_->control_callback([this](ws::frame_type kind, beast::string_view) {
            if (kind == ws::frame_type::pong) ponged_ = true;
        });
    }

    ~Socket() override {
        // Dropped without a closing handshake; pending handlers finish before the stream goes.
        beast::error_code ec;
        beast::get_lowest_layer(*ws_).socket().close(ec);
        io_->restart();
        io_->run_for(std::chrono::seconds(1));
    }

    bool send_text(std::string_view text) override {
        ws_->text(true);
        return write(net::buffer(text.data(), text.size()));
    }
    bool send_binary(std::span<const std::uint8_t> bytes) override {
        ws_->binary(true);
        return write(net::buffer(bytes.data(), bytes.size()));
    }
    bool ping() override {
        if (broken_) return false;
        bool done = false;
        beast::error_code result;
        ws_->async_ping({}, [&](beast::error_code ec) {
            done = true;
            result = ec;
        });
        return finish(done, result);
    }

    LiveRead read() override {
        if (broken_) return {LiveRead::Kind::Broken, broken_why_};
        if (!reading_) {
            reading_ = true;
            read_done_ = false;
            ws_->async_read(buffer_, [this](beast::error_code ec, std::size_t) {
                read_done_ = true;
                read_ec_ = ec;
                read_text_ = ws_->got_text();
            });
        }
        run_until(*io_, read_done_, SocketClock::now() + limits_.read);
        const bool ponged = std::exchange(ponged_, false);
        if (!read_done_) return {.ponged = ponged};
        reading_ = false;
        read_done_ = false;
        if (read_ec_) {
            broken_ = true;
            broken_why_ = read_ec_ == ws::error::closed ? "the server closed the connection" : read_ec_.message();
            return {LiveRead::Kind::Broken, broken_why_};
        }
        LiveRead out{read_text_ ? LiveRead::Kind::Text : LiveRead::Kind::Binary, beast::buffers_to_string(buffer_.data()),
                     ponged};
        buffer_.consume(buffer_.size());
        return out;
    }

private:
    template <class Buffer>
    bool write(Buffer buffer) {
        if (broken_) return false;
        bool done = false;
        beast::error_code result;
        ws_->async_write(buffer, [&](beast::error_code ec, std::size_t) {
            done = true;
            result = ec;
        });
        return finish(done, result);
    }

    // Waits for a write or a ping; one not done in time breaks the socket, and its handler runs
    // (aborted) before this returns, so nothing refers to the caller's frame afterwards.
    bool finish(bool& done, beast::error_code& result) {
        run_until(*io_, done, SocketClock::now() + limits_.write);
        if (!done) {
            beast::error_code ec;
            beast::get_lowest_layer(*ws_).socket().close(ec);
            while (!done) {
                if (io_->stopped()) io_->restart();
                io_->run_one();
            }
            broken_ = true;
            broken_why_ = "the server didn't take what was sent";
            return false;
        }
        if (result) {
            broken_ = true;
            broken_why_ = result.message();
            return false;
        }
        return true;
    }

    std::unique_ptr<net::io_context> io_;
    std::unique_ptr<ws::stream<Stream>> ws_;
    LiveLimits limits_;
    beast::flat_buffer buffer_;
    bool reading_ = false;
    bool read_done_ = false;
    bool read_text_ = false;
    bool ponged_ = false;
    beast::error_code read_ec_;
    bool broken_ = false;
    std::string broken_why_;
};

// The WebSocket opening over a connected stream, bounded by the deadline together with the
// TLS handshake before it.
template <class Stream>
Result<std::unique_ptr<LiveSocket>> open_over(std::unique_ptr<net::io_context> io, std::unique_ptr<ws::stream<Stream>> wsp,
                                              const LiveAddress& at, std::string token, const LiveLimits& limits,
                                              SocketClock::time_point until, bool tls) {
    // The stream goes before the context it was made on.
    auto fail = [&](std::string why) -> Result<std::unique_ptr<LiveSocket>> {
        wsp.reset();
        io.reset();
        return make_error(std::move(why));
    };
    auto cut = [&] {
        beast::error_code ec;
        beast::get_lowest_layer(*wsp).socket().close(ec);
    };
    // Handlers refer to this frame: on a deadline the socket is closed and they run out first.
    auto wait = [&](bool& done) {
        run_until(*io, done, until);
        if (done) return true;
        cut();
        while (!done) {
            if (io->stopped()) io->restart();
            io->run_one();
        }
        return false;
    };
    if constexpr (!std::is_same_v<Stream, beast::tcp_stream>) {
        if (tls) {
            bool done = false;
            beast::error_code result;
            wsp->next_layer().async_handshake(net::ssl::stream_base::client, [&](beast::error_code ec) {
                done = true;
                result = ec;
            });
            if (!wait(done)) return fail(std::string(kOpeningTooSlow));
            if (result) return fail(result.message());
        }
    }
    wsp->set_option(ws::stream_base::timeout{ws::stream_base::none(), ws::stream_base::none(), false});
    wsp->set_option(ws::stream_base::decorator([token = std::move(token)](ws::request_type& req) {
        req.erase(http::field::user_agent);
        req.set(http::field::authorization, "Bearer " + token);
    }));
    wsp->read_message_max(limits.message_cap);
    const bool v6 = at.host.find(':') != std::string::npos;
    const std::string host_header = (v6 ? "[" + at.host + "]" : at.host) + ":" + std::to_string(at.port);
    ws::response_type upgrade;
    bool done = false;
    beast::error_code result;
    wsp->async_handshake(upgrade, host_header, at.target, [&](beast::error_code ec) {
        done = true;
        result = ec;
    });
    if (!wait(done)) return fail(std::string(kOpeningTooSlow));
    if (result == ws::error::upgrade_declined) {
        return fail(answered_text(upgrade.result_int()));
    }
    if (result) return fail(result.message());
    return std::unique_ptr<LiveSocket>(std::make_unique<Socket<Stream>>(std::move(io), std::move(wsp), limits));
}

}  // namespace

// The TLS client settings every live connection shares: TLS 1.2 or 1.3 and the library's
// default suites; the server's chain is checked against the system's store (or the CA file
// the client is given), its name against the address, and no client certificate is offered.
std::shared_ptr<net::ssl::context> live_tls_config(const std::optional<std::string>& ca_file) {
    static std::mutex lock;
    static std::map<std::string, std::shared_ptr<net::ssl::context>> made;
    // A CA file written anew at the same path is read again: the key holds its time and size.
    std::string key = ca_file.value_or("");
    if (ca_file) {
        std::error_code time_ec, size_ec;
        const auto written = std::filesystem::last_write_time(*ca_file, time_ec);
        const auto size = std::filesystem::file_size(*ca_file, size_ec);
        if (!time_ec && !size_ec)
            key += "|" + std::to_string(written.time_since_epoch().count()) + "|" + std::to_string(size);
    }
    std::lock_guard g(lock);
    auto& slot = made[key];
    if (slot) return slot;
    auto ctx = std::make_shared<net::ssl::context>(net::ssl::context::tls_client);
    SSL_CTX_set_min_proto_version(ctx->native_handle(), TLS1_2_VERSION);
    beast::error_code ec;
    if (ca_file) ctx->load_verify_file(*ca_file, ec);
    else ctx->set_default_verify_paths(ec);
    ctx->set_verify_mode(net::ssl::verify_peer);
    slot = ctx;
    return slot;
}

Result<LiveAddress> parse_live_address(std::string_view url) {
    const std::size_t sep = url.find("://");
    if (sep == std::string_view::npos) return make_error(std::string(url) + " isn't an address");
    LiveAddress out;
    out.tls = url.substr(0, sep) == "wss";
    const std::uint16_t fallback = out.tls ? 443 : 80;
    std::string_view rest = url.substr(sep + 3);
    const std::size_t slash = rest.find('/');
    const std::string_view authority = rest.substr(0, slash);
    out.target = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
    out.port = fallback;
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        out.host = std::string(authority.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
        if (close != std::string_view::npos && close + 1 < authority.size() && authority[close + 1] == ':') {
            if (auto p = port_of(authority.substr(close + 2))) out.port = *p;
        }
        return out;
    }
    const std::size_t colon = authority.find(':');
    if (colon != std::string_view::npos) {
        if (auto p = port_of(authority.substr(colon + 1))) {
            out.host = std::string(authority.substr(0, colon));
            out.port = *p;
            return out;
        }
    }
    out.host = std::string(authority);
    return out;
}

Result<std::unique_ptr<LiveSocket>> open_live_socket(std::string_view url, std::string_view token,
                                                     const std::optional<std::string>& ca_file,
                                                     const LiveLimits& limits) {
    Result<LiveAddress> at = parse_live_address(url);
    if (!at) return make_error(at.error());
    // The bearer token never travels in the clear to another computer.
    if (!at->tls && !is_loopback_host(at->host.find(':') != std::string::npos ? "[" + at->host + "]" : at->host))
        return make_error("a live connection without TLS goes only to this computer");
    if (!clean_header_value(token)) return make_error("failed to parse header value");
    if (at->tls && !is_ip(at->host) && !valid_dns_name(at->host)) return make_error("invalid dns name");
    auto io = std::make_unique<net::io_context>();
    std::unique_ptr<ws::stream<beast::tcp_stream>> plain;
    std::unique_ptr<ws::stream<beast::ssl_stream<beast::tcp_stream>>> secure;
    {
        // The resolver and the streams tried go before the context does.
        tcp::resolver resolver(*io);
        beast::error_code ec;
        const auto found = resolver.resolve(at->host, std::to_string(at->port), ec);
        if (ec) return make_error(ec.message());
        if (found.empty()) return make_error("nowhere to connect");
        std::optional<beast::tcp_stream> connected;
        std::string why = "nowhere to connect";
        for (const auto& entry : found) {
            beast::tcp_stream stream(*io);
            stream.expires_after(limits.connect);
            bool done = false;
            beast::error_code result;
            stream.async_connect(entry.endpoint(), [&](beast::error_code e) {
                done = true;
                result = e;
            });
            while (!done) {
                if (io->stopped()) io->restart();
                io->run_one();
            }
            if (!result) {
                stream.expires_never();
                connected.emplace(std::move(stream));
                break;
            }
            why = result.message();
        }
        if (!connected) return make_error(why);
        connected->socket().set_option(tcp::no_delay(true), ec);
        if (!at->tls) {
            plain = std::make_unique<ws::stream<beast::tcp_stream>>(std::move(*connected));
        } else {
            auto ctx = live_tls_config(ca_file);
            secure = std::make_unique<ws::stream<beast::ssl_stream<beast::tcp_stream>>>(std::move(*connected), *ctx);
            if (!is_ip(at->host)) SSL_set_tlsext_host_name(secure->next_layer().native_handle(), at->host.c_str());
            secure->next_layer().set_verify_callback(net::ssl::host_name_verification(at->host));
        }
    }
    const auto until = SocketClock::now() + limits.opening;
    if (plain) return open_over(std::move(io), std::move(plain), *at, std::string(token), limits, until, false);
    return open_over(std::move(io), std::move(secure), *at, std::string(token), limits, until, true);
}

Result<std::unique_ptr<LiveSocket>> connect_live(Client& client, std::string_view vault, const LiveLimits& limits) {
    const std::string url = live_url(client.server(), "/vaults/" + std::string(vault) + "/live");
    ServerResult<std::string> token = client.access_token();
    if (!token) return make_error(token.error().message);
    return open_live_socket(url, *token, client.config().ca_file, limits);
}

}  // namespace tavrik::remote
