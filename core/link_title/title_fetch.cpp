#include "core/link_title/title_fetch.h"

#include <curl/curl.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <memory>
#include <mutex>

#include "core/link_title/page_title.h"
#include "core/markdown/unicode_text.h"
#include "core/vault/note_path.h"

namespace tavrik {

namespace {

struct Body {
    std::string bytes;
    std::size_t limit = 0;
    bool cut = false;
};

std::size_t on_data(char* data, std::size_t size, std::size_t count, void* user) {
    auto* body = static_cast<Body*>(user);
    const std::size_t n = size * count;
    const std::size_t room = body->limit - body->bytes.size();
    if (n > room) {
        body->bytes.append(data, room);
        body->cut = true;
        return 0;  // stops the transfer
    }
    body->bytes.append(data, n);
    return n;
}

// The value after "charset=" in the text, quotes removed.
std::string charset_in(std::string_view lower) {
    const std::size_t at = lower.find("charset=");
    if (at == std::string_view::npos) return {};
    std::size_t i = at + 8;
    while (i < lower.size() && (lower[i] == '"' || lower[i] == '\'' || lower[i] == ' ')) ++i;
    const std::size_t start = i;
    while (i < lower.size() &&
           (std::isalnum(static_cast<unsigned char>(lower[i])) || lower[i] == '-' ||
            lower[i] == '_' || lower[i] == ':' || lower[i] == '.')) {
        ++i;
    }
    return std::string(lower.substr(start, i - start));
}

std::string scheme_of(std::string_view url) {
    const std::size_t colon = url.find(':');
    return colon == std::string_view::npos ? std::string() : mdtext::lower_ascii(url.substr(0, colon));
}

std::string host_of(const char* url) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url, 0) != CURLUE_OK) return {};
    char* host = nullptr;
    if (curl_url_get(handle.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK || !host) return {};
    std::string out(host);
    curl_free(host);
    return out;
}

}  // namespace

std::string decode_page_body(std::string_view body, std::string_view content_type) {
    std::string charset = charset_in(mdtext::lower_ascii(content_type));
    if (charset.empty()) {
        const std::string head = mdtext::lower_ascii(body.substr(0, 4096));
        for (std::size_t meta = head.find("<meta"); meta != std::string::npos;
             meta = head.find("<meta", meta + 5)) {
            const std::size_t end = head.find('>', meta);
            charset = charset_in(std::string_view(head).substr(
                meta, end == std::string::npos ? std::string::npos : end - meta));
            if (!charset.empty()) break;
        }
    }
    if (charset.empty() || charset == "utf-8" || charset == "utf8") return vault::lossy_utf8(body);
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(charset.c_str(), &status);
    if (U_FAILURE(status) || !converter) return vault::lossy_utf8(body);
    ucnv_close(converter);
    const icu::UnicodeString text(body.data(), static_cast<int32_t>(body.size()), charset.c_str());
    std::string out;
    text.toUTF8String(out);
    return out;
}

Result<FetchedPage> fetch_page(std::string_view url, const TitleFetchLimits& limits) {
    const std::string scheme = scheme_of(url);
    if (scheme != "http" && scheme != "https")
        return make_error("only http and https addresses are fetched");
    static std::once_flag init;
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return make_error("the web request could not be made");

    const std::string address(url);
    Body body;
    body.limit = limits.max_bytes;
    char error[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, address.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, limits.max_redirects);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.timeout.count()));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.timeout.count()));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(c, CURLOPT_USERAGENT, "tavrik");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_data);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    const CURLcode code = curl_easy_perform(c);
    if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && body.cut)) {
        if (code == CURLE_TOO_MANY_REDIRECTS) return make_error("the address redirects too often");
        if (code == CURLE_OPERATION_TIMEDOUT) return make_error("the page took too long to answer");
        if (code == CURLE_UNSUPPORTED_PROTOCOL)
            return make_error("only http and https addresses are fetched");
        return make_error(std::string("the page could not be fetched: ") +
                          (error[0] ? error : curl_easy_strerror(code)));
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status >= 300)
        return make_error("the page answered with status " + std::to_string(status));
    const char* content_type = nullptr;
    curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &content_type);
    const char* final_url = nullptr;
    curl_easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &final_url);
    FetchedPage page;
    page.html = decode_page_body(body.bytes, content_type ? content_type : "");
    page.host = final_url ? host_of(final_url) : std::string();
    return page;
}

Result<std::optional<std::string>> fetch_link_title(std::string_view url,
                                                    const TitleFetchLimits& limits) {
    auto page = fetch_page(url, limits);
    if (!page) return std::move(page).take_error();
    return page_title(page->html, page->host);
}

}  // namespace tavrik
