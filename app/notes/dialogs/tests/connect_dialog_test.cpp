#include "app/notes/dialogs/connect_dialog.h"

#include <gtest/gtest.h>

#include "ui/kit/fonts/font_face.h"
#include "ui/kit/harness/harness.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {
namespace {

using remote::SignInKind;

class ConnectDialog : public ::testing::Test {
protected:
    ConnectDialog() : kit{theme, face} { h.gui().log_painted_text = true; }
    std::optional<std::size_t> frame(ConnectForm& form) {
        std::optional<std::size_t> answer;
        h.frame([&] { answer = connect_dialog(kit, form, h.time()); });
        return answer;
    }
    bool painted(std::string_view text) const { return h.painted_rect(text).has_value(); }

    Harness h{{.screen_size = {900, 700}}};
    Theme theme = Theme::base_dark();
    FontFace face = default_ui_face();
    KitContext kit;
};

TEST_F(ConnectDialog, DrawsEachStep) {
    ConnectForm form;
    frame(form);
    frame(form);
    EXPECT_TRUE(painted("Connect to a server"));
    EXPECT_TRUE(painted("Where your team keeps its notes."));
    EXPECT_TRUE(painted("Continue"));
    h.type("notes.example.org");
    frame(form);
    EXPECT_EQ(form.address, "notes.example.org");

    form.server = "https://notes.example.org";
    form.info = ServerInfo{"Example Notes", "", {SignInKind::Password, SignInKind::Token}, {}};
    form.step = ConnectStep::Who;
    frame(form);
    frame(form);
    EXPECT_TRUE(painted("Sign in to notes.example.org"));
    EXPECT_TRUE(painted("Example Notes"));
    EXPECT_TRUE(painted("Whoever runs notes.example.org can read what's kept there."));
    EXPECT_TRUE(painted("Token"));
    EXPECT_TRUE(painted("Sign in"));
    form.mode = SignInMode::Setup;
    frame(form);
    EXPECT_TRUE(painted("Set it up"));
    form.invite = "abc";
    frame(form);
    EXPECT_TRUE(painted("Join notes.example.org"));
    EXPECT_TRUE(painted("Join"));

    form.step = ConnectStep::Vaults;
    frame(form);
    EXPECT_TRUE(painted("Notes on notes.example.org"));
    EXPECT_TRUE(painted("You're signed in, but nothing's shared with you yet. Ask whoever runs notes.example.org "
                        "to add you."));
    EXPECT_FALSE(painted("Open"));
    form.vaults = {{"a", "Engineering", "editor", 1, "Specs"}, {"b", "People", "reader", 0, ""}};
    frame(form);
    EXPECT_TRUE(painted("Engineering"));
    EXPECT_TRUE(painted("Editor  ·  1 page  ·  Specs"));
    EXPECT_TRUE(painted("Only to read"));
    EXPECT_TRUE(painted("Open"));

    form.busy = true;
    frame(form);
    EXPECT_TRUE(painted("Cancel"));
    EXPECT_FALSE(painted("Open"));
}

TEST_F(ConnectDialog, EnterAnswersTheMainButtonAndCloseIsTwo) {
    ConnectForm form;
    frame(form);
    h.key(Key::Enter);
    EXPECT_EQ(frame(form), 0u);
    form.step = ConnectStep::Vaults;
    frame(form);
    h.key(Key::Escape);
    EXPECT_EQ(frame(form), 2u) << "an empty list's only button, Close";
}

TEST(ConnectForms, ModesRolesAndRows) {
    ConnectForm form;
    EXPECT_EQ(sign_in_fields(form), std::vector{SignInMode::Setup});
    form.info = ServerInfo{"S", "", {SignInKind::Token}, {}};
    EXPECT_EQ(sign_in_fields(form), (std::vector{SignInMode::Token, SignInMode::Setup}));
    form.info->kinds = {SignInKind::Token, SignInKind::Password, SignInKind::Browser};
    EXPECT_EQ(sign_in_fields(form), (std::vector{SignInMode::Password, SignInMode::Token, SignInMode::Setup}));
    EXPECT_EQ(role_label("commenter"), "To read and comment");
    EXPECT_EQ(vault_row_detail({"v", "V", "admin", 2, ""}), "Admin  ·  2 pages");
    EXPECT_EQ(vault_row_detail({"v", "V", "reader", 0, ""}), "Only to read");
}

}  // namespace
}  // namespace tavrik
