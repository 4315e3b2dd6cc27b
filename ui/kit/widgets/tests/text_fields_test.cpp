#include "ui/kit/widgets/text_fields.h"

#include "ui/kit/widgets/buttons.h"

#include "ui/kit/basics/row_name.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/tests/kit_fixture.h"

namespace tavrik {
namespace {

class TextFieldsTest : public KitTest {
protected:
    const ImVec2 in_field{200, 15};
    const ImVec2 elsewhere{200, 400};

    // Drives one field function each frame; `draw` calls it.
    void click_away(const std::function<void()>& draw) { click(elsewhere, draw); }
    void select_all(const std::function<void()>& draw) {
        h.key(Key::A, Modifiers::ctrl_only());
        frame(draw);
    }
};

TEST_F(TextFieldsTest, TypingClearButtonAndFocusStays) {
    std::string buffer;
    const Id id = make_id("filter");
    EditResponse r;
    auto draw = [&] {
        r = text_input({.icon = kit_icons::search, .kit = kit, .id = id, .buffer = buffer,
                        .placeholder = "Filter by command or keys", .clear = true});
    };
    frame(draw);
    EXPECT_EQ(*node(id)->label, "Filter by command or keys");  // labelled by its placeholder
    EXPECT_EQ(node(id_with(id, "clear")), nullptr);
    click(in_field, draw);
    EXPECT_TRUE(r.has_focus);
    h.type("k");
    frame(draw);
    EXPECT_EQ(buffer, "k");
    EXPECT_TRUE(r.changed);
    frame(draw);
    ASSERT_NE(node(id_with(id, "clear")), nullptr);
    click({800 - 15, 15}, draw);  // the clear button sits at right - 15
    EXPECT_EQ(buffer, "");
    EXPECT_TRUE(r.has_focus);
    frame(draw);
    EXPECT_TRUE(r.has_focus);
}

TEST_F(TextFieldsTest, TheCompositionShowsAtTheCaretUntilItIsCommitted) {
    std::string buffer = "ab";
    const Id id = make_id("filter");
    auto draw = [&] { text_input({.kit = kit, .id = id, .buffer = buffer, .placeholder = "Filter"}); };
    frame(draw);
    click(in_field, draw);
    h.push(InputEvent::preedit("nihao", CharIdx(2)));
    frame(draw);
    EXPECT_EQ(buffer, "ab") << "the field's text waits for the commit";
    const std::optional<ImRect> shown = h.painted_rect("nihao");
    ASSERT_TRUE(shown);
    EXPECT_GT(shown->Min.x, 0.0f);
    EXPECT_LT(shown->Min.y, in_field.y + 10.0f);
    frame(draw);
    EXPECT_TRUE(h.painted_rect("nihao")) << "it stays while no event changes it";
    h.push(InputEvent::commit("\u4f60\u597d"));
    frame(draw);
    EXPECT_EQ(buffer, "ab\u4f60\u597d");
    EXPECT_FALSE(h.painted_rect("nihao"));
    // A composition taken down without a commit leaves the text as it was.
    h.push(InputEvent::preedit("ni"));
    frame(draw);
    EXPECT_TRUE(h.painted_rect("ni"));
    h.push(InputEvent::preedit(""));
    frame(draw);
    EXPECT_FALSE(h.painted_rect("ni"));
    EXPECT_EQ(buffer, "ab\u4f60\u597d");
}

// The placeholder gives way to a composition in its empty field, and comes back once it is
// taken down; a field without the keyboard keeps its own.
TEST_F(TextFieldsTest, ThePlaceholderHidesWhileACompositionShows) {
    std::string buffer, other;
    const Id id = make_id("filter");
    auto draw = [&] {
        text_input({.kit = kit, .id = id, .buffer = buffer, .placeholder = "Filter"});
        ImGui::SetCursorScreenPos(ImVec2(0.0f, 200.0f));
        text_input({.kit = kit, .id = make_id("other"), .buffer = other, .placeholder = "Elsewhere"});
    };
    frame(draw);
    click(in_field, draw);
    ASSERT_TRUE(h.painted_rect("Filter"));
    h.push(InputEvent::preedit("ni"));
    frame(draw);
    EXPECT_TRUE(h.painted_rect("ni"));
    EXPECT_FALSE(h.painted_rect("Filter"));
    EXPECT_TRUE(h.painted_rect("Elsewhere"));
    h.push(InputEvent::preedit(""));
    frame(draw);
    EXPECT_TRUE(h.painted_rect("Filter"));
}

TEST_F(TextFieldsTest, SecretFieldMasksRevealsAndHidesWhenGone) {
    std::string buffer = "hunter2";
    const Id id = make_id("passphrase");
    EditResponse r;
    auto draw = [&] {
        r = text_input({.icon = {}, .kit = kit, .id = id, .buffer = buffer,
                        .placeholder = "Passphrase", .secret = true, .show_hide = true});
    };
    frame(draw);
    EXPECT_FALSE(node(id)->value.has_value());
    EXPECT_EQ(node(id)->role, AccessRole::PasswordInput);
    EXPECT_EQ(*node(id_with(id, "eye"))->label, "Show");
    click({800 - 16, 15}, draw);
    frame(draw);
    EXPECT_EQ(*node(id_with(id, "eye"))->label, "Hide");
    EXPECT_FALSE(node(id)->value.has_value());  // a secret never publishes its text
    // The field is not drawn for a frame: it hides again.
    frame([] {});
    frame(draw);
    EXPECT_EQ(*node(id_with(id, "eye"))->label, "Show");
}

TEST_F(TextFieldsTest, TypingASecretHoldsKeysBackForThisPassAndTheNext) {
    std::string buffer;
    const Id id = make_id("pw");
    bool show = true;
    auto draw = [&] {
        if (show)
            text_input({.icon = {}, .kit = kit, .id = id, .buffer = buffer, .secret = true});
    };
    click(in_field, draw);
    bool held = false;
    frame([&] {
        draw();
        held = typing_a_secret();
    });
    EXPECT_TRUE(held);
    show = false;
    frame([&] { held = typing_a_secret(); });
    EXPECT_TRUE(held);  // the pass before had a focused secret field
    frame([&] { held = typing_a_secret(); });
    EXPECT_FALSE(held);
}

TEST_F(TextFieldsTest, FocusAnimatesWithinATenthAndAQuarter) {
    std::string buffer;
    const Id id = make_id("f");
    auto draw = [&] { text_input({.icon = {}, .kit = kit, .id = id, .buffer = buffer}); };
    click(in_field, draw);
    h.advance(0.12);
    frame(draw);
    EXPECT_FLOAT_EQ(h.gui().animate_bool(id_with(id, "focus"), true, 0.12f), 1.0f);
}

TEST_F(TextFieldsTest, CommitFieldCommitsOnceOnLeaving) {
    std::string value = "Templates";
    const Id id = make_id("templates-folder");
    std::optional<std::string> got;
    int commits = 0;
    auto draw = [&] {
        got = commit_field(kit, id, value, "Templates");
        if (got) ++commits;
    };
    frame(draw);
    click(in_field, draw);
    click_away(draw);
    EXPECT_EQ(commits, 0);  // focused and left without typing

    click(in_field, draw);
    frame(draw);
    h.key(Key::End);
    frame(draw);
    h.type("  ");
    frame(draw);
    h.key(Key::Enter);
    frame(draw);
    EXPECT_EQ(commits, 0);  // only white space added at the end

    click(in_field, draw);
    frame(draw);
    select_all(draw);
    h.type(" templates ");
    frame(draw);
    click_away(draw);
    EXPECT_EQ(commits, 1);
    frame(draw);
    EXPECT_EQ(commits, 1);
}

TEST_F(TextFieldsTest, CommitFieldReturnsTrimmedTextOnce) {
    std::string value = "Daily";
    const Id id = make_id("daily-folder");
    std::vector<std::string> commits;
    auto draw = [&] {
        if (auto got = commit_field(kit, id, value, "Vault top")) commits.push_back(*got);
        kit_button(kit, ImRect(0, 100, 80, 130), make_id("next"), kit_icons::none, "Next",
                   Tone::Plain);
    };
    frame(draw);
    click(in_field, draw);
    frame(draw);
    select_all(draw);
    h.type(" Journal ");
    frame(draw);
    h.key(Key::Tab);
    frame(draw);
    frame(draw);
    EXPECT_EQ(commits, (std::vector<std::string>{"Journal"}));
}

TEST_F(TextFieldsTest, EscapeDiscardsAndShowsTheValueAgain) {
    std::string value = "attachments";
    const Id id = make_id("attachment-folder");
    int commits = 0;
    auto draw = [&] {
        if (commit_field(kit, id, value, "attachments")) ++commits;
    };
    frame(draw);
    click(in_field, draw);
    frame(draw);
    h.type("zzz");
    frame(draw);
    EXPECT_NE(*h.gui().memory().get<std::string>(id), value);
    h.key(Key::Escape);
    frame(draw);
    frame(draw);
    EXPECT_EQ(commits, 0);
    EXPECT_EQ(*h.gui().memory().get<std::string>(id), value);
    EXPECT_EQ(*node(id)->value, value);
}

TEST_F(TextFieldsTest, AddItemFieldEntersItemsAndKeepsSpaces) {
    const Id id = make_id("property-new");
    std::vector<std::string> added;
    EditResponse dummy;
    auto draw = [&] {
        if (auto item = add_item_field(kit, id, "Add a property\u2026")) added.push_back(*item);
    };
    frame(draw);
    click(in_field, draw);
    frame(draw);
    h.type("   ");
    frame(draw);
    h.key(Key::Enter);
    frame(draw);
    EXPECT_TRUE(added.empty());
    EXPECT_EQ(*h.gui().memory().get<std::string>(id), "   ");

    click(in_field, draw);
    frame(draw);
    select_all(draw);
    h.type(" status ");
    frame(draw);
    h.key(Key::Enter);
    frame(draw);
    EXPECT_EQ(added, (std::vector<std::string>{"status"}));
    EXPECT_EQ(*h.gui().memory().get<std::string>(id), "");
    frame(draw);
    frame(draw);
    EXPECT_TRUE(h.gui().has_focus(id));  // ready for the next item
    h.type("due");
    frame(draw);
    click_away(draw);
    EXPECT_EQ(added.size(), 1u);  // a click away keeps the text
    EXPECT_EQ(*h.gui().memory().get<std::string>(id), "due");
    click(in_field, draw);
    frame(draw);
    h.key(Key::Enter);
    frame(draw);
    EXPECT_EQ(added, (std::vector<std::string>{"status", "due"}));
}

TEST_F(TextFieldsTest, InlineEditShowsPlaceholderThenBecomesAField) {
    const Id id = make_id("inspector-row");
    std::string value;
    std::optional<std::string> got;
    auto draw = [&] { got = inline_edit_field(kit, id, value, "Empty", theme.text); };
    frame(draw);
    bool faint = false;
    for (const auto& p : h.painted_text()) faint |= p.text == "Empty";
    EXPECT_TRUE(faint);
    EXPECT_EQ(node(id), nullptr);  // a label, not a field
    click({100, 14}, draw);
    EXPECT_TRUE(field_is_editing(id));
    frame(draw);
    ASSERT_NE(node(id), nullptr);
    EXPECT_EQ(node(id)->role, AccessRole::TextInput);
    frame(draw);
    h.type("Draft");
    frame(draw);
    h.key(Key::Enter);
    frame(draw);
    EXPECT_EQ(got, "Draft");
    frame(draw);
    EXPECT_EQ(node(id), nullptr);  // back to a label
}

TEST_F(TextFieldsTest, EnterSubmittedOnlyWhenLeftWithEnter) {
    std::string buffer;
    const Id id = make_id("q");
    bool submitted = false;
    auto draw = [&] {
        EditResponse r = text_input({.icon = {}, .kit = kit, .id = id, .buffer = buffer});
        submitted = enter_submitted(r);
    };
    click(in_field, draw);
    frame(draw);
    h.type("x");
    frame(draw);
    h.key(Key::Enter);
    frame(draw);
    EXPECT_TRUE(submitted);
    frame(draw);
    EXPECT_FALSE(submitted);
}

TEST_F(TextFieldsTest, FieldInASettingRowTakesTheRowTitle) {
    std::string buffer;
    const Id id = make_id("greeting-name");
    frame([&] {
        set_row_name(ImRect(0, 0, 800, 30), "Greeting name", "");
        text_input({.icon = {}, .kit = kit, .id = id, .buffer = buffer, .placeholder = "tavrik"});
    });
    EXPECT_EQ(*node(id)->label, "Greeting name");
}

TEST_F(TextFieldsTest, OptionToggleIsACheckBox) {
    Response r;
    auto draw = [&] { r = option_toggle(kit, ImRect(0, 0, 30, 24), make_id("case"), "Aa", true); };
    click({10, 10}, draw);
    EXPECT_TRUE(r.clicked);
    EXPECT_EQ(node(make_id("case"))->role, AccessRole::CheckBox);
    EXPECT_EQ(node(make_id("case"))->toggled, true);
}

}  // namespace
}  // namespace tavrik
