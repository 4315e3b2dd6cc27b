#include "script/services/script_fetch.h"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>

#include "core/markdown/unicode_text.h"
#include "script/services/data_formats.h"
#include "script/runtime/script_services.h"
#include "shared/ascii_upper.h"
#include "shared/fetch_pool.h"
#include "shared/number.h"
#include "shared/quote.h"

namespace tavrik::script {

namespace {

constexpr std::array<std::string_view, 7> kMethods = {"GET", "PUT", "HEAD", "POST", "PATCH", "DELETE", "OPTIONS"};
constexpr std::array<std::string_view, 10> kHttpLayerHeaders = {
    "host", "content-length", "transfer-encoding", "connection", "keep-alive", "proxy-connection",
    "upgrade", "te", "trailer", "proxy-authorization"};
constexpr std::array<std::string_view, 7> kRequestKeys = {"url", "method", "headers", "body", "json", "form", "account"};

template <std::size_t N>
bool one_of(const std::array<std::string_view, N>& list, std::string_view text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

// Absent, the text, or "a request's {key} is text".
Result<std::optional<std::string>> optional_text_field(const ValueMap& object, std::string_view key) {
    auto at = object.find(key);
    if (at == object.end()) return std::optional<std::string>();
    const std::string* text = at->second.as_text();
    if (!text) return make_error("a request's " + std::string(key) + " is text");
    return std::optional<std::string>(*text);
}

Result<std::string> form_value_text(const std::string& key, const PlainData& value) {
    if (const bool* b = value.as_bool()) return std::string(*b ? "true" : "false");
    if (const std::int64_t* i = value.as_integer()) return std::to_string(*i);
    if (const double* f = value.as_float()) return plain_decimal(*f);
    if (const std::string* t = value.as_text()) return *t;
    return make_error("form field " + curly_quoted(key) + " is text or a number");
}

// One lock for every refresh of every plugin's accounts.
std::mutex& refresh_lock() {
    static std::mutex* lock = new std::mutex();
    return *lock;
}

constexpr std::uint64_t kRefreshAhead = 60;

bool is_due(const TokenRecord& record, std::uint64_t now) {
    return record.expires_at && *record.expires_at <= now + kRefreshAhead;
}

Result<TokenRecord> stored_token(const FetchJob& job) {
    const AccountSpec& account = *job.account;
    Result<std::optional<std::string>> entry = read_secret(job.secrets, token_secret_name(account.id));
    std::optional<TokenRecord> record = entry && *entry ? parse_token_record(**entry) : std::nullopt;
    if (!record) return make_error("it isn't signed in to " + account.name);
    return *record;
}

}  // namespace

void add_default_content_type(HeaderPairs& headers, std::string_view value) {
    if (std::none_of(headers.begin(), headers.end(), [](const auto& h) { return h.first == "content-type"; }))
        headers.emplace_back("content-type", std::string(value));
}

Result<FetchRequest> parse_fetch_request(const PlainData& value) {
    FetchRequest request;
    if (const std::string* url = value.as_text()) {
        request.url = *url;
        return request;
    }
    const ValueMap* object = value.as_map();
    if (!object) return make_error("a request is an address, or an object with its url");
    for (const auto& [key, _] : *object) {
        if (!one_of(kRequestKeys, key)) return make_error("a request has no field " + curly_quoted(key));
    }
    if (!object->contains("url")) return make_error("a request needs its url");
    Result<std::optional<std::string>> url = optional_text_field(*object, "url");
    if (!url) return std::move(url).take_error();
    request.url = **url;

    if (auto headers = object->find("headers"); headers != object->end()) {
        const ValueMap* pairs = headers->second.as_map();
        if (!pairs) return make_error("a request's headers are an object of text");
        for (const auto& [name, header_value] : *pairs) {
            const std::string* text = header_value.as_text();
            if (!text) return make_error("header " + curly_quoted(name) + " is text");
            std::string lower = mdtext::lower_ascii(name);
            if (one_of(kHttpLayerHeaders, lower)) return make_error("header " + curly_quoted(name) + " is tavrik's to set");
            request.headers.emplace_back(std::move(lower), *text);
        }
    }

    const int bodies = static_cast<int>(object->contains("body")) + static_cast<int>(object->contains("json")) +
                       static_cast<int>(object->contains("form"));
    if (bodies > 1) return make_error("a request has one of body, json and form");
    if (Result<std::optional<std::string>> body = optional_text_field(*object, "body"); !body) {
        return std::move(body).take_error();
    } else if (*body) {
        request.body = std::move(**body);
    }
    if (auto json = object->find("json"); json != object->end()) {
        add_default_content_type(request.headers, "application/json");
        Result<std::string> text = data_json_text(json->second);
        if (!text) return std::move(text).take_error();
        request.body = std::move(*text);
    }
    if (auto form = object->find("form"); form != object->end()) {
        const ValueMap* fields = form->second.as_map();
        if (!fields) return make_error("a request's form is an object");
        add_default_content_type(request.headers, "application/x-www-form-urlencoded");
        HeaderPairs pairs;
        for (const auto& [key, field] : *fields) {
            Result<std::string> text = form_value_text(key, field);
            if (!text) return std::move(text).take_error();
            pairs.emplace_back(key, std::move(*text));
        }
        request.body = form_urlencode(pairs);
    }
    if (request.body && request.body->size() > HTTP_BODY_LIMIT) return make_error("a request's body is at most 10 MB");

    Result<std::optional<std::string>> method = optional_text_field(*object, "method");
    if (!method) return std::move(method).take_error();
    if (*method) {
        request.method = ascii_uppercase(**method);
        if (!one_of(kMethods, request.method)) return make_error("there's no method " + curly_quoted(request.method));
    } else {
        request.method = request.body ? "POST" : "GET";
    }
    Result<std::optional<std::string>> account = optional_text_field(*object, "account");
    if (!account) return std::move(account).take_error();
    request.account = std::move(*account);
    return request;
}

Result<TokenRecord> read_account_token(const FetchJob& job) {
    Result<TokenRecord> record = stored_token(job);
    if (!record || !is_due(*record, job.call.clock())) return record;
    std::lock_guard guard(refresh_lock());
    record = stored_token(job);  // another worker may have refreshed it meanwhile
    if (!record || !is_due(*record, job.call.clock())) return record;
    const AccountSpec& account = *job.account;
    if (!record->refresh_token) return make_error("its sign-in to " + account.name + " has run out: sign in again");
    const HeaderPairs fields = {{"grant_type", "refresh_token"},
                                {"refresh_token", *record->refresh_token},
                                {"client_id", account.client_id}};
    Result<TokenRecord> fresh = request_token(job.grant, account, fields, record->refresh_token, job.call);
    if (!fresh) return fresh;
    if (auto written = write_keychain_entry(job.secrets, token_secret_name(account.id), token_record_json(*fresh));
        !written)
        return std::move(written).take_error();
    log_plugin_event({PluginLogLevel::Info, job.grant.id, "Refreshed its " + account.name + " token", {}});
    return fresh;
}

PlainData reply_data(const FetchReply& reply) {
    ValueMap headers;
    for (const auto& [name, value] : reply.headers) headers.emplace(name, value);
    ValueMap object;
    object.emplace("status", std::int64_t{reply.status});
    object.emplace("ok", reply.status >= 200 && reply.status <= 299);
    object.emplace("url", reply.url);
    object.emplace("headers", std::move(headers));
    object.emplace("text", reply.text);
    return PlainData(std::move(object));
}

void run_fetch_job(FetchJob job) {
    Result<PlainData> answer = [&]() -> Result<PlainData> {
        std::optional<std::string> authorization;
        if (job.account) {
            Result<TokenRecord> token = read_account_token(job);
            if (!token) return std::move(token).take_error();
            authorization = authorization_value(*token);
        }
        Result<FetchReply> reply = http_request(job.grant, job.request, authorization, job.call.limits);
        if (!reply) return std::move(reply).take_error();
        return reply_data(*reply);
    }();
    (void)job.inbox.send(msg::Answer{std::move(answer), job.serial});
}

void submit_fetch_job(FetchJob job) {
    auto shared = std::make_shared<FetchJob>(std::move(job));
    tavrik::submit_fetch_job([shared] { run_fetch_job(std::move(*shared)); });
}

}  // namespace tavrik::script
