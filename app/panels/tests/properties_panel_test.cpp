// What the properties panel's actions do to the note in front.
#include "app/panels/properties_panel.h"

#include <gtest/gtest.h>

#include "app/process/vault/tests/shown_notices.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/tests/temp_vault.h"
#include "app/panels/notice_actions.h"
#include "ui/kit/harness/harness.h"

namespace tavrik {
namespace {

using testing_app::TempVault;

Property text_property(std::string key, std::string value) {
    Property p;
    p.key = std::move(key);
    p.value = PropertyValue::text(std::move(value));
    return p;
}

TEST(PropertiesPanel, RemovalsAreKeptForTheirNoticesSixteenAtMost) {
    TempVault v("tavrik-props");
    v.note("a.md", "---\nstatus: x\n---\nbody\n");
    open_document(v.app, v.root / "a.md", true, {}, 0);
    std::vector<InspectorAction> first{inspector_action::Removed{text_property("status", "x"), 0}};
    apply_property_actions(v.app, 0, first, 0);
    const std::vector<Notice> notices = testing_app::shown_notices(v.app);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text, "Removed \u201cstatus\u201d from this note");
    ASSERT_EQ(notices[0].actions.size(), 1u);
    EXPECT_EQ(notices[0].actions[0].label, "Put it back");
    const NoticeWhat put_back = notices[0].actions[0].what;
    for (int i = 0; i < 16; ++i) {
        apply_property_actions(v.app, 0, {inspector_action::Removed{text_property("k" + std::to_string(i), "v"), 0}}, 0);
    }
    EXPECT_EQ(v.app.vault_state.removed_properties.size(), kRemovedPropertiesKept);
    const std::string before = v.app.notes[0].editor.doc.rope().to_string();
    run_notice_action(v.app, put_back, 0);  // pushed out: nothing happens
    EXPECT_EQ(v.app.notes[0].editor.doc.rope().to_string(), before);
}

TEST(PropertiesPanel, ATypeIsRememberedOnceByName) {
    TempVault v("tavrik-props");
    v.note("a.md", "x\n");
    open_document(v.app, v.root / "a.md", true, {}, 0);
    v.app.settings.suggested_properties = {{"due", "text", {}}, {"tags", "tags", {}}};
    apply_property_actions(v.app, 0, {inspector_action::SetType{"Due", "date"}}, 0);
    apply_property_actions(v.app, 0, {inspector_action::SetType{"Owner", "text"}}, 0);
    EXPECT_EQ(v.app.settings.suggested_properties,
              (std::vector<PropertySpec>{{"due", "date", {}}, {"tags", "tags", {}}, {"Owner", "text", {}}}));
}

TEST(PropertiesPanel, AReadOnlyNoteTakesNoEditsButOpensLinks) {
    TempVault v("tavrik-props");
    auto shell = std::make_shared<RecordingShell>();
    v.app.shell = shell;
    v.note("r.md", "---\nsite: https://example.com\n---\n");
    open_document(v.app, v.root / "r.md", true, OpenOptions{std::nullopt, true}, 0);
    const std::string before = v.app.notes[0].editor.doc.rope().to_string();
    apply_property_actions(v.app, 0,
                           {inspector_action::ReplaceFrontMatter{"---\nsite: x\n---\n", {0, 34}},
                            inspector_action::OpenAddress{"https://example.com"}},
                           0);
    EXPECT_EQ(v.app.status.text, "This is only to read");
    EXPECT_EQ(v.app.notes[0].editor.doc.rope().to_string(), before);
    ASSERT_EQ(shell->calls().size(), 1u);
    EXPECT_EQ(shell->calls()[0].target, "https://example.com");

    // Any other scheme is asked about, never handed over.
    apply_property_actions(v.app, 0, {inspector_action::OpenAddress{"ssh://host"}}, 0);
    EXPECT_EQ(shell->calls().size(), 1u);
    ASSERT_TRUE(v.app.pending_dialog);
    EXPECT_TRUE(std::holds_alternative<dialog_kind::OpenOutside>(*v.app.pending_dialog));
}

TEST(PropertiesPanel, EditsReplaceTheBlock) {
    TempVault v("tavrik-props");
    v.note("a.md", "---\nstatus: x\n---\nbody\n");
    open_document(v.app, v.root / "a.md", true, {}, 0);
    apply_property_actions(v.app, 0, {inspector_action::ReplaceFrontMatter{"---\nstatus: done\n---\n", {0, 18}}}, 0);
    EXPECT_EQ(v.app.notes[0].editor.doc.rope().to_string(), "---\nstatus: done\n---\nbody\n");
}

TEST(PropertiesPanel, DrawsTheNoteInFrontAndFollowsItsEdits) {
    TempVault v("tavrik-props-draw");
    v.note("a.md", "---\nstatus: draft\n---\nbody\n");
    v.note("b.md", "---\nowner: kim\n---\n");
    open_document(v.app, v.root / "a.md", true, {}, 0);
    open_document(v.app, v.root / "b.md", true, {}, 0);
    Harness h;
    auto painted = [&](std::string_view text) { return h.painted_rect(text).has_value(); };
    h.frame([&] { properties_panel(v.app, 0, 0); });
    EXPECT_TRUE(painted("status"));
    EXPECT_FALSE(painted("owner"));
    h.frame([&] { properties_panel(v.app, 1, 0); });  // another tab: read afresh
    EXPECT_TRUE(painted("owner"));
    EXPECT_FALSE(painted("status"));
    v.app.notes[1].editor.doc.set_selection(Selection::caret(CharIdx(0)));
    v.app.notes[1].editor.doc.insert_text("---\nphase: one\n---\n");  // a new block in front
    h.frame([&] { properties_panel(v.app, 1, 0); });
    EXPECT_TRUE(painted("phase"));
}

TEST(PropertiesPanel, OfferedTypesAreTheVaultsOwnThenTheOthersByNewName) {
    using Specs = std::vector<PropertySpec>;
    const auto spec = [](std::string name, std::string type) { return PropertySpec{std::move(name), std::move(type), {}}; };
    const struct {
        Specs own, further, offered;
    } cases[] = {
        {{}, {}, {}},
        {{spec("status", "text")}, {spec("Status", "list"), spec("due", "date")}, {spec("status", "text"), spec("due", "date")}},
        {{}, {spec("a", "text"), spec("A", "list")}, {spec("a", "text"), spec("A", "list")}},
        {{spec("b", "number"), spec("a", "text")}, {}, {spec("b", "number"), spec("a", "text")}},
        // Only A-Z folds: "É" and "é" are different names.
        {{spec("\u00c9t\u00e9", "text")}, {spec("\u00e9t\u00e9", "date")}, {spec("\u00c9t\u00e9", "text"), spec("\u00e9t\u00e9", "date")}},
    };
    for (const auto& c : cases) EXPECT_EQ(offered_property_types(c.own, c.further), c.offered) << c.own.size();
}

}  // namespace
}  // namespace tavrik
