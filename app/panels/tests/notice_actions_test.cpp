// What a notice's buttons do.
#include "app/panels/notice_actions.h"

#include <gtest/gtest.h>

#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/tests/temp_vault.h"

namespace tavrik {
namespace {

using testing_app::TempVault;

struct NoticeVault : TempVault {
    std::shared_ptr<RecordingShell> shell = std::make_shared<RecordingShell>();
    NoticeVault() : TempVault("tavrik-notice") { app.shell = shell; }
    std::string text(std::size_t i) const { return app.notes[i].editor.doc.rope().to_string(); }
    void removed(std::uint64_t id, const std::string& key, const std::string& value, std::size_t at, TabId tab) {
        Property p;
        p.key = key;
        p.value = PropertyValue::text(value);
        app.vault_state.removed_properties.push_back({p, id, tab, at});
    }
};

TEST(NoticeActions, OpenAsksBeforeProgramsAndOtherSchemes) {
    NoticeVault v;
    struct Case {
        const char* target;
        const char* shell_call;  // what reached the desktop, or nothing
        bool asks;
    };
    const Case cases[] = {
        {"https://example.com/a", "url", false},
        {"mailto:me@example.com", "url", false},
        {"ftp://example.com/x", nullptr, true},
        {"/home/me/run.sh", nullptr, true},
        {"/home/me/tool.desktop", nullptr, true},
        {"/home/me/photo.png", "file", false},
    };
    for (const Case& c : cases) {
        v.app.pending_dialog.reset();
        const std::size_t before = v.shell->calls().size();
        run_notice_action(v.app, notice_action::Open{c.target}, 0);
        EXPECT_EQ(v.app.pending_dialog.has_value(), c.asks) << c.target;
        if (c.shell_call) {
            ASSERT_EQ(v.shell->calls().size(), before + 1) << c.target;
            EXPECT_EQ(v.shell->calls().back().what, c.shell_call);
        } else {
            EXPECT_EQ(v.shell->calls().size(), before) << c.target;
        }
    }
}

TEST(NoticeActions, ACommandButtonHandsItsCommandToTheRunner) {
    NoticeVault v;
    run_notice_action(v.app, notice_action::RunCommand{"app.crash_reports"}, 0);
    run_notice_action(v.app, notice_action::RunCommand{"toggle_notices"}, 0);
    EXPECT_EQ(v.app.pending_commands, (std::vector<std::string>{"app.crash_reports", "toggle_notices"}));
}

TEST(NoticeActions, RestoringRemovedProperties) {
    NoticeVault v;
    v.note("a.md", "---\ntitle: A\n---\nbody\n");
    open_document(v.app, v.root / "a.md", true, {}, 0);
    const TabId tab = v.app.notes[0].tab_id;
    v.removed(1, "status", "draft", 0, tab);
    v.removed(2, "owner", "me", 2, tab);
    run_notice_action(v.app, notice_action::UndoPropertyChange{2}, 0);
    run_notice_action(v.app, notice_action::UndoPropertyChange{1}, 0);
    const FrontMatter front = parse_properties(v.text(0));
    std::vector<std::string> keys;
    for (const Property& p : front.properties) keys.push_back(p.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"status", "title", "owner"}));
    EXPECT_NE(v.text(0).find("body\n"), std::string::npos);
    EXPECT_TRUE(v.app.vault_state.removed_properties.empty());

    // The same key put back by hand meanwhile: the note stays as it is.
    v.removed(3, "title", "Old", 0, tab);
    const std::string before = v.text(0);
    run_notice_action(v.app, notice_action::UndoPropertyChange{3}, 0);
    EXPECT_EQ(v.app.status.text, "The note has a title again already");
    EXPECT_EQ(v.text(0), before);

    // A closed tab, then pressing again: the entry is gone.
    v.removed(4, "x", "y", 0, 999);
    run_notice_action(v.app, notice_action::UndoPropertyChange{4}, 0);
    EXPECT_EQ(v.app.status.text, "That note isn't open any more");
    v.app.status.text.reset();
    run_notice_action(v.app, notice_action::UndoPropertyChange{4}, 0);
    EXPECT_FALSE(v.app.status.text);
}

TEST(NoticeActions, RestoringIntoANoteOpenOnlyToRead) {
    NoticeVault v;
    v.note("r.md", "text\n");
    open_document(v.app, v.root / "r.md", true, OpenOptions{std::nullopt, true}, 0);
    v.removed(1, "k", "v", 0, v.app.notes[0].tab_id);
    run_notice_action(v.app, notice_action::UndoPropertyChange{1}, 0);
    EXPECT_EQ(v.app.status.text, "This is only to read");
    EXPECT_EQ(v.text(0), "text\n");
}

}  // namespace
}  // namespace tavrik
