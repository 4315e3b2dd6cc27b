// Account token records, their stored form, and the token endpoint's answers (a Python
// server on 127.0.0.1 answers what each case asks it to).

#include <gtest/gtest.h>

#include <limits>

#include "script/services/account_tokens.h"
#include "script/services/tests/loopback_server.h"
#include "shared/percent_encode.h"
#include "shared/tests/outside_tools.h"

namespace tavrik::script {
namespace {

TEST(TokenRecord, StoredFormAndAuthorization) {
    EXPECT_EQ(token_record_json({"a", "", "", std::nullopt, std::nullopt}),
              R"({"access_token":"a","expires_at":null,"refresh_token":null,"scope":"","token_type":""})");
    const TokenRecord full{"a", "MAC", "read", "r", 1'700'000'000};
    EXPECT_EQ(parse_token_record(token_record_json(full)), full);
    for (const char* type : {"BEARER", "Bearer", ""})
        EXPECT_EQ(authorization_value({"t", type, "", std::nullopt, std::nullopt}), "Bearer t") << type;
    EXPECT_EQ(authorization_value(full), "MAC a");

    EXPECT_FALSE(parse_token_record(R"({"token_type":"bearer"})"));
    EXPECT_FALSE(parse_token_record(R"({"access_token":1})"));
    EXPECT_FALSE(parse_token_record("not json"));
    for (const char* expiry : {"1.5e9", "-5", "\"1700000000\""}) {
        std::optional<TokenRecord> r = parse_token_record(std::string(R"({"access_token":"a","expires_at":)") + expiry + "}");
        ASSERT_TRUE(r) << expiry;
        EXPECT_FALSE(r->expires_at) << expiry;
    }
    EXPECT_EQ(parse_token_record(R"({"access_token":"a","expires_at":18446744073709551615})")->expires_at,
              std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(saturating_expiry(1'700'000'000, std::numeric_limits<std::uint64_t>::max()),
              std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(saturating_expiry(1'700'000'000, 3600), 1'700'003'600u);
}

TEST(RequestToken, ReadsTheEndpointsAnswers) {
    testing::LoopbackServer server;
    if (!server.start()) TAVRIK_MISSING_TOOL("python3 couldn't start the loopback server");
    const EffectiveGrant grant = testing::web_grant({"127.0.0.1:" + std::to_string(server.port())});
    TokenCall call;
    call.clock = [] { return std::uint64_t{1'700'000'000}; };
    struct Case {
        int status;
        const char* type;
        const char* body;
        Result<TokenRecord> expected;
    };
    auto record = [](std::optional<std::string> refresh, std::optional<std::uint64_t> expiry) {
        return Result<TokenRecord>(TokenRecord{"t", "bearer", "", std::move(refresh), expiry});
    };
    const Case cases[] = {
        {200, "application/json", R"({"access_token":"t","token_type":"bearer","expires_in":3600})",
         record("old", 1'700'003'600)},
        {200, "application/json", R"({"access_token":"t","token_type":"bearer","expires_in":"3600","refresh_token":""})",
         record("", 1'700'003'600)},
        {200, "application/json", R"({"access_token":"t","token_type":"bearer","expires_in":"3600.5"})", record("old", {})},
        {200, "application/json", R"({"access_token":"t","token_type":"bearer","expires_in":-5})", record("old", {})},
        {200, "text/plain", "access_token=t&token_type=bearer&expires_in=%2B60&junk&bad=%G1", record("old", 1'700'000'060)},
        {400, "application/json", R"({"error":"invalid_grant"})", make_error("Local: the service said no: invalid_grant")},
        {400, "application/json", R"({"error":"invalid_grant","error_description":"expired"})",
         make_error("Local: the service said no: invalid_grant (expired)")},
        {200, "application/json", R"({"token_type":"bearer"})", make_error("Local: the service sent back no token")},
        {200, "text/html", "<html><body>Oops</body></html>", make_error("Local: the service sent back no token")},
        {401, "application/json", R"({"access_token":"t"})", make_error("Local said no (401)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        AccountSpec account;
        account.name = "Local";
        account.token_url = server.at() + "/reply?status=" + std::to_string(c.status) + "&type=" + c.type +
                            "&body=" + percent_encode(c.body);
        Result<TokenRecord> got = request_token(grant, account, {{"grant_type", "x y"}}, std::string("old"), call);
        if (c.expected) {
            ASSERT_TRUE(got) << got.error();
            EXPECT_EQ(*got, *c.expected);
        } else {
            ASSERT_FALSE(got);
            EXPECT_EQ(got.error(), c.expected.error());
        }
    }
    std::vector<nlohmann::json> seen = server.log();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0]["body"], "grant_type=x%20y");
    EXPECT_EQ(seen[0]["headers"]["content-type"], "application/x-www-form-urlencoded");
    EXPECT_EQ(seen[0]["headers"]["accept"], "application/json");
}

}  // namespace
}  // namespace tavrik::script
