#include "script/services/account_tokens.h"

#include <limits>
#include <map>

#include <nlohmann/json.hpp>

#include "core/json/json_text.h"
#include "shared/utf8.h"

namespace tavrik::script {

namespace {

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

int form_hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "+" a blank and %XX its byte; none for a broken escape or text that isn't UTF-8.
std::optional<std::string> form_decode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%') {
            if (i + 2 >= text.size()) return std::nullopt;
            const int hi = form_hex_digit(text[i + 1]), lo = form_hex_digit(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += text[i];
        }
    }
    if (!is_utf8(out)) return std::nullopt;
    return out;
}

using AnswerFields = std::map<std::string, std::string>;

// A JSON object's entries as texts, else the body read as a form.
AnswerFields answer_fields(std::string_view body) {
    AnswerFields fields;
    nlohmann::json tree = nlohmann::json::parse(body, nullptr, false);
    if (tree.is_object()) {
        for (const auto& [key, value] : tree.items()) {
            if (value.is_string()) {
                fields.emplace(key, value.get<std::string>());
            } else {
                std::string text;
                append_json_compact(text, value);
                fields.emplace(key, std::move(text));
            }
        }
        return fields;
    }
    std::size_t start = 0;
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string_view::npos) end = body.size();
        const std::string_view piece = body.substr(start, end - start);
        if (const std::size_t eq = piece.find('='); eq != std::string_view::npos) {
            std::optional<std::string> name = form_decode(piece.substr(0, eq));
            std::optional<std::string> value = form_decode(piece.substr(eq + 1));
            if (name && value) fields.emplace(std::move(*name), std::move(*value));
        }
        start = end + 1;
    }
    return fields;
}

// An optional "+" and digits only, within 64 bits.
std::optional<std::uint64_t> unsigned_decimal(std::string_view text) {
    if (text.starts_with("+")) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace

std::optional<TokenRecord> parse_token_record(std::string_view text) {
    nlohmann::json tree = nlohmann::json::parse(text, nullptr, false);
    if (!tree.is_object()) return std::nullopt;
    auto access = tree.find("access_token");
    if (access == tree.end() || !access->is_string()) return std::nullopt;
    TokenRecord record;
    record.access_token = access->get<std::string>();
    auto text_of = [&](const char* key) -> std::optional<std::string> {
        auto at = tree.find(key);
        if (at == tree.end() || !at->is_string()) return std::nullopt;
        return at->get<std::string>();
    };
    record.token_type = text_of("token_type").value_or("");
    record.scope = text_of("scope").value_or("");
    record.refresh_token = text_of("refresh_token");
    if (auto at = tree.find("expires_at"); at != tree.end()) {
        if (at->is_number_unsigned()) record.expires_at = at->get<std::uint64_t>();
        else if (at->is_number_integer() && at->get<std::int64_t>() >= 0)
            record.expires_at = static_cast<std::uint64_t>(at->get<std::int64_t>());
    }
    return record;
}

std::string token_record_json(const TokenRecord& record) {
    nlohmann::ordered_json tree;
    tree["access_token"] = record.access_token;
    tree["expires_at"] = record.expires_at ? nlohmann::ordered_json(*record.expires_at) : nlohmann::ordered_json(nullptr);
    tree["refresh_token"] =
        record.refresh_token ? nlohmann::ordered_json(*record.refresh_token) : nlohmann::ordered_json(nullptr);
    tree["scope"] = record.scope;
    tree["token_type"] = record.token_type;
    return tree.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string authorization_value(const TokenRecord& record) {
    const std::string type =
        record.token_type.empty() || equals_ignoring_ascii_case(record.token_type, "Bearer") ? "Bearer" : record.token_type;
    return type + " " + record.access_token;
}

std::uint64_t saturating_expiry(std::uint64_t now, std::uint64_t seconds) {
    const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    return seconds > most - now ? most : now + seconds;
}

Result<TokenRecord> request_token(const EffectiveGrant& grant, const AccountSpec& account, const HeaderPairs& fields,
                                  const std::optional<std::string>& previous_refresh, const TokenCall& call) {
    FetchRequest request;
    request.method = "POST";
    request.url = account.token_url;
    request.headers = {{"content-type", "application/x-www-form-urlencoded"}, {"accept", "application/json"}};
    request.body = form_urlencode(fields);
    Result<FetchReply> reply = http_request(grant, request, std::nullopt, call.limits);
    if (!reply) return std::move(reply).take_error();
    const AnswerFields answer = answer_fields(reply->text);
    if (auto error = answer.find("error"); error != answer.end()) {
        auto description = answer.find("error_description");
        const std::string detail = description == answer.end() ? "" : " (" + description->second + ")";
        return make_error(account.name + ": the service said no: " + error->second + detail);
    }
    auto access = answer.find("access_token");
    if (access == answer.end()) return make_error(account.name + ": the service sent back no token");
    TokenRecord record;
    record.access_token = access->second;
    if (auto at = answer.find("token_type"); at != answer.end()) record.token_type = at->second;
    if (auto at = answer.find("scope"); at != answer.end()) record.scope = at->second;
    if (auto at = answer.find("refresh_token"); at != answer.end()) record.refresh_token = at->second;
    else record.refresh_token = previous_refresh;
    if (auto at = answer.find("expires_in"); at != answer.end()) {
        if (std::optional<std::uint64_t> seconds = unsigned_decimal(at->second))
            record.expires_at = saturating_expiry(call.clock(), *seconds);
    }
    if (reply->status < 200 || reply->status > 299)
        return make_error(account.name + " said no (" + std::to_string(reply->status) + ")");
    return record;
}

std::string token_secret_name(std::string_view account_id) { return "account." + std::string(account_id); }

bool is_signed_in(const SecretHandle& secrets, std::string_view account_id) {
    Result<std::optional<std::string>> entry = read_secret(secrets, token_secret_name(account_id));
    return entry && *entry && parse_token_record(**entry).has_value();
}

namespace {

class TokenExchange final : public OAuthExchange {
public:
    Result<PlainData> exchange_code(const EffectiveGrant& grant, const AccountSpec& account, const SignInWait& state,
                                    const std::shared_ptr<SecretStore>& secrets, std::string_view plugin_id) override {
        const HeaderPairs fields = {{"grant_type", "authorization_code"},
                                    {"code", state.code},
                                    {"redirect_uri", state.redirect},
                                    {"client_id", account.client_id},
                                    {"code_verifier", state.verifier}};
        Result<TokenRecord> record = request_token(grant, account, fields, std::nullopt);
        if (!record) return std::move(record).take_error();
        const SecretHandle handle{std::string(plugin_id), secrets};
        if (auto written = write_keychain_entry(handle, token_secret_name(account.id), token_record_json(*record)); !written)
            return std::move(written).take_error();
        ValueMap result;
        result.emplace("account", account.id);
        result.emplace("scope", record->scope);
        if (record->expires_at) {
            const std::uint64_t most = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
            result.emplace("expires_at", static_cast<std::int64_t>(std::min(*record->expires_at, most)));
        }
        return PlainData(std::move(result));
    }
};

}  // namespace

std::shared_ptr<OAuthExchange> token_exchange() { return std::make_shared<TokenExchange>(); }

}  // namespace tavrik::script
