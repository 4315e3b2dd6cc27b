// New notes: free "Untitled" names, the template that serves a folder, where a note made from a
// template goes, writing `template-for`, and templates put into new and open notes.
#include "app/notes/note_ops/new_note.h"

#include <gtest/gtest.h>

#include "app/notes/documents/note_tabs.h"
#include "app/notes/note_ops/periodic_notes.h"
#include "app/notes/note_ops/template_jobs.h"
#include "app/notes/note_ops/tests/ops_vault.h"
#include "app/process/record/app.h"

namespace tavrik {
namespace {

using testing_app::OpsVault;
using Files = std::map<std::string, std::string>;

std::string current_name(const App& app) {
    if (!app.current_note) return {};
    return app.notes[*app.current_note].path.filename().string();
}

TEST(NewNote, TakesTheFirstFreeUntitledName) {
    OpsVault v(Files{{"Untitled.md", "a\n"}, {"Untitled 3.md", "b\n"}, {"Projects/Plan.md", "# Plan\n"}});
    open_document(v.app, v.root / "Projects/Plan.md", true, {}, 0);
    // The vault's top even though the current note lies in a folder.
    new_note_in(v.app, std::nullopt, 0);
    EXPECT_TRUE(v.has("Untitled 2.md"));
    EXPECT_EQ(current_name(v.app), "Untitled 2.md");
    EXPECT_TRUE(v.app.notes[*v.app.current_note].name_from_title);
    EXPECT_EQ(v.text("Untitled.md"), "a\n");
}

TEST(NewNote, WithNoVaultOpenSaysWhy) {
    App app;  // no vault: the unlock prompt was cancelled
    new_note_in(app, std::nullopt, 0);
    EXPECT_TRUE(app.notes.empty());
    EXPECT_EQ(app.status.text, "No vault is open: open a folder or an encrypted vault for the new note");
    open_daily_note(app, CivilDate{2026, 12, 30}, 0);
    EXPECT_TRUE(app.notes.empty());
    EXPECT_EQ(app.status.text, "No vault is open: open a folder or an encrypted vault for the daily note");
}

TEST(NewNote, TheTemplateThatServesTheFolder) {
    struct Case {
        std::string template_for;  // the template's front-matter line
        bool serves_projects;
    };
    const Case cases[] = {
        {"template-for: Projects", true},
        {"template-for: \"/Projects/\"", true},
        {"template-for: 'Projects'", true},
        {"template-for: projects", false},
        {" template-for: Projects", false},
        {"template-for: /", false},
        {"template-for: Projects/Sub", false},
    };
    for (const Case& c : cases) {
        OpsVault v(Files{{"Templates/Project.md", "---\n" + c.template_for + "\n---\nA project: {{title}}\n"},
                         {"Projects/Plan.md", "# Plan\n"}});
        new_note_in(v.app, v.root / "Projects", 0);
        ASSERT_TRUE(v.has("Projects/Untitled.md")) << c.template_for;
        const std::string text = v.text("Projects/Untitled.md");
        EXPECT_EQ(text.find("A project: Untitled") != std::string::npos, c.serves_projects) << c.template_for << "\n" << text;
        if (c.serves_projects) {
            EXPECT_NE(text.find("template: \"[[Project]]\""), std::string::npos) << text;
        }
    }
    // The vault's top never starts from a template, even from one that names "/".
    OpsVault v(Files{{"Templates/Top.md", "---\ntemplate-for: /\n---\nTop template\n"}});
    new_note_in(v.app, std::nullopt, 0);
    EXPECT_EQ(v.text("Untitled.md").find("Top template"), std::string::npos);
}

TEST(NewNote, TheFirstOfTwoTemplatesForAFolderWins) {
    OpsVault v(Files{{"Templates/A.md", "---\ntemplate-for: Projects\n---\nfrom A\n"},
                     {"Templates/B.md", "---\ntemplate-for: Projects\n---\nfrom B\n"},
                     {"Projects/x.md", ""}});
    EXPECT_EQ(find_folder_template(template_notes(v.app), v.app, "Projects"), v.root / "Templates/A.md");
    // A sibling folder whose name starts the same way holds no templates.
    OpsVault w(Files{{"Templates/A.md", "a"}, {"TemplatesOld/B.md", "b"}});
    EXPECT_EQ(template_notes(w.app), std::vector<std::filesystem::path>{w.root / "Templates/A.md"});
}

TEST(NewNote, FromATemplateGoesWhereItsFolderIsAcceptable) {
    struct Case {
        std::string template_for;
        std::string made;
    };
    const Case cases[] = {
        {"Journal", "Journal/Untitled.md"},        // made when missing
        {"../Outside", "Notes/Untitled.md"},       // beside the current note instead
        {"Journal/../..", "Notes/Untitled.md"},
        {"C:/Windows", "Notes/Untitled.md"},
    };
    for (const Case& c : cases) {
        OpsVault v(Files{{"Templates/T.md", "---\ntemplate-for: " + c.template_for + "\n---\nbody\n"},
                         {"Notes/Here.md", "here\n"}});
        open_document(v.app, v.root / "Notes/Here.md", true, {}, 0);
        new_note_from_template(v.app, v.root / "Templates/T.md", std::nullopt, 0);
        EXPECT_TRUE(v.has(c.made)) << c.template_for;
        EXPECT_FALSE(std::filesystem::exists(v.root.parent_path() / "Outside")) << c.template_for;
    }
    // Without a current note and a usable folder: the vault's top.
    OpsVault v(Files{{"Templates/T.md", "body\n"}});
    new_note_from_template(v.app, v.root / "Templates/T.md", std::nullopt, 0);
    EXPECT_TRUE(v.has("Untitled.md"));
}

TEST(NewNote, WritingTemplateFor) {
    OpsVault v(Files{{"Templates/T.md", "---\ntemplate-for: Old\n---\nbody\n"},
                     {"Templates/Plain.md", "no front matter\n"},
                     {"Templates/Broken.md", "---\ntitle: x\nbody\n"},
                     {"Projects/x.md", ""}});
    ASSERT_TRUE(set_template_for(v.app, v.root / "Templates/T.md", std::string("Projects")));
    EXPECT_EQ(v.text("Templates/T.md"), "---\ntemplate-for: Projects\n---\nbody\n");
    // Clearing the only property removes the whole block.
    ASSERT_TRUE(set_template_for(v.app, v.root / "Templates/T.md", std::nullopt));
    EXPECT_EQ(v.text("Templates/T.md"), "body\n");
    ASSERT_TRUE(set_template_for(v.app, v.root / "Templates/Plain.md", std::string("Projects")));
    EXPECT_EQ(v.text("Templates/Plain.md"), "---\ntemplate-for: Projects\n---\nno front matter\n");
    Result<void> broken = set_template_for(v.app, v.root / "Templates/Broken.md", std::string("Projects"));
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error(), "its front matter never closes");
    EXPECT_EQ(v.text("Templates/Broken.md"), "---\ntitle: x\nbody\n");
}

TEST(NewNote, WritingTemplateForInAnOpenTabIsOneUndoableEdit) {
    OpsVault v(Files{{"Templates/T.md", "---\ntags: a\n---\nbody\n"}});
    open_document(v.app, v.root / "Templates/T.md", true, {}, 0);
    ASSERT_TRUE(set_template_for(v.app, v.root / "Templates/T.md", std::string("Projects")));
    Document& doc = v.app.notes[0].editor.doc;
    EXPECT_EQ(doc.rope().to_string(), "---\ntags: a\ntemplate-for: Projects\n---\nbody\n");
    EXPECT_EQ(v.text("Templates/T.md"), "---\ntags: a\n---\nbody\n");  // written later by the autosave
    doc.undo();
    EXPECT_EQ(doc.rope().to_string(), "---\ntags: a\n---\nbody\n");
}

TEST(NewNote, TheFolderPicker) {
    OpsVault v(Files{{"Templates/T.md", "body\n"}});
    pick_template_folder(v.app, v.root / "Templates/T.md", 0);
    EXPECT_EQ(v.app.status.text, "Make a folder first: a template starts each new note made in one");
    EXPECT_FALSE(v.app.palette);

    OpsVault w(Files{{"Templates/T.md", "---\ntemplate-for: B\n---\n"}, {"A/a.md", ""}, {"B/b.md", ""}});
    pick_template_folder(w.app, w.root / "Templates/T.md", 0);
    ASSERT_TRUE(w.app.palette && w.app.palette->picker);
    const PalettePicker& picker = *w.app.palette->picker;
    EXPECT_EQ(picker.id, "template-for");
    EXPECT_EQ(picker.heading, "Start new notes with “T” in");
    ASSERT_EQ(picker.items.size(), 3u);
    EXPECT_EQ(picker.items[0].key, "none");
    EXPECT_EQ(picker.items[1].key, "0");
    EXPECT_TRUE(picker.items[2].in_use);
    EXPECT_EQ(w.app.palette->selected, 2u);
    ASSERT_TRUE(w.app.template_for_choice);
    EXPECT_EQ(w.app.template_for_choice->folders,
              (std::vector<std::filesystem::path>{w.root / "A", w.root / "B"}));
}

TEST(TemplateJobs, QuestionsAreAskedBeforeTheNoteIsMade) {
    const std::string asking = "Who: <% tp.system.prompt(\"Name\", \"Ann\") %>\n";
    OpsVault v(Files{{"Templates/Ask.md", asking}, {"Templates/Plain.md", "plain {{title}}\n"}});
    start_template(v.app, v.root / "Templates/Ask.md", template_target::NewNote{v.root / "A.md", true}, std::nullopt, 0);
    ASSERT_TRUE(v.app.pending_dialog);
    auto& ask = std::get<dialog_kind::TemplateAsk>(*v.app.pending_dialog);
    EXPECT_EQ(ask.template_name, "Ask");
    EXPECT_EQ(ask.answers, std::vector<std::string>{"Ann"});
    EXPECT_FALSE(v.has("A.md"));

    // Another template with questions waits for the open dialog; one without goes ahead.
    start_template(v.app, v.root / "Templates/Ask.md", template_target::NewNote{v.root / "B.md", true}, std::nullopt, 0);
    EXPECT_EQ(v.app.status.text, "Answer the dialog that's open first");
    EXPECT_EQ(v.app.template_jobs.size(), 1u);
    start_template(v.app, v.root / "Templates/Plain.md", template_target::NewNote{v.root / "C.md", false}, std::nullopt, 0);
    EXPECT_NE(v.text("C.md").find("plain C"), std::string::npos);

    ask.answers[0] = "Bo";
    answer_template_ask(v.app, true, 0);
    EXPECT_NE(v.text("A.md").find("Who: Bo"), std::string::npos);
    EXPECT_TRUE(v.app.template_jobs.empty());

    // Cancelled: no file.
    start_template(v.app, v.root / "Templates/Ask.md", template_target::NewNote{v.root / "D.md", true}, std::nullopt, 0);
    answer_template_ask(v.app, false, 0);
    EXPECT_FALSE(v.has("D.md"));
    EXPECT_TRUE(v.app.template_jobs.empty());
}

TEST(TemplateJobs, FrontMatterAndCaretOfANewNote) {
    OpsVault v(Files{{"Templates/Fm.md", "---\ntags: x\n---\nBody <% tp.file.cursor() %>end\n"},
                     {"Templates/Open.md", "---\ntags: x\nbody never closes\n"}});
    start_template(v.app, v.root / "Templates/Fm.md", template_target::NewNote{v.root / "N.md", false}, std::nullopt, 0);
    const std::string text = v.text("N.md");
    EXPECT_EQ(text, "---\ntags: x\ntemplate: \"[[Fm]]\"\n---\nBody end\n");
    const Document& doc = v.app.notes[*v.app.current_note].editor.doc;
    EXPECT_EQ(doc.rope().slice(doc.primary_selection().head, doc.rope().len_chars()), "end\n");

    start_template(v.app, v.root / "Templates/Open.md", template_target::NewNote{v.root / "O.md", false}, std::nullopt, 0);
    EXPECT_EQ(v.text("O.md"), "---\ntags: x\nbody never closes\n");
}

TEST(TemplateJobs, IntoAnOpenNoteReplacesItsSelection) {
    OpsVault v(Files{{"Templates/Sig.md", "-- {{title}}"}, {"Note.md", "Hello world\n"}});
    open_document(v.app, v.root / "Note.md", true, {}, 0);
    Document& doc = v.app.notes[0].editor.doc;
    doc.set_selection(Selection{CharIdx(6), CharIdx(11), std::nullopt});
    start_template(v.app, v.root / "Templates/Sig.md", template_target::OpenTab{v.app.notes[0].tab_id}, std::nullopt, 0);
    EXPECT_EQ(doc.rope().to_string(), "Hello -- Note\n");
    EXPECT_EQ(doc.primary_selection().head, CharIdx(13));
}

}  // namespace
}  // namespace tavrik
