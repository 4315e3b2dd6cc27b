#include <gtest/gtest.h>

#include <algorithm>

#include "core/vault/vault_tree.h"
#include "ui/kit/fonts/font_face.h"
#include "ui/kit/harness/harness.h"
#include "ui/shell/sidebar/vault_switcher.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {
namespace {

class VaultSwitcherTest : public ::testing::Test {
protected:
    VaultSwitcherTest() : kit{theme, face} { h.gui().log_painted_text = true; }

    void frame() {
        h.frame([&] {
            ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
            ImGui::SetCursorScreenPos({0, 0});
            ImGui::BeginChild("switcher", ImVec2(280, 560));
            vault_switcher(kit, input, actions, close);
            ImGui::EndChild();
            ImGui::PopStyleVar();
        });
    }
    void click(std::string_view text) {
        frame();
        const auto r = h.painted_rect(text);
        ASSERT_TRUE(r) << text;
        h.pointer_move(r->GetCenter());
        frame();
        h.pointer_press(r->GetCenter());
        frame();
        h.pointer_release(r->GetCenter());
        frame();
    }

    Harness h{{.screen_size = {400, 600}}};
    Theme theme = Theme::base_dark();
    FontFace face = default_ui_face();
    KitContext kit;
    VaultSwitcherInput input;
    std::vector<SidebarAction> actions;
    bool close = false;
};

TEST_F(VaultSwitcherTest, NoVaultOpen) {
    frame();
    EXPECT_TRUE(h.painted_rect("OPEN"));
    EXPECT_FALSE(h.painted_rect("RECENT"));
    EXPECT_FALSE(h.painted_rect("Show in folder"));
    click("New vault\u2026");
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<sidebar_action::NewVault>(actions[0]));
    EXPECT_TRUE(close);
}

TEST_F(VaultSwitcherTest, OpenVaultSummaryAndRows) {
    std::vector<VaultTreeNode> tree;
    tree.push_back({"one", "one.md", std::nullopt});
    OpenVaultView open{"/tmp/Notes", true, &tree, std::nullopt};
    EXPECT_TRUE(open_vault_summary(open).ends_with("  \u00b7  1 note"));
    tree.clear();
    EXPECT_TRUE(open_vault_summary(open).ends_with("  \u00b7  0 notes"));
    open.remote = RemoteVaultStatus{{RemoteSyncState::UpToDate}, 0, "example.org"};
    EXPECT_TRUE(open_vault_summary(open).ends_with("  \u00b7  Up to date"));

    const std::vector<std::filesystem::path> recent = {"/tmp/Notes", "/tmp/Work"};
    input = {OpenVaultView{"/tmp/Notes", true, &tree, std::nullopt}, recent};
    frame();
    EXPECT_TRUE(h.painted_rect("Show in folder"));
    EXPECT_FALSE(h.painted_rect("Sign out of example.org"));
    click("Work");
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<sidebar_action::SwitchVault>(actions[0]).vault, "/tmp/Work");
}

// The open vault is listed once, at the top, not again among the recent ones.
TEST_F(VaultSwitcherTest, TheOpenVaultIsNotARecentOne) {
    std::vector<VaultTreeNode> tree;
    const auto rows_named = [&](std::string_view name) {
        return std::count_if(h.gui().painted_text().begin(), h.gui().painted_text().end(),
                             [&](const PaintedText& p) { return p.text == name; });
    };
    const std::vector<std::filesystem::path> recent = {"/tmp/Work", "/tmp/./Notes"};
    input = {OpenVaultView{"/tmp/Notes", true, &tree, std::nullopt}, recent};
    frame();
    EXPECT_EQ(rows_named("Notes"), 1);
    EXPECT_EQ(rows_named("Work"), 1);
    EXPECT_TRUE(h.painted_rect("RECENT"));
    const std::vector<std::filesystem::path> only_open = {"/tmp/Notes"};
    input.recent = only_open;
    frame();
    EXPECT_EQ(rows_named("Notes"), 1);
    EXPECT_FALSE(h.painted_rect("RECENT")) << "no heading over an empty list";
}

TEST_F(VaultSwitcherTest, RemoteAndSealedVaults) {
    std::vector<VaultTreeNode> tree;
    input.open = OpenVaultView{"/srv/c/example.org_443/t/team.tremote", true, &tree,
                               RemoteVaultStatus{{RemoteSyncState::Offline}, 2, "example.org"}};
    frame();
    EXPECT_TRUE(h.painted_rect("Sign out of example.org"));
    EXPECT_FALSE(h.painted_rect("Show in folder"));
    EXPECT_TRUE(h.painted_rect("example.org:443  \u00b7  Offline  \u00b7  2 pages kept"));

    input.open = OpenVaultView{"/tmp/secret.tvault", false, &tree, std::nullopt};
    frame();
    EXPECT_FALSE(h.painted_rect("Show in folder"));
}

}  // namespace
}  // namespace tavrik
