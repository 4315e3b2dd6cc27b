#include "script/services/http_request.h"

#include <curl/curl.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>

#include "core/dates/dates.h"
#include "core/markdown/unicode_text.h"
#include "plugin/net/session_registry.h"
#include "script/runtime/script_services.h"
#include "shared/percent_encode.h"
#include "shared/quote.h"
#include "shared/utf8.h"
#include "shared/version.h"

namespace tavrik::script {

namespace {

void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string user_agent() { return std::string("tavrik/") + kVersion; }

// What one exchange's callbacks share.
struct Exchange {
    const HttpCall* call = nullptr;
    std::size_t limit = 0;
    HttpAnswer answer;
    bool too_big = false;
    bool guarded = false;  // a public name: only public addresses are connected to
    bool refused = false;  // an address was left out by the guard
    bool unwanted = false;  // the body's content-type isn't one the call reads
    const Guarded* guard = nullptr;
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* ex = static_cast<Exchange*>(user);
    const std::size_t n = size * count;
    if (ex->call->wants_body && !ex->unwanted) {
        for (const auto& [name, value] : ex->answer.headers) {
            if (name == "content-type" && !ex->call->wants_body(value)) {
                ex->unwanted = true;
                break;
            }
        }
    }
    if (ex->unwanted) return 0;
    const std::size_t room = ex->limit - ex->answer.body.size();
    if (n > room) {
        if (ex->call->cut_at_limit) {
            ex->answer.body.append(data, room);
            ex->answer.cut = true;
        } else {
            ex->too_big = true;
        }
        return 0;  // stops the transfer
    }
    ex->answer.body.append(data, n);
    return n;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto* ex = static_cast<Exchange*>(user);
    const std::size_t n = size * count;
    std::string_view line(data, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        ex->answer.headers.clear();  // an interim answer's headers are not the final one's
        return n;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return n;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    ex->answer.headers.emplace_back(mdtext::lower_ascii(line.substr(0, colon)), std::string(value));
    return n;
}

// The guarded resolver: curl resolves, and every address it would connect to passes here.
curl_socket_t open_guarded_socket(void* user, curlsocktype, curl_sockaddr* address) {
    auto* ex = static_cast<Exchange*>(user);
    if (ex->guarded) {
        bool is_public = false;
        if (address->family == AF_INET) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(&address->addr);
            is_public = ex->guard->is_public(reinterpret_cast<const std::uint8_t*>(&in->sin_addr), 4);
        } else if (address->family == AF_INET6) {
            const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&address->addr);
            is_public = ex->guard->is_public(reinterpret_cast<const std::uint8_t*>(&in6->sin6_addr), 16);
        }
        if (!is_public) {
            ex->refused = true;
            return CURL_SOCKET_BAD;
        }
    }
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

bool is_ip_literal(std::string_view host) {
    std::array<std::uint8_t, 16> bytes{};
    std::string text(host);
    if (text.size() > 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
    return ::inet_pton(AF_INET, text.c_str(), bytes.data()) == 1 || ::inet_pton(AF_INET6, text.c_str(), bytes.data()) == 1;
}

// The port of a rebuilt address: after the host when given, else the scheme's default.
long url_port(std::string_view url) {
    const bool plain = url.starts_with("http://");
    std::string_view rest = url.substr(url.find("://") + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    const std::size_t bracket = rest.rfind(']');
    const std::size_t colon = rest.rfind(':');
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        long port = 0;
        for (char ch : rest.substr(colon + 1)) {
            if (ch < '0' || ch > '9') return plain ? 80 : 443;
            port = port * 10 + (ch - '0');
        }
        return port;
    }
    return plain ? 80 : 443;
}

bool is_token_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// Refuses what would let a header reach past its own line.
std::optional<std::string> header_fault(const std::pair<std::string, std::string>& header) {
    const auto& [name, value] = header;
    if (name.empty() || !std::all_of(name.begin(), name.end(), is_token_char))
        return "header " + curly_quoted(name) + " isn't a name HTTP allows";
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
        return "header " + curly_quoted(name) + " has a line break in its value";
    return std::nullopt;
}

bool has_header(const HeaderPairs& headers, std::string_view name) {
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return h.first == name; });
}

struct SlistFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct EasyFree {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

HttpError error_of(CURLcode code, const Exchange& ex, const char* details) {
    const std::string own = details[0] ? std::string(details) : std::string(curl_easy_strerror(code));
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return {HttpFailure::TimedOut, own};
    case CURLE_COULDNT_RESOLVE_HOST: return {HttpFailure::NoSuchHost, own};
    case CURLE_COULDNT_CONNECT:
        if (ex.refused)
            return {HttpFailure::Io, ex.call->host + " leads to this computer or the local network, and it doesn't name that"};
        return {HttpFailure::Unreachable, own};
    case CURLE_WRITE_ERROR:
        if (ex.too_big) return {HttpFailure::TooBig, own};
        return {HttpFailure::Io, own};
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_READ_ERROR: return {HttpFailure::Io, own};
    default: return {HttpFailure::Other, own};
    }
}

bool is_public_ipv4(const std::uint8_t* a) {
    struct Range {
        std::uint32_t base;
        int bits;
    };
    static constexpr Range kClosed[] = {
        {0x00000000, 8},  {0x0A000000, 8},  {0x64400000, 10}, {0x7F000000, 8},  {0xA9FE0000, 16},
        {0xAC100000, 12}, {0xC0000200, 24}, {0xC0A80000, 16}, {0xC6120000, 15}, {0xC6336400, 24},
        {0xCB007100, 24}, {0xE0000000, 4},  {0xF0000000, 4},
    };
    const std::uint32_t v = (std::uint32_t{a[0]} << 24) | (std::uint32_t{a[1]} << 16) | (std::uint32_t{a[2]} << 8) | a[3];
    for (const Range& r : kClosed) {
        const std::uint32_t mask = r.bits == 0 ? 0 : ~std::uint32_t{0} << (32 - r.bits);
        if ((v & mask) == r.base) return false;
    }
    return true;
}

// Whether the first `bits` bits of the address equal those of `prefix`.
bool has_prefix(const std::uint8_t* a, std::initializer_list<std::uint8_t> prefix, int bits) {
    const std::uint8_t* p = prefix.begin();
    for (int i = 0; i < bits; i += 8) {
        const int take = std::min(8, bits - i);
        const std::uint8_t mask = static_cast<std::uint8_t>(0xFF << (8 - take));
        const std::uint8_t want = static_cast<std::size_t>(i / 8) < prefix.size() ? p[i / 8] : 0;
        if ((a[i / 8] & mask) != (want & mask)) return false;
    }
    return true;
}

bool is_public_ipv6(const std::uint8_t* a) {
    // Carrying an IPv4 address: ::ffff:a.b.c.d and ::a.b.c.d, 2002::/16, 64:ff9b::/96.
    const bool first80_zero = std::all_of(a, a + 10, [](std::uint8_t b) { return b == 0; });
    if (first80_zero && ((a[10] == 0xFF && a[11] == 0xFF) || (a[10] == 0 && a[11] == 0))) {
        const bool all_zero = std::all_of(a, a + 16, [](std::uint8_t b) { return b == 0; });
        const bool loopback = std::all_of(a, a + 15, [](std::uint8_t b) { return b == 0; }) && a[15] == 1;
        if (all_zero || loopback) return false;
        return is_public_ipv4(a + 12);
    }
    if (a[0] == 0x20 && a[1] == 0x02) return is_public_ipv4(a + 2);
    if (has_prefix(a, {0x00, 0x64, 0xFF, 0x9B}, 32)) {
        if (std::all_of(a + 4, a + 12, [](std::uint8_t b) { return b == 0; })) return is_public_ipv4(a + 12);
        return false;
    }
    if (has_prefix(a, {0xFC}, 7) || has_prefix(a, {0xFF}, 8) || has_prefix(a, {0xFE, 0x80}, 9)) return false;
    if (has_prefix(a, {0x20, 0x01, 0x00, 0x00}, 32) || has_prefix(a, {0x20, 0x01, 0x0D, 0xB8}, 32)) return false;
    return true;
}

}  // namespace

bool is_public_address(const std::uint8_t* bytes, std::size_t size) {
    if (size == 4) return is_public_ipv4(bytes);
    if (size == 16) return is_public_ipv6(bytes);
    return false;
}

Result<std::vector<std::string>> system_resolve(std::string_view host) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string name(host);
    const int code = ::getaddrinfo(name.c_str(), nullptr, &hints, &found);
    if (code != 0) return make_error(::gai_strerror(code));
    std::vector<std::string> out;
    for (const addrinfo* at = found; at; at = at->ai_next) {
        char text[INET6_ADDRSTRLEN] = {0};
        const void* bytes = nullptr;
        if (at->ai_family == AF_INET) bytes = &reinterpret_cast<const sockaddr_in*>(at->ai_addr)->sin_addr;
        else if (at->ai_family == AF_INET6) bytes = &reinterpret_cast<const sockaddr_in6*>(at->ai_addr)->sin6_addr;
        if (!bytes || !::inet_ntop(at->ai_family, bytes, text, sizeof text)) continue;
        if (std::find(out.begin(), out.end(), text) == out.end()) out.emplace_back(text);
    }
    ::freeaddrinfo(found);
    if (out.empty()) return make_error("it has no address");
    return out;
}

std::variant<std::vector<std::string>, ResolveError> guarded_resolve(const Guarded& guard, std::string_view host) {
    Result<std::vector<std::string>> found = guard.resolve(host);
    if (!found) return ResolveError{ResolveFailure::NoSuchHost, found.error()};
    std::vector<std::string>& all = *found;
    if (all.size() > kMaxResolvedAddresses) all.resize(kMaxResolvedAddresses);
    if (is_local_host(host)) return std::move(all);
    std::vector<std::string> kept;
    for (const std::string& address : all) {
        std::array<std::uint8_t, 16> bytes{};
        if (::inet_pton(AF_INET, address.c_str(), bytes.data()) == 1) {
            if (guard.is_public(bytes.data(), 4)) kept.push_back(address);
        } else if (::inet_pton(AF_INET6, address.c_str(), bytes.data()) == 1) {
            if (guard.is_public(bytes.data(), 16)) kept.push_back(address);
        }
    }
    if (kept.empty())
        return ResolveError{ResolveFailure::LeadsHere,
                            std::string(host) + " leads to this computer or the local network, and it doesn't name that"};
    return kept;
}

std::string http_error_text(const HttpError& error, const HttpLimits& limits) {
    switch (error.kind) {
    case HttpFailure::TimedOut: {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limits.time).count();
        return "it took longer than " + std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
    }
    case HttpFailure::NoSuchHost: return "there's no such site";
    case HttpFailure::Unreachable: return "it couldn't be reached";
    case HttpFailure::TooBig: return "its answer is more than " + std::to_string(limits.body / 1'048'576) + " MB";
    case HttpFailure::Io:
    case HttpFailure::Other: break;
    }
    return error.text;
}

std::variant<HttpAnswer, HttpError> http_exchange(const HttpCall& call, const HttpLimits& limits) {
    for (const auto& header : call.headers) {
        if (std::optional<std::string> fault = header_fault(header)) return HttpError{HttpFailure::Other, *fault};
    }
    init_curl_once();
    std::unique_ptr<CURL, EasyFree> easy(curl_easy_init());
    if (!easy) return HttpError{HttpFailure::Other, "the HTTP client couldn't start"};
    CURL* c = easy.get();
    Exchange ex;
    ex.call = &call;
    ex.limit = limits.body;
    ex.guarded = !is_local_host(call.host);
    ex.guard = &limits.guard;
    char details[CURL_ERROR_SIZE] = {0};

    curl_slist* raw = nullptr;
    for (const auto& [name, value] : call.headers)
        raw = curl_slist_append(raw, (value.empty() ? name + ";" : name + ": " + value).c_str());
    if (!has_header(call.headers, "content-type")) raw = curl_slist_append(raw, "Content-Type:");
    raw = curl_slist_append(raw, "Expect:");
    std::unique_ptr<curl_slist, SlistFree> headers(raw);
    // The guard resolves a name once and the exchange connects only to what it kept, so a
    // name can't change its answer between the check and the connection.
    std::unique_ptr<curl_slist, SlistFree> names;
    if (!is_ip_literal(call.host)) {
        std::variant<std::vector<std::string>, ResolveError> resolved = guarded_resolve(limits.guard, call.host);
        if (const ResolveError* refused = std::get_if<ResolveError>(&resolved)) {
            if (refused->kind == ResolveFailure::LeadsHere) return HttpError{HttpFailure::Io, refused->text};
            return HttpError{HttpFailure::NoSuchHost, refused->text};
        }
        std::string entry = call.host + ":" + std::to_string(url_port(call.url)) + ":";
        const auto& addresses = std::get<std::vector<std::string>>(resolved);
        for (std::size_t i = 0; i < addresses.size(); ++i) {
            if (i) entry += ",";
            entry += addresses[i].find(':') == std::string::npos ? addresses[i] : "[" + addresses[i] + "]";
        }
        names.reset(curl_slist_append(nullptr, entry.c_str()));
        curl_easy_setopt(c, CURLOPT_RESOLVE, names.get());
    }
    if (!limits.ca_file.empty()) {
        curl_easy_setopt(c, CURLOPT_CAINFO, limits.ca_file.c_str());
        curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
    }

    curl_easy_setopt(c, CURLOPT_URL, call.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.time.count()));
    curl_easy_setopt(c, CURLOPT_USERAGENT, user_agent().c_str());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, details);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &ex);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &ex);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, open_guarded_socket);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, &ex);
    if (call.method == "HEAD") {
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, call.method.c_str());
        if (call.body) {
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(call.body->size()));
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, call.body->data());
        }
    }

    const CURLcode code = curl_easy_perform(c);
    if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && (ex.answer.cut || ex.unwanted))) return error_of(code, ex, details);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    ex.answer.status = static_cast<std::uint16_t>(std::clamp(status, 0L, 65535L));
    return std::move(ex.answer);
}

std::string rebuilt_url(const PluginUrl& url) {
    const std::uint16_t default_port = url.plain_http ? 80 : 443;
    std::string out = url.plain_http ? "http://" : "https://";
    out += url.host;
    if (url.port != default_port) out += ":" + std::to_string(url.port);
    return out + url.path;
}

std::string request_description(std::string_view method, const PluginUrl& url) {
    return std::string(method) + " " + url.host + url.path.substr(0, url.path.find('?'));
}

std::string resolve_location(const PluginUrl& current, std::string_view location) {
    if (location.find("://") != std::string_view::npos) return std::string(location);
    const std::string scheme = current.plain_http ? "http" : "https";
    if (location.starts_with("//")) return scheme + "://" + std::string(location.substr(2));
    PluginUrl origin = current;
    origin.path.clear();
    const std::string base = rebuilt_url(origin);
    if (location.starts_with("/")) return base + std::string(location);
    const std::string_view path = std::string_view(current.path).substr(0, current.path.find('?'));
    const std::size_t slash = path.rfind('/');
    const std::string directory = slash == std::string_view::npos ? "/" : std::string(path.substr(0, slash + 1));
    return base + directory + std::string(location);
}

bool is_visible_header_text(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == '\t' || (c >= 32 && c <= 126); });
}

void drop_content_type(HeaderPairs& headers) {
    std::erase_if(headers, [](const auto& h) { return h.first == "content-type"; });
}

std::string form_urlencode(const HeaderPairs& pairs) {
    std::string body;
    for (const auto& [key, value] : pairs) {
        if (!body.empty()) body += '&';
        body += percent_encode(key) + "=" + percent_encode(value);
    }
    return body;
}

std::optional<std::string> redirect_location(const HttpAnswer& answer) {
    static constexpr std::uint16_t kRedirects[] = {301, 302, 303, 307, 308};
    if (std::find(std::begin(kRedirects), std::end(kRedirects), answer.status) == std::end(kRedirects))
        return std::nullopt;
    for (const auto& [name, value] : answer.headers) {
        if (name == "location") {
            if (!is_visible_header_text(value)) return std::nullopt;
            return value;
        }
    }
    return std::nullopt;
}

namespace {

void log_exchange(const EffectiveGrant& grant, PluginLogLevel level, std::string message) {
    log_plugin_event({level, grant.id, std::move(message), {}});
}

void record_site(const EffectiveGrant& grant, const PluginUrl& url, bool failed) {
    if (std::optional<std::string> site = find_site(grant.sites, url))
        site_registry().record_site_use(grant.id, *site, unix_now(), failed);
}

// Sent only while the exchange is on the first host and port.
bool is_credential(std::string_view name) { return name == "authorization" || name == "cookie"; }

FetchReply reply_of(const PluginUrl& url, HttpAnswer answer) {
    FetchReply reply;
    reply.url = rebuilt_url(url);
    reply.status = answer.status;
    for (auto& [name, value] : answer.headers) {
        if (!is_visible_header_text(value)) continue;
        auto [at, fresh] = reply.headers.try_emplace(name, value);
        if (!fresh) at->second += ", " + value;
    }
    reply.text = lossy_utf8(answer.body);
    return reply;
}

}  // namespace

Result<FetchReply> http_request(const EffectiveGrant& grant, const FetchRequest& request,
                                const std::optional<std::string>& authorization, const HttpLimits& limits) {
    Result<PluginUrl> first = check_site_access(grant, request.url);
    if (!first) return std::move(first).take_error();
    std::string method = request.method;
    HeaderPairs headers = request.headers;
    std::optional<std::string> body = request.body;
    std::string address = request.url;
    const std::string first_host = first->host;
    const std::uint16_t first_port = first->port;

    for (int exchange = 0; exchange <= MAX_REDIRECTS; ++exchange) {
        Result<PluginUrl> url = check_site_access(grant, address);
        if (!url) {
            log_exchange(grant, PluginLogLevel::Warn, method + " refused: " + url.error());
            return std::move(url).take_error();
        }
        const bool first_place = url->host == first_host && url->port == first_port;
        HttpCall call;
        call.method = method;
        call.url = rebuilt_url(*url);
        call.host = url->host;
        call.body = body;
        for (const auto& header : headers) {
            if (is_credential(header.first) && (!first_place || (authorization && header.first == "authorization")))
                continue;
            call.headers.push_back(header);
        }
        if (authorization && first_place) call.headers.emplace_back("authorization", *authorization);

        const std::string description = request_description(method, *url);
        const auto started = std::chrono::steady_clock::now();
        std::variant<HttpAnswer, HttpError> got = http_exchange(call, limits);
        if (const HttpError* error = std::get_if<HttpError>(&got)) {
            const std::string reason = http_error_text(*error, limits);
            log_exchange(grant, PluginLogLevel::Warn, description + " failed: " + reason);
            record_site(grant, *url, true);
            return make_error(url->host + ": " + reason);
        }
        HttpAnswer& answer = std::get<HttpAnswer>(got);
        record_site(grant, *url, false);
        if (std::optional<std::string> location = redirect_location(answer)) {
            if (exchange == MAX_REDIRECTS) break;
            log_exchange(grant, PluginLogLevel::Debug, description + ": " + std::to_string(answer.status) + ", redirected");
            address = resolve_location(*url, *location);
            if (answer.status == 303 || ((answer.status == 301 || answer.status == 302) && method == "POST")) {
                method = "GET";
                body.reset();
                drop_content_type(headers);
            }
            continue;
        }
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        log_exchange(grant, PluginLogLevel::Info,
                     description + ": " + std::to_string(answer.status) + " in " + std::to_string(ms.count()) + " ms");
        return reply_of(*url, std::move(answer));
    }
    return make_error(first_host + ": it was sent somewhere else more than " + std::to_string(MAX_REDIRECTS) + " times");
}

}  // namespace tavrik::script
