#pragma once
// The road of a script's web request below `net::fetch`: the request value read and checked,
// and the job the fetch pool runs: the account's token attached (refreshed first when it is
// due, one refresh at a time in the whole process), the exchange, and the answer sent back
// to the script's inbox.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/value/value.h"
#include "plugin/grants.h"
#include "plugin/manifest_reader/raw_manifest.h"
#include "plugin/plugin_secrets.h"
#include "script/runtime/script_message.h"
#include "script/services/account_tokens.h"
#include "script/services/http_request.h"
#include "shared/channel.h"
#include "shared/result.h"

namespace tavrik::script {

// A text is a GET of that address; an object holds url, method, headers, body, json, form
// and account.
Result<FetchRequest> parse_fetch_request(const PlainData& value);

// Appends ("content-type", value) unless the list has a content-type already.
void add_default_content_type(HeaderPairs& headers, std::string_view value);

// One queued request and everything it needs to answer.
struct FetchJob {
    EffectiveGrant grant;
    FetchRequest request;
    std::optional<AccountSpec> account;
    SecretHandle secrets;
    std::uint64_t serial = 0;
    Sender<ScriptMessage> inbox;
    TokenCall call;  // limits and the clock token expiries are judged by
};

// The record of the job's account, refreshed first when it expires within 60 seconds.
Result<TokenRecord> read_account_token(const FetchJob& job);

// The reply object: status, ok, url, headers, text.
PlainData reply_data(const FetchReply& reply);

// Runs the job on the calling thread; its only output is the answer message.
void run_fetch_job(FetchJob job);

// Queues the job on the process's fetch pool.
void submit_fetch_job(FetchJob job);

}  // namespace tavrik::script
