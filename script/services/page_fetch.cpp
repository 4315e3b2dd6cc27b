#include "script/services/page_fetch.h"

#include <variant>

#include "core/link_title/page_title.h"
#include "core/link_title/title_fetch.h"
#include "plugin/net/sites.h"

namespace tavrik::script {

namespace {

bool is_success(std::uint16_t status) { return status >= 200 && status <= 299; }

// A missing or unreadable content-type counts as HTML; the test is exact, in lower case.
bool is_html_type(std::string_view content_type) {
    return !is_visible_header_text(content_type) || content_type.find("html") != std::string_view::npos;
}

}  // namespace

HttpLimits page_limits() {
    HttpLimits limits;
    limits.body = PAGE_READ_LIMIT;
    return limits;
}

HttpLimits image_limits() {
    HttpLimits limits;
    limits.body = IMAGE_READ_LIMIT;
    return limits;
}

Result<std::optional<std::string>> fetch_page(std::string_view url, const HttpLimits& limits) {
    std::string address(url);
    for (int exchange = 0; exchange <= MAX_REDIRECTS; ++exchange) {
        Result<PluginUrl> parsed = parse_plugin_url(address);
        if (!parsed) return std::move(parsed).take_error();
        if (is_local_host(parsed->host)) return make_error(parsed->host + " is this computer or the local network");
        HttpCall call;
        call.method = "GET";
        call.url = rebuilt_url(*parsed);
        call.host = parsed->host;
        call.headers = {{"accept", "text/html,application/xhtml+xml"}};
        call.cut_at_limit = true;
        call.wants_body = is_html_type;
        std::variant<HttpAnswer, HttpError> got = http_exchange(call, limits);
        if (const HttpError* error = std::get_if<HttpError>(&got))
            return make_error(parsed->host + ": " + http_error_text(*error, limits));
        HttpAnswer& answer = std::get<HttpAnswer>(got);
        if (std::optional<std::string> location = redirect_location(answer)) {
            if (exchange == MAX_REDIRECTS) break;
            address = resolve_location(*parsed, *location);
            continue;
        }
        if (!is_success(answer.status))
            return make_error(parsed->host + " answered " + std::to_string(answer.status));
        std::optional<std::string> content_type;
        for (const auto& [name, value] : answer.headers)
            if (name == "content-type") content_type = value;
        if (content_type && !is_html_type(*content_type)) return std::optional<std::string>();
        const bool readable_type = content_type && is_visible_header_text(*content_type);
        return page_title(decode_page_body(answer.body, readable_type ? *content_type : ""), parsed->host);
    }
    return make_error("it was sent somewhere else too many times");
}

Result<std::string> fetch_image(std::string_view url, const std::vector<std::string>& hosts, const HttpLimits& limits) {
    Result<PluginUrl> parsed = parse_plugin_url(url);
    if (!parsed) return std::move(parsed).take_error();
    bool listed = false;
    for (const std::string& host : hosts) listed = listed || host == parsed->host;
    if (parsed->plain_http || !listed || is_local_host(parsed->host))
        return make_error("pictures aren't fetched from " + parsed->host);
    HttpCall call;
    call.method = "GET";
    call.url = rebuilt_url(*parsed);
    call.host = parsed->host;
    call.headers = {{"accept", "image/*"}};
    call.cut_at_limit = true;
    std::variant<HttpAnswer, HttpError> got = http_exchange(call, limits);
    if (const HttpError* error = std::get_if<HttpError>(&got))
        return make_error(parsed->host + ": " + http_error_text(*error, limits));
    HttpAnswer& answer = std::get<HttpAnswer>(got);
    if (!is_success(answer.status)) return make_error(parsed->host + " answered " + std::to_string(answer.status));
    return std::move(answer.body);
}

}  // namespace tavrik::script
