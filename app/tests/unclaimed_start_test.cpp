// A start that finds the configuration home held by a process that takes no hand-over opens
// its window all the same, but keeps nothing: two writers of one home would overwrite each
// other's index and session.

#include <gtest/gtest.h>

#include "app/launch/hooks/app_window.h"
#include "app/launch/run.h"
#include "app/tests/app_test_util.h"
#include "app/process/vault/index_copy.h"
#include "app/process/vault/switch_vault.h"
#include "core/vault/state_writer.h"
#include "ui/kit/harness/harness.h"

namespace tavrik {
namespace {

TEST(UnclaimedStart, KeepsNoIndexAndSaysWhy) {
    testing_app::TempHomes homes;
    const std::filesystem::path vault = homes.root / "vault";
    testing_app::write_file(vault / "Welcome.md", "# Welcome\n");
    Harness h;
    CreationContext context{h.gui(), "test renderer"};
    RunOptions options;
    options.vault = vault;
    StartClaim claim;
    claim.held_elsewhere = true;
    std::unique_ptr<WindowApp> window = create_app(context, options, claim);
    App& app = static_cast<AppWindow&>(*window).app();
    EXPECT_FALSE(app.persists);
    EXPECT_FALSE(app.saves_settings);
    EXPECT_EQ(app.status.text, kNotPersistingNotice);
    EXPECT_FALSE(app.handover_rx);
    save_index(app);
    if (app.writers) app.writers->wait_idle();
    std::optional<std::filesystem::path> copy = index_file_path(vault);
    ASSERT_TRUE(copy);
    EXPECT_FALSE(std::filesystem::exists(*copy));
}

}  // namespace
}  // namespace tavrik
