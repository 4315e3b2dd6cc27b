#pragma once
// The tokens of plugin accounts: the record kept as the secret "account.{id}", the
// authorization value made from it, the form POST to an account's token endpoint (JSON or form
// replies), the code exchange that finishes a sign-in, and the signed-in test.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "plugin/grants.h"
#include "plugin/manifest_reader/raw_manifest.h"
#include "plugin/plugin_secrets.h"
#include "script/runtime/script_services.h"
#include "script/services/http_request.h"
#include "shared/result.h"

namespace tavrik::script {

struct TokenRecord {
    std::string access_token;
    std::string token_type;  // empty when the service gave none
    std::string scope;
    std::optional<std::string> refresh_token;
    std::optional<std::uint64_t> expires_at;  // Unix seconds
    friend bool operator==(const TokenRecord&, const TokenRecord&) = default;
};

// None when the text isn't a JSON object with a text "access_token".
std::optional<TokenRecord> parse_token_record(std::string_view text);
// Compact JSON with the five keys in order; absent ones null.
std::string token_record_json(const TokenRecord& record);
// "Bearer {token}" for an empty or any-case Bearer type, else "{type} {token}".
std::string authorization_value(const TokenRecord& record);
// now + seconds, the most a 64-bit count holds when that would overflow.
std::uint64_t saturating_expiry(std::uint64_t now, std::uint64_t seconds);

// What an exchange with a token endpoint needs beyond the account.
struct TokenCall {
    HttpLimits limits;
    std::function<std::uint64_t()> clock = unix_now;
};

// A form POST to the account's token endpoint under the plugin's reach; the answer read as a
// JSON object, else as a form.
Result<TokenRecord> request_token(const EffectiveGrant& grant, const AccountSpec& account, const HeaderPairs& fields,
                                  const std::optional<std::string>& previous_refresh, const TokenCall& call = {});

// The secret's name of an account's record.
std::string token_secret_name(std::string_view account_id);

// True when the account's secret reads as a record; the expiry isn't looked at.
bool is_signed_in(const SecretHandle& secrets, std::string_view account_id);

// The sign-in's code exchange (`ScriptServices::oauth`) is `token_exchange()`: the code and
// the PKCE verifier go to the token endpoint, and the record is written only after it worked.

}  // namespace tavrik::script
