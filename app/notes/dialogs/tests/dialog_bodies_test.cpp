#include "app/notes/dialogs/dialog_bodies.h"

#include <gtest/gtest.h>

#include "app/process/area_state/first_shown.h"
#include "app/tests/app_test_util.h"
#include "core/history/history_store.h"
#include "fs/disk_fs.h"
#include "ui/kit/fonts/font_face.h"
#include "ui/kit/harness/harness.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {
namespace {

class DialogBodies : public ::testing::Test {
protected:
    DialogBodies() : kit{theme, face} { h.gui().log_painted_text = true; }
    void frame(const std::function<void()>& body) { h.frame(body); }
    bool painted(std::string_view text) const { return h.painted_rect(text).has_value(); }

    Harness h{{.screen_size = {600, 400}}};
    Theme theme = Theme::base_dark();
    FontFace face = default_ui_face();
    KitContext kit;
};

TEST_F(DialogBodies, ChangePassphraseSaysWhetherTheTwoAgree) {
    dialog_kind::ChangePassphrase d;
    const auto draw = [&] { change_passphrase_body(kit, d); };
    frame(draw);
    frame(draw);
    EXPECT_TRUE(h.gui().has_focus(change_passphrase_dialog_id()));
    h.type("horse");
    frame(draw);
    EXPECT_EQ(d.passphrase.view(), "horse");
    EXPECT_FALSE(painted("Not the same yet."));
    EXPECT_FALSE(painted("Both the same."));
    // The focus moves to the second field; the first does not pull it back in later frames.
    const Id again = id_with(change_passphrase_dialog_id(), "again");
    h.gui().request_focus(again);
    frame(draw);
    frame(draw);
    EXPECT_TRUE(h.gui().has_focus(again));
    h.type("hor");
    frame(draw);
    frame(draw);
    EXPECT_EQ(d.again.view(), "hor");
    EXPECT_TRUE(painted("Not the same yet."));
    EXPECT_TRUE(h.gui().has_focus(again));
    h.type("se");
    frame(draw);
    frame(draw);
    EXPECT_TRUE(painted("Both the same."));
    EXPECT_FALSE(painted("Not the same yet."));
}

TEST(DialogHints, NewVaultHasNoBothTheSameLine) {
    dialog_kind::NewEncryptedVault d;
    d.passphrase.edit() = "one";
    EXPECT_EQ(new_vault_hint(d), std::nullopt);
    d.again.edit() = "two";
    EXPECT_EQ(new_vault_hint(d), "Not the same yet");
    d.again.edit() = "one";
    EXPECT_EQ(new_vault_hint(d), std::nullopt);
    dialog_kind::ChangePassphrase c;
    c.passphrase.edit() = "x";
    EXPECT_EQ(change_passphrase_hint(c), std::nullopt);
    c.again.edit() = "x";
    EXPECT_EQ(change_passphrase_hint(c), "Both the same.");
}

TEST_F(DialogBodies, NewVaultShowsTheMismatchAndTheKeepSwitchOnlyFlipsItsFlag) {
    dialog_kind::NewEncryptedVault d;
    d.vault = "/tmp/new.tvault";
    bool changed = false;
    const auto draw = [&] { changed = new_vault_passphrase_body(kit, d) || changed; };
    frame(draw);
    frame(draw);
    EXPECT_TRUE(h.gui().has_focus(new_vault_dialog_id(d)));
    h.type("abc");
    frame(draw);
    EXPECT_FALSE(painted("Not the same yet"));  // only the first typed: no hint
    h.gui().request_focus(id_with(new_vault_dialog_id(d), "again"));
    frame(draw);
    frame(draw);
    h.type("abd");
    frame(draw);
    frame(draw);
    EXPECT_EQ(d.again.view(), "abd");
    EXPECT_TRUE(painted("Not the same yet"));
    EXPECT_TRUE(painted("Open without asking on this computer"));
    h.key(Key::Backspace);
    frame(draw);
    h.type("c");
    frame(draw);
    frame(draw);
    EXPECT_EQ(d.again.view(), "abc");
    EXPECT_FALSE(painted("Not the same yet"));
    EXPECT_FALSE(painted("Both the same."));
    EXPECT_FALSE(changed);
    EXPECT_FALSE(d.keep);
}

TEST_F(DialogBodies, TheFirstFieldTakesTheFocusAgainAfterTheMarkerIsForgotten) {
    dialog_kind::Unlock d;
    d.vault = "/v.tvault";
    const Id id = unlock_dialog_id(d);
    EXPECT_TRUE(dialog_shown_before(id));
    frame([&] { unlock_body(kit, d); });
    EXPECT_FALSE(dialog_shown_before(id));
    forget_shown(gui(), id);
    EXPECT_TRUE(dialog_shown_before(id));
    frame([&] { unlocking_body(kit, 1.0); });
    EXPECT_FLOAT_EQ(unlocking_fraction(0.0), 0.0f);
    EXPECT_NEAR(unlocking_fraction(3.14159265 / 1.6), 1.0f, 1e-5);
}

TEST_F(DialogBodies, TemplateQuestionsEditTheirAnswers) {
    dialog_kind::TemplateAsk d;
    d.template_name = "Meeting";
    TemplateQuestion who;
    who.prompt = "Who came?";
    TemplateQuestion mood;
    mood.kind = TemplateQuestion::Kind::Choice;
    mood.placeholder = "How did it go?";
    mood.labels = {"Well", "Badly"};
    mood.values = {"good", "bad"};
    d.questions = {who, mood};
    d.answers = {"", "good"};
    const auto draw = [&] { template_ask_body(kit, d); };
    frame(draw);
    frame(draw);
    EXPECT_TRUE(painted("Who came?"));
    EXPECT_TRUE(painted("How did it go?"));
    EXPECT_TRUE(painted("Well"));  // the choice shows the label of the kept value
    EXPECT_TRUE(h.gui().has_focus(id_with(template_ask_dialog_id(), std::uint64_t{0})));
    h.type("Ann");
    frame(draw);
    frame(draw);
    EXPECT_EQ(d.answers, (std::vector<std::string>{"Ann", "good"}));

    // The marker keeps the focus where the user puts it on later frames.
    h.gui().surrender_focus(id_with(template_ask_dialog_id(), std::uint64_t{0}));
    frame(draw);
    EXPECT_FALSE(h.gui().has_focus(id_with(template_ask_dialog_id(), std::uint64_t{0})));
}

TEST(SecretText, IsWipedWhenMovedOrDropped) {
    SecretText a;
    a.edit() = "correct horse";
    const char* buffer = a.view().data();
    SecretText b = std::move(a);
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(b.view(), "correct horse");
    EXPECT_EQ(b.view().data(), buffer);  // moved, not copied
    b.wipe();
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(std::string(buffer, 13), std::string(13, '\0'));
}

TEST(ReadVersionBody, ReadsOnceAndLeavesOutNamedProperties) {
    const auto root = testing_app::make_temp_dir("tavrik-versions");
    auto fs = std::make_shared<DiskFs>(root);
    HistoryStore store = HistoryStore::open(fs, "0123456789abcdef");
    ASSERT_TRUE(store.save_version("a.md", "---\nupdated: now\ntitle: T\n---\nbody\n", 100, true));
    VersionsView view;
    view.versions = store.list_versions("a.md");
    ASSERT_EQ(view.versions.size(), 1u);
    EXPECT_EQ(read_version_body(view, store, 0, {"updated"}), "---\ntitle: T\n---\nbody\n");
    EXPECT_EQ(read_version_body(view, store, 5, {}), std::nullopt);
    // Cached: the store is not read again, even when it is gone.
    std::filesystem::remove_all(root);
    EXPECT_EQ(read_version_body(view, store, 0, {"updated"}), "---\ntitle: T\n---\nbody\n");
    EXPECT_EQ(view.cache.size(), 2u);
}

TEST(FrontMatterKeys, OnlyTheNamedKeysLinesAreLeftOut) {
    const std::string note =
        "---\n"
        "Updated: 2024-01-01\n"
        "updatedby: me\n"
        "tags:\n"
        "  - a\n"
        "UPDATED : again\r\n"
        "---\n"
        "updated: in the body stays\n";
    EXPECT_EQ(strip_front_matter_keys(note, {"updated"}),
              "---\n"
              "updatedby: me\n"
              "tags:\n"
              "  - a\n"
              "---\n"
              "updated: in the body stays\n");
    // A list key's items stay even when the key goes.
    EXPECT_EQ(strip_front_matter_keys(note, {"Tags"}),
              "---\nUpdated: 2024-01-01\nupdatedby: me\n  - a\nUPDATED : again\r\n---\nupdated: in the body stays\n");
    EXPECT_EQ(strip_front_matter_keys(note, {}), note);
    EXPECT_EQ(strip_front_matter_keys("updated: x\n", {"updated"}), "updated: x\n");
    // An unclosed front matter: every line is inside it.
    EXPECT_EQ(strip_front_matter_keys("---\nupdated: 1\nkeep", {"updated"}), "---\nkeep");
    // Versions are compared through the same rule, and a block it empties goes whole.
    EXPECT_EQ(split_front_matter("---\na: 1\n---\nx", {"a"}), "x");
}

}  // namespace
}  // namespace tavrik
