// Frames of the built-in pages in the headless harness: what each draws for the context it is
// handed, and what a click on its buttons asks for.

#include <gtest/gtest.h>

#include "core/daily/daily_note.h"
#include "shared/private_temp_dir.h"
#include "ui/kit/harness/harness.h"
#include "ui/pages/settings_pages/builtin_pages.h"
#include "ui/pages/settings_pages/settings_page.h"

namespace tavrik {
namespace {

template <typename A>
std::size_t count_of(const std::vector<SettingsAction>& actions) {
    return static_cast<std::size_t>(
        std::count_if(actions.begin(), actions.end(), [](const SettingsAction& a) { return std::holds_alternative<A>(a); }));
}

struct PageFrames : ::testing::Test {
    Harness h{HarnessOptions{.screen_size = {900, 3000}}};
    Settings settings = default_settings();
    std::vector<SettingsAction> actions;
    Theme theme = Theme::base_dark();
    FontFace face = default_ui_face();
    std::function<void(PageContext&)> prepare = [](PageContext&) {};
    std::unique_ptr<SettingsPage> page;

    void SetUp() override { h.gui().log_painted_text = true; }
    std::function<void()> body() {
        return [this] {
            PageContext context{settings, actions, theme, face};
            prepare(context);
            page->ui(context);
        };
    }
    void frame() { h.frame(body()); }
    bool shows(std::string_view text) const { return h.painted_rect(text).has_value(); }
    bool shows_part(std::string_view text) const {
        for (const PaintedText& t : h.painted_text()) {
            if (t.text.find(text) != std::string::npos) return true;
        }
        return false;
    }
    std::size_t count_text(std::string_view text) const {
        return static_cast<std::size_t>(std::count_if(h.painted_text().begin(), h.painted_text().end(),
                                                      [&](const PaintedText& t) { return t.text == text; }));
    }
    void click_text(std::string_view text) {
        frame();
        std::optional<ImRect> r = h.painted_rect(text);
        ASSERT_TRUE(r) << text;
        h.click(r->GetCenter(), body());
    }
};

TEST_F(PageFrames, GeneralWithoutAndWithAnEncryptedVault) {
    page = make_general_page();
    frame();
    EXPECT_TRUE(shows("No folder open"));
    EXPECT_FALSE(shows("Passphrase"));
    EXPECT_TRUE(shows("Encrypted vault"));
    EXPECT_FALSE(shows("Picture decoding threads"));
    EXPECT_FALSE(shows("Check for updates"));
    EXPECT_FALSE(shows("Check now"));

    prepare = [](PageContext& c) {
        c.vault_folder = "/home/u/Notes";
        c.vault.encrypted = true;
        c.dev_run = true;
    };
    frame();
    EXPECT_TRUE(shows("/home/u/Notes"));
    EXPECT_TRUE(shows("Passphrase"));
    EXPECT_TRUE(shows("The passphrase is asked for every time this vault is opened here."));
    EXPECT_TRUE(shows("Picture decoding threads"));
    EXPECT_TRUE(shows_part("It's on for this run: tavrik was started with --dev."));
    click_text("New\u2026");
    EXPECT_EQ(count_of<settings_action::NewVault>(actions), 1u);
    EXPECT_EQ(count_of<settings_action::Changed>(actions), 0u);
}

TEST_F(PageFrames, GeneralOpenWithAndUpdates) {
    page = make_general_page();
    prepare = [](PageContext& c) {
        c.open_with_kinds = {OpenWithKind{"pdf", "PDFs", {{"pdf.viewer", "PDF viewer"}}},
                             OpenWithKind{"zip", "Archives", {}}};
        c.updater.controls = true;
        c.updater.host = "updates.example";
        c.updater.source_channel = "stable";
        c.updater.channels = {UpdateChannel{"stable", "Tested", std::nullopt}};
        c.updater.action = UpdateCardAction::Download;
    };
    settings.update_channel = "beta";
    frame();
    EXPECT_TRUE(shows("Open pdfs"));
    EXPECT_TRUE(shows("PDF viewer"));
    EXPECT_TRUE(shows_part("PDFs open in a tab here"));
    EXPECT_TRUE(shows_part("Archives open in this computer's app for them."));
    EXPECT_TRUE(shows_part("it asks updates.example for the newest build"));
    EXPECT_TRUE(shows("Channel"));  // "beta" is not listed, so it joins as a second option
    EXPECT_TRUE(shows("Beta"));
    click_text("Download");
    EXPECT_EQ(count_of<settings_action::RestartToUpdate>(actions), 1u);
}

TEST_F(PageFrames, EditorRowsFollowTheirSwitches) {
    page = make_editor_page();
    settings.draw_math = false;
    prepare = [](PageContext& c) { c.spell_languages = {{"en-US", "English (US)"}}; };
    frame();
    EXPECT_FALSE(shows("Single $ for inline math"));
    EXPECT_FALSE(shows("Spelling language"));
    EXPECT_TRUE(shows("How many spaces Shift+Tab takes back from a line indented with spaces. Tab puts in a tab."));
    EXPECT_TRUE(shows("The wheel moves around the canvas, and zooms with Ctrl held."));
    settings.draw_math = true;
    settings.indent_spaces = true;
    prepare = [](PageContext& c) {
        c.spell_languages = {{"en-US", "English (US)"}, {"de-DE", "German"}};
        c.spelling_note = "Reading this computer's dictionary\u2026";
    };
    settings.spell_language = "fr-FR";
    frame();
    EXPECT_TRUE(shows("Single $ for inline math"));
    EXPECT_TRUE(shows("Spelling language"));
    EXPECT_TRUE(shows("Automatic"));  // a language not on offer shows Automatic and is kept
    EXPECT_EQ(settings.spell_language, "fr-FR");
    EXPECT_TRUE(shows("Reading this computer's dictionary\u2026"));
    EXPECT_TRUE(shows("How many spaces Tab puts in, and Shift+Tab takes back."));
    EXPECT_TRUE(actions.empty());
}

TEST_F(PageFrames, EditorStepperAtItsBoundChangesNothing) {
    page = make_editor_page();
    settings.font_size = 24.0f;
    frame();
    std::optional<ImRect> value = h.painted_rect("24 pt");
    ASSERT_TRUE(value);
    // "More" sits right of the value.
    h.click(ImVec2(value->Max.x + 30.0f, value->GetCenter().y), body());
    EXPECT_EQ(settings.font_size, 24.0f);
    EXPECT_EQ(count_of<settings_action::Changed>(actions), 0u);
    h.click(ImVec2(value->Min.x - 30.0f, value->GetCenter().y), body());
    EXPECT_EQ(settings.font_size, 23.0f);
    EXPECT_EQ(count_of<settings_action::Changed>(actions), 1u);
}

TEST_F(PageFrames, DailyNotesPreviewAndTemplate) {
    page = make_daily_notes_page();
    settings.daily_folder = "";
    settings.daily_format = "YYYY/MM/YYYY-MM-DD";
    frame();
    const std::string today = *daily_note_name("", "YYYY/MM/YYYY-MM-DD", local_today());
    EXPECT_TRUE(shows("Today's goes in " + today));
    EXPECT_FALSE(shows("Create"));  // no vault open
    EXPECT_TRUE(shows_part(" It isn't in the vault yet.") || shows_part("Empty starts each day blank."));

    std::filesystem::path vault = private_temp_dir("daily-page").value();
    prepare = [vault](PageContext& c) { c.vault_folder = vault; };
    settings.daily_template = "";
    click_text("Create");
    EXPECT_EQ(settings.daily_template, "Templates/Daily.md");
    EXPECT_EQ(count_of<settings_action::CreateDailyTemplate>(actions), 1u);

    // A template outside the vault gets neither Open nor Create.
    settings.daily_template = "../outside";
    std::filesystem::create_directories(vault.parent_path());
    frame();
    EXPECT_FALSE(shows("Create"));
    EXPECT_EQ(count_text("Open"), 2u);  // the weekly and monthly rows' own
    settings.daily_template = "/etc/hostname";
    frame();
    EXPECT_EQ(count_text("Open"), 2u);
    EXPECT_FALSE(shows("Create"));

    std::filesystem::create_directories(vault / "Templates");
    { std::FILE* f = std::fopen((vault / "Templates" / "Day.md").c_str(), "w"); std::fclose(f); }
    settings.daily_template = "Templates/Day";
    frame();
    EXPECT_EQ(count_text("Open"), 3u);
    click_text("Open");
    ASSERT_EQ(count_of<settings_action::OpenNote>(actions), 1u);
    std::filesystem::remove_all(vault);
}

TEST_F(PageFrames, DailyFolderThatMakesNoNoteNameIsRefused) {
    page = make_daily_notes_page();
    auto type_into_folder = [&](const std::string& text) {
        frame();
        // The field sits at the right end of the "Folder" row, level with its text block.
        std::optional<ImRect> title = h.painted_rect("Folder");
        ASSERT_TRUE(title);
        h.click(ImVec2(900.0f - 75.0f, title->Min.y + 18.0f), body());
        frame();
        Modifiers select_all;
        select_all.ctrl = true;
        select_all.command = true;
        h.key(Key::A, select_all);
        frame();
        h.type(text);
        frame();
        h.key(Key::Enter);
        frame();
        frame();
    };
    type_into_folder("../up");
    EXPECT_EQ(settings.daily_folder, "Daily");
    EXPECT_EQ(count_of<settings_action::Changed>(actions), 0u);
    type_into_folder("Journal");
    EXPECT_EQ(settings.daily_folder, "Journal");
    EXPECT_EQ(count_of<settings_action::Changed>(actions), 1u);
}

TEST_F(PageFrames, PresetRowStartsCustomForAValueNoPresetHas) {
    page = make_properties_page();
    settings.timestamp_format = "%d.%m.%Y";
    frame();
    EXPECT_TRUE(shows("Custom"));
    EXPECT_TRUE(shows_part("Codes: %Y year"));  // the custom sentence joins the description
    settings.timestamp_format = "%Y-%m-%d";
    frame();
    EXPECT_TRUE(shows("Date"));
    EXPECT_FALSE(shows_part("Codes: %Y year"));
}

TEST_F(PageFrames, AppearanceCardsAndMode) {
    page = make_appearance_page();
    prepare = [](PageContext& c) {
        c.themes = {ThemeOffer{"dark", "Dark", {}, {}, {}, {}, true},
                    ThemeOffer{"paper", "Paper", {}, {}, {}, {}, false}};
        c.icon_packs = {{"builtin", "Built in"}};
    };
    settings.mode = ThemeMode::Dark;
    click_text("Paper");
    EXPECT_EQ(settings.light_theme, "paper");
    EXPECT_EQ(settings.mode, ThemeMode::Light);
    EXPECT_EQ(count_of<settings_action::Changed>(actions), 1u);
    click_text("Built in");  // the pack already chosen: nothing
    EXPECT_EQ(count_of<settings_action::Changed>(actions), 1u);
    click_text("Open studio");
    EXPECT_EQ(actions.size(), 1u);
}

TEST_F(PageFrames, BackgroundDescriptionsFollowTheSettings) {
    page = make_background_page();
    frame();
    EXPECT_TRUE(shows("Choose\u2026"));
    EXPECT_FALSE(shows("Picture opacity"));
    EXPECT_TRUE(shows("The sidebar's color."));
    settings.backdrop = "/nowhere/gone.png";
    set_surface_translucency(settings.surfaces, "sidebar", 0.5f);
    frame();
    EXPECT_TRUE(shows("gone.png isn't there any more: choose another."));
    EXPECT_TRUE(shows("Another\u2026"));
    EXPECT_TRUE(shows("Picture opacity"));
    EXPECT_TRUE(shows("The sidebar's color. Yours; the button puts back the theme's."));
    EXPECT_TRUE(shows("50%"));
    click_text("Remove");
    EXPECT_EQ(settings.backdrop, "");
    EXPECT_EQ(count_of<settings_action::Changed>(actions), 1u);
}

TEST_F(PageFrames, PropertiesListAndTimestamp) {
    page = make_properties_page();
    settings.suggested_properties = {{"status", "text", {}}, {"pick", "choice", {"a", "b"}}};
    frame();
    EXPECT_TRUE(shows("YOUR PROPERTIES"));
    EXPECT_TRUE(shows("2 options"));
    EXPECT_TRUE(shows("AUTOMATIC DATES"));
    EXPECT_TRUE(shows("ISO 8601"));
    settings.suggested_properties.clear();
    settings.timestamp_format = "%d/%m";
    frame();
    EXPECT_TRUE(shows("Custom"));
    EXPECT_TRUE(shows_part("Codes: %Y year"));
}

}  // namespace
}  // namespace tavrik
