#include "update/http_agent.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace tavrik {
namespace {

struct Body {
    const std::function<bool(std::string_view)>* sink = nullptr;
    std::uint64_t received = 0;
    std::uint64_t limit = 0;
    bool too_long = false;
    bool refused = false;
};

std::size_t on_data(char* data, std::size_t size, std::size_t count, void* user) {
    auto* body = static_cast<Body*>(user);
    const std::size_t n = size * count;
    if (body->received + n > body->limit) {
        body->too_long = true;
        return 0;  // stops the transfer
    }
    body->received += n;
    if (!(*body->sink)(std::string_view(data, n))) {
        body->refused = true;
        return 0;
    }
    return n;
}

}  // namespace

std::optional<HttpFailure> update_http_stream(const HttpAgent& agent, const std::string& address,
                                              std::uint64_t max_bytes,
                                              const std::function<bool(std::string_view)>& sink) {
    static std::once_flag init;
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return HttpFailure{false, "the request could not be made"};
    CURL* c = curl.get();
    Body body;
    body.sink = &sink;
    body.limit = max_bytes;
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_URL, address.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(agent.limits.connect.count()));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(agent.limits.total.count()));
    if (agent.limits.stall.count() > 0) {
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, agent.limits.low_speed_bytes);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(agent.limits.stall.count()));
    }
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, agent.user_agent.c_str());
    if (!agent.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, agent.ca_file.c_str());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_data);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    const CURLcode code = curl_easy_perform(c);
    const std::string reason = error[0] ? error : curl_easy_strerror(code);
    if (body.too_long) return HttpFailure{true, "the body is longer than " + std::to_string(max_bytes) + " bytes"};
    if (body.refused) return HttpFailure{true, "the body couldn't be kept"};
    if (code == CURLE_WRITE_ERROR || code == CURLE_RECV_ERROR || code == CURLE_PARTIAL_FILE)
        return HttpFailure{true, reason};
    if (code != CURLE_OK) return HttpFailure{false, reason};
    return std::nullopt;
}

Result<std::string> update_http_agent(const HttpAgent& agent, const std::string& address, std::uint64_t max_bytes) {
    std::string bytes;
    const std::function<bool(std::string_view)> keep = [&bytes](std::string_view piece) {
        bytes.append(piece);
        return true;
    };
    if (std::optional<HttpFailure> failed = update_http_stream(agent, address, max_bytes, keep))
        return make_error((failed->reached ? "couldn't read " : "couldn't reach ") + address + ": " + failed->reason);
    return bytes;
}

}  // namespace tavrik
