#include "plugin/net/sites.h"

#include <algorithm>

#include "core/markdown/unicode_text.h"
#include "plugin/manifest_reader/raw_manifest.h"
#include "plugin/text/trimmed_text.h"
#include "shared/quote.h"

namespace tavrik {

namespace {

constexpr std::string_view kPortReason = "its port isn't a number from 1 to 65535";
constexpr std::string_view kHostReason = "it isn't a plain host name, like example.com or *.example.com";
constexpr std::string_view kWildcardReason = "a * covers the subdomains of a site's own name, like *.example.com";

bool all_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One or more digits, leading zeros allowed, 1 to 65535.
std::optional<std::uint16_t> read_port(std::string_view text) {
    if (!all_digits(text)) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        if (value > 65535) return std::nullopt;
    }
    if (value == 0) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

Result<SitePattern> read_site(std::string_view entry) {
    SitePattern site;
    site.text = trimmed_lower(entry);
    std::string_view host = site.text;
    if (auto colon = host.rfind(':'); colon != std::string_view::npos) {
        site.port = read_port(host.substr(colon + 1));
        if (!site.port) return make_error(std::string(kPortReason));
        host = host.substr(0, colon);
    }
    if (host.size() >= 2 && host.starts_with("*.")) {
        std::string_view domain = host.substr(2);
        if (!is_plain_host_name(domain)) return make_error(std::string(kHostReason));
        if (parse_ipv4(domain) || domain.find('.') == std::string_view::npos)
            return make_error(std::string(kWildcardReason));
        site.host = std::string(domain);
        site.wildcard = true;
        return site;
    }
    if (!is_plain_host_name(host)) return make_error(std::string(kHostReason));
    site.host = std::string(host);
    return site;
}

bool admits(const SitePattern& site, const PluginUrl& url) {
    bool host_ok = site.wildcard ? url.host.size() >= site.host.size() + 2 && url.host.ends_with(site.host) &&
                                       url.host[url.host.size() - site.host.size() - 1] == '.'
                                 : url.host == site.host;
    std::uint16_t port = site.port ? *site.port : (url.plain_http ? 80 : 443);
    return host_ok && port == url.port;
}

}  // namespace

PatternsOrProblems<SitePattern> parse_site_pattern(const std::vector<std::string>& entries) {
    std::vector<SitePattern> sites;
    std::vector<std::string> problems;
    for (const std::string& entry : entries) {
        auto site = read_site(entry);
        if (!site) {
            problems.push_back("host " + curly_quoted(entry) + " in [net]: " + site.error());
            continue;
        }
        bool seen = std::any_of(sites.begin(), sites.end(), [&](const SitePattern& s) { return s.text == site->text; });
        if (!seen) sites.push_back(std::move(site).value());
    }
    if (!problems.empty()) return problems;
    return sites;
}

bool is_plain_host_name(std::string_view host) {
    if (host.size() > 253) return false;
    std::string_view last;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = host.find('.', start);
        std::string_view label = host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        for (char c : label)
            if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
        last = label;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (all_digits(last)) return parse_ipv4(host).has_value();
    return true;
}

std::optional<std::array<std::uint8_t, 4>> parse_ipv4(std::string_view text) {
    std::array<std::uint8_t, 4> out{};
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        std::size_t dot = text.find('.', start);
        if ((i < 3) != (dot != std::string_view::npos)) return std::nullopt;
        std::string_view part = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (part.size() < 1 || part.size() > 3 || !all_digits(part)) return std::nullopt;
        if (part.size() > 1 && part[0] == '0') return std::nullopt;
        int value = 0;
        for (char c : part) value = value * 10 + (c - '0');
        if (value > 255) return std::nullopt;
        out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value);
        start = dot + 1;
    }
    return out;
}

bool is_local_host(std::string_view host) {
    if (host == "localhost" || host.ends_with(".localhost") || host.ends_with(".local")) return true;
    auto ip = parse_ipv4(host);
    if (!ip) return false;
    auto [a, b, c, d] = *ip;
    (void)c;
    (void)d;
    return a == 10 || a == 127 || (a == 169 && b == 254) || (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168);
}

Result<PluginUrl> parse_plugin_url(std::string_view url) {
    auto fail = [&](std::string_view reason) { return make_error(curly_quoted(url) + " can't be fetched: " + std::string(reason)); };
    for (char c : url) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x21 || u > 0x7e) return fail("it has spaces or characters beyond plain ASCII (encode them)");
    }
    std::size_t sep = url.find("://");
    if (sep == std::string_view::npos) return fail("it isn't an https:// address");
    std::string scheme = trimmed_lower(url.substr(0, sep));
    if (scheme != "http" && scheme != "https") return fail("it isn't an https:// address");
    PluginUrl out;
    out.plain_http = scheme == "http";
    std::string_view rest = url.substr(sep + 3);
    std::size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    std::string_view remainder = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    if (authority.find_first_of("%@[\\]") != std::string_view::npos)
        return fail("its host is written in a way that could be read more than one way");
    std::string_view host = authority;
    if (auto colon = authority.rfind(':'); colon != std::string_view::npos) {
        auto port = read_port(authority.substr(colon + 1));
        if (!port) return fail(kPortReason);
        out.port = *port;
        host = authority.substr(0, colon);
    } else {
        out.port = out.plain_http ? 80 : 443;
    }
    out.host = trimmed_lower(host);
    if (!is_plain_host_name(out.host)) return fail("its host isn't a plain name");
    remainder = remainder.substr(0, remainder.find('#'));
    if (remainder.find('\\') != std::string_view::npos) return fail("it has a backslash");
    out.path = remainder.starts_with("/") ? std::string(remainder) : "/" + std::string(remainder);
    return out;
}

std::optional<std::string> find_site(const std::vector<SitePattern>& sites, const PluginUrl& url) {
    for (const SitePattern& site : sites)
        if (admits(site, url)) return site.text;
    return std::nullopt;
}

Result<PluginUrl> check_url_against_sites(const std::vector<SitePattern>& sites, std::string_view url) {
    auto parsed = parse_plugin_url(url);
    if (!parsed) return parsed;
    if (parsed->plain_http && !is_local_host(parsed->host))
        return make_error(curly_quoted(url) + " isn't https: plain http is only for this computer and the local network");
    if (!find_site(sites, *parsed))
        return make_error(parsed->host + ":" + std::to_string(parsed->port) + " isn't one of the sites it names");
    return parsed;
}

bool account_admits_url(const AccountSpec& account, const PluginUrl& url) {
    for (const std::string* own : {&account.authorize_url, &account.token_url}) {
        auto parsed = parse_plugin_url(*own);
        if (parsed && parsed->host == url.host && parsed->port == url.port) return true;
    }
    auto hosts = parse_site_pattern(account.hosts);
    const auto* sites = std::get_if<std::vector<SitePattern>>(&hosts);
    return sites && find_site(*sites, url).has_value();
}

std::vector<std::string> account_token_hosts(const AccountSpec& account) {
    std::vector<std::string> out;
    auto add = [&](std::string name) {
        if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(std::move(name));
    };
    for (const std::string* own : {&account.authorize_url, &account.token_url})
        if (auto parsed = parse_plugin_url(*own)) add(parsed->host);
    for (const std::string& entry : account.hosts) add(trimmed_lower(entry));
    return out;
}

}  // namespace tavrik
