// net::fetch from a plugin's script against a Python server on 127.0.0.1: the handler hears
// the reply object, and a request with an account whose token is due refreshes it first.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "core/dates/dates.h"
#include "plugin/plugin_secrets.h"
#include "script/api/tests/fixture_plugin.h"
#include "script/runtime/host_loop.h"
#include "script/services/account_tokens.h"
#include "shared/percent_encode.h"
#include "shared/private_temp_dir.h"
#include "shared/tests/outside_tools.h"

namespace tavrik::script::api {
namespace {

using namespace std::chrono_literals;

TEST(NetFetch, TheHandlerHearsTheReplyAndADueTokenIsRefreshedFirst) {
    script::testing::LoopbackServer server;
    if (!server.start()) TAVRIK_MISSING_TOOL("python3 couldn't start the loopback server");
    auto home = private_temp_dir("net-fetch");
    ASSERT_TRUE(home);
    ScriptStart start = testing::fixture_plugin_start("fetcher", *home);
    std::filesystem::create_directories(start.data_folder / "files");
    std::ofstream(start.data_folder / "files" / "base") << server.at();
    testing::reach_loopback(start, server);
    start.manifest.accounts.at(0).token_url =
        server.at() + "/reply?body=" + percent_encode(R"({"access_token":"fresh","expires_in":3600})");
    const SecretHandle secrets{start.manifest.id, start.secrets};
    ASSERT_TRUE(write_keychain_entry(secrets, "account.acc",
                                     token_record_json({"stale", "bearer", "", "r1", unix_now() + 60})));

    ScriptHandle h = spawn_script_host(std::move(start), [] {});
    ScriptEvent ready;
    ready.kind = kLifecycleEventKind;
    ready.step = LifecycleStep::Ready;
    h.inbox.send(msg::Event{ready});

    std::optional<nlohmann::json> plain, with_account;
    while (!plain || !with_account) {
        Received<HostRequest> got = h.requests.recv_for(10s);
        ASSERT_TRUE(got.has_value()) << "the handlers heard nothing";
        if (auto* error = std::get_if<req::ErrorLine>(&*got.value)) FAIL() << error->text;
        auto* log = std::get_if<req::LogLine>(&*got.value);
        if (!log) continue;
        if (log->text.starts_with("plain ")) plain = nlohmann::json::parse(log->text.substr(6));
        if (log->text.starts_with("account ")) with_account = nlohmann::json::parse(log->text.substr(8));
    }
    ASSERT_TRUE(plain->is_object()) << *plain;
    EXPECT_EQ((*plain)["status"], 200);
    EXPECT_EQ((*plain)["ok"], true);
    EXPECT_EQ((*plain)["url"], server.at() + "/cookies");
    EXPECT_EQ((*plain)["headers"]["set-cookie"], "a=1, b=2");
    ASSERT_TRUE(with_account->is_object()) << *with_account;
    EXPECT_EQ((*with_account)["text"], "ok");

    std::optional<nlohmann::json> refresh, echo;
    for (const nlohmann::json& seen : server.log()) {
        if (seen["path"].get<std::string>().starts_with("/reply")) refresh = seen;
        if (seen["path"] == "/echo") echo = seen;
    }
    ASSERT_TRUE(refresh && echo);
    EXPECT_EQ((*refresh)["method"], "POST");
    EXPECT_EQ((*refresh)["body"], "grant_type=refresh_token&refresh_token=r1&client_id=tests");
    EXPECT_EQ((*echo)["headers"]["authorization"], "Bearer fresh");
    // The refreshed record is kept, with the old refresh token since the answer had none.
    std::optional<TokenRecord> kept = parse_token_record(read_secret(secrets, "account.acc")->value());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->access_token, "fresh");
    EXPECT_EQ(kept->refresh_token, "r1");
    std::filesystem::remove_all(*home);
}

}  // namespace
}  // namespace tavrik::script::api
