#include "remote/server_address.h"

#include "core/markdown/unicode_text.h"

namespace tavrik::remote {
namespace {

std::string_view up_to_query(std::string_view text) {
    return text.substr(0, text.find_first_of("/?#"));
}

}  // namespace

std::string normalize_server(std::string_view typed) {
    std::string_view t = mdtext::trim_white(typed);
    t = t.substr(0, t.find("/invite/"));
    std::string out = t.find("://") == std::string_view::npos ? "https://" + std::string(t) : std::string(t);
    while (!out.empty() && out.back() == '/') out.pop_back();
    return out;
}

std::optional<std::string> invite_code_from_link(std::string_view typed) {
    const std::string_view t = mdtext::trim_white(typed);
    const std::size_t at = t.find("/invite/");
    if (at == std::string_view::npos) return std::nullopt;
    const std::string_view code = mdtext::trim_white(up_to_query(t.substr(at + 8)));
    if (code.empty()) return std::nullopt;
    return std::string(code);
}

std::string server_host(std::string_view address) {
    const std::size_t scheme = address.find("://");
    if (scheme != std::string_view::npos) address.remove_prefix(scheme + 3);
    return std::string(up_to_query(address));
}

std::string live_url(std::string_view server, std::string_view path) {
    const std::string url = std::string(server) + "/tavrik/v1" + std::string(path);
    const std::size_t scheme = url.find("://");
    if (scheme == std::string::npos) return url;
    return (url.compare(0, scheme, "https") == 0 ? "wss" : "ws") + url.substr(scheme);
}

bool is_loopback_host(std::string_view host) {
    // Without the port: "[::1]:8080", "127.0.0.1:80", "localhost".
    if (host.starts_with('[')) return host.substr(0, host.find(']') + 1) == "[::1]";
    host = host.substr(0, host.find(':'));
    if (host == "localhost") return true;
    if (!host.starts_with("127.")) return false;
    int parts = 2;  // "127" and the one being read
    int digits = 0;
    for (char c : host.substr(4)) {
        if (c == '.') {
            if (digits == 0) return false;
            ++parts;
            digits = 0;
        } else if (c >= '0' && c <= '9' && digits < 3) {
            ++digits;
        } else {
            return false;
        }
    }
    return parts == 4 && digits > 0;
}

}  // namespace tavrik::remote
