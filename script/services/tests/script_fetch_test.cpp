// Reading a script's request value: the accepted forms and every refusal, by table.

#include <gtest/gtest.h>

#include <thread>

#include "script/services/script_fetch.h"
#include "script/services/tests/loopback_server.h"
#include "shared/percent_encode.h"
#include "shared/tests/outside_tools.h"

namespace tavrik::script {
namespace {

PlainData object(std::initializer_list<std::pair<const std::string, PlainData>> entries) {
    return PlainData(ValueMap(entries));
}

TEST(ParseFetchRequest, ReadsTheRequestForms) {
    struct Case {
        const char* what;
        PlainData value;
        FetchRequest expected;
    };
    const std::string url = "https://a.example/x";
    const Case cases[] = {
        {"an address alone", PlainData(url), {"GET", url, {}, std::nullopt, std::nullopt}},
        {"an object with only its url", object({{"url", url}}), {"GET", url, {}, std::nullopt, std::nullopt}},
        {"an empty body", object({{"url", url}, {"body", ""}}), {"POST", url, {}, std::string(), std::nullopt}},
        {"json of 1", object({{"url", url}, {"json", 1}}),
         {"POST", url, {{"content-type", "application/json"}}, std::string("1"), std::nullopt}},
        {"a form", object({{"url", url}, {"form", object({{"b", "x y"}, {"a", 2.0}, {"c", true}, {"d", -3}})}}),
         {"POST", url, {{"content-type", "application/x-www-form-urlencoded"}}, std::string("a=2&b=x%20y&c=true&d=-3"),
          std::nullopt}},
        {"the script's content-type wins",
         object({{"url", url}, {"json", "t"}, {"headers", object({{"Content-Type", "text/plain"}})}}),
         {"POST", url, {{"content-type", "text/plain"}}, std::string("\"t\""), std::nullopt}},
        {"a lower-case method and an account",
         object({{"url", url}, {"method", "patch"}, {"account", "gh"}, {"headers", object({{"Authorization", "x"}})}}),
         {"PATCH", url, {{"authorization", "x"}}, std::nullopt, std::string("gh")}},
        {"a body of 10 MB", object({{"url", url}, {"body", std::string(HTTP_BODY_LIMIT, 'b')}}),
         {"POST", url, {}, std::string(HTTP_BODY_LIMIT, 'b'), std::nullopt}},
    };
    for (const Case& c : cases) {
        Result<FetchRequest> got = parse_fetch_request(c.value);
        ASSERT_TRUE(got) << c.what << ": " << got.error();
        EXPECT_EQ(*got, c.expected) << c.what;
    }
}

TEST(ParseFetchRequest, RefusesWhatIsWrong) {
    const std::string url = "https://a.example/x";
    const std::pair<PlainData, const char*> cases[] = {
        {PlainData(3), "a request is an address, or an object with its url"},
        {object({{"url", url}, {"verb", "GET"}}), "a request has no field “verb”"},
        {object({{"method", "GET"}}), "a request needs its url"},
        {object({{"url", 1}}), "a request's url is text"},
        {object({{"url", url}, {"headers", "x"}}), "a request's headers are an object of text"},
        {object({{"url", url}, {"headers", object({{"X-N", 1}})}}), "header “X-N” is text"},
        {object({{"url", url}, {"headers", object({{"Content-Length", "1"}})}}), "header “Content-Length” is tavrik's to set"},
        {object({{"url", url}, {"headers", object({{"HOST", "b"}})}}), "header “HOST” is tavrik's to set"},
        {object({{"url", url}, {"headers", object({{"Keep-Alive", "1"}})}}), "header “Keep-Alive” is tavrik's to set"},
        {object({{"url", url}, {"body", ""}, {"form", object({})}}), "a request has one of body, json and form"},
        {object({{"url", url}, {"body", 1}}), "a request's body is text"},
        {object({{"url", url}, {"form", "a=1"}}), "a request's form is an object"},
        {object({{"url", url}, {"form", object({{"k", PlainData(ValueList{})}})}}), "form field “k” is text or a number"},
        {object({{"url", url}, {"body", std::string(HTTP_BODY_LIMIT + 1, 'b')}}), "a request's body is at most 10 MB"},
        {object({{"url", url}, {"method", 1}}), "a request's method is text"},
        {object({{"url", url}, {"method", "fetch"}}), "there's no method “FETCH”"},
        {object({{"url", url}, {"account", true}}), "a request's account is text"},
    };
    for (const auto& [value, expected] : cases) {
        Result<FetchRequest> got = parse_fetch_request(value);
        ASSERT_FALSE(got) << expected;
        EXPECT_EQ(got.error(), expected);
    }
}

}  // namespace
}  // namespace tavrik::script

namespace tavrik::script {
namespace {

// Two requests whose account token is due, run at once: one refresh, both sent with the new token.
TEST(RunFetchJob, TwoDueRequestsRefreshTheTokenOnce) {
    testing::LoopbackServer server;
    if (!server.start()) TAVRIK_MISSING_TOOL("python3 couldn't start the loopback server");
    FetchJob job;
    job.grant = testing::web_grant({"127.0.0.1:" + std::to_string(server.port())});
    job.request = {"GET", server.at() + "/echo", {}, std::nullopt, std::string("acc")};
    job.account = AccountSpec{};
    job.account->id = "acc";
    job.account->name = "Local";
    job.account->client_id = "tests";
    job.account->token_url = server.at() + "/reply?body=" + percent_encode(R"({"access_token":"new","expires_in":3600})");
    job.secrets = SecretHandle{"demo.web", std::make_shared<MemorySecretStore>()};
    job.call.clock = [] { return std::uint64_t{1'700'000'000}; };
    ASSERT_TRUE(write_keychain_entry(job.secrets, "account.acc",
                                     token_record_json({"old", "", "", "r", 1'700'000'060})));
    auto [tx, rx] = make_channel<ScriptMessage>();
    job.inbox = tx;
    std::vector<std::thread> workers;
    for (std::uint64_t serial : {1u, 2u}) {
        FetchJob copy = job;
        copy.serial = serial;
        workers.emplace_back([copy = std::move(copy)]() mutable { run_fetch_job(std::move(copy)); });
    }
    for (std::thread& w : workers) w.join();
    for (int i = 0; i < 2; ++i) {
        Received<ScriptMessage> m = rx.recv_for(std::chrono::seconds(5));
        ASSERT_TRUE(m.has_value());
        const auto& answer = std::get<msg::Answer>(*m.value);
        ASSERT_TRUE(answer.result) << answer.result.error();
    }
    int refreshes = 0;
    for (const nlohmann::json& seen : server.log()) {
        if (seen["method"] == "POST") ++refreshes;
        else EXPECT_EQ(seen["headers"]["authorization"], "Bearer new");
    }
    EXPECT_EQ(refreshes, 1);
    // Not due: 61 seconds left is used as it stands.
    ASSERT_TRUE(write_keychain_entry(job.secrets, "account.acc", token_record_json({"kept", "", "", "r", 1'700'000'061})));
    EXPECT_EQ(read_account_token(job)->access_token, "kept");
    // Due with no refresh token: sign in again.
    ASSERT_TRUE(write_keychain_entry(job.secrets, "account.acc",
                                     token_record_json({"gone", "", "", std::nullopt, 1'700'000'060})));
    EXPECT_EQ(read_account_token(job).error(), "its sign-in to Local has run out: sign in again");
}

}  // namespace
}  // namespace tavrik::script
