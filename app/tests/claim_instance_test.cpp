#include "app/instance/claim_instance.h"

#include <gtest/gtest.h>

#include "app/run/run.h"
#include "app/tests/app_test_util.h"
#include "shared/config_dir.h"

namespace tavrik {
namespace {

TEST(ClaimInstance, OneHolderAtATime) {
    testing_app::TempHomes homes;
    std::filesystem::path home = homes.config_home();
    InstanceClaim first = claim_instance(home, build_instance_request());
    ASSERT_TRUE(std::holds_alternative<InstanceClaimed>(first));
    EXPECT_TRUE(std::filesystem::exists(home / "instance.lock"));
    EXPECT_TRUE(std::holds_alternative<InstanceHeldElsewhere>(claim_instance(home, build_instance_request())));
    EXPECT_FALSE(lock_instance(home, std::chrono::milliseconds(100)));
    first = InstanceClaimFailed{};
    EXPECT_TRUE(lock_instance(home, std::chrono::milliseconds(100)));
    EXPECT_TRUE(std::holds_alternative<InstanceClaimed>(claim_instance(home, build_instance_request())));
}

TEST(ClaimInstance, AHomeThatCannotHoldTheLockFails) {
    testing_app::TempHomes homes;
    testing_app::write_file(homes.root / "plain-file", "x");
    InstanceClaim claim = claim_instance(homes.root / "plain-file" / "home", build_instance_request());
    ASSERT_TRUE(std::holds_alternative<InstanceClaimFailed>(claim));
    EXPECT_FALSE(std::get<InstanceClaimFailed>(claim).error.empty());
}

TEST(ClaimInstance, ASecondStartNeverSharesTheConfigurationHome) {
    testing_app::TempHomes homes;
    forget_multi_name_for_tests();
    InstanceClaim held = claim_instance(homes.config_home(), build_instance_request());
    ASSERT_TRUE(std::holds_alternative<InstanceClaimed>(held));
    testing::internal::CaptureStderr();
    EXPECT_EQ(run(LaunchOptions{}), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "tavrik: another tavrik is using " + homes.config_home().string() +
                  "; close it or use --multi NAME\n");
}

TEST(InstanceRequest, CarriesTheArgumentsAndTheWorkingFolder) {
    InstanceRequest request = build_instance_request();
    ASSERT_FALSE(request.args.empty());
    EXPECT_NE(request.args[0].find("claim_instance_test"), std::string::npos);
    EXPECT_EQ(request.cwd, std::filesystem::current_path().string());
}

}  // namespace
}  // namespace tavrik
