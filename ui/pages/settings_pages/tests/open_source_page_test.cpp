#include <gtest/gtest.h>

#include "ui/kit/harness/harness.h"
#include "ui/pages/settings_pages/licences.h"
#include "ui/pages/settings_pages/open_source_page.h"

namespace tavrik {
namespace {

TEST(Licences, ShownAsThePlainestChoiceAndTalliedSo) {
    struct Case {
        std::string_view written, shown;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"MIT OR Apache-2.0", "MIT"},
             {"MIT, Apache-2.0", "MIT, Apache-2.0"},  // no operator between them: as written
             {"(MIT OR Apache-2.0) AND BSD-3-Clause", "MIT AND BSD-3-Clause"},
             {"  MIT AND  ", "MIT AND"},
             {"GPL-2+ with OpenSSL exception", "GPL-2+ with OpenSSL exception"},
             {"   ", "Unknown"},
         }) {
        EXPECT_EQ(licence_display(c.written), c.shown) << c.written;
    }
    // Works offered under a choice count under the licence they are shown with.
    const std::vector<OpenSourceComponent> works = {
        {"a", "", "MIT OR Apache-2.0", "", "", "", {}, ComponentKind::Library},
        {"b", "", "Apache-2.0 OR MIT", "", "", "", {}, ComponentKind::Library},
        {"c", "", "Apache-2.0", "", "", "", {}, ComponentKind::Library},
    };
    EXPECT_EQ(licence_tally(works), (std::vector<std::pair<std::string, std::size_t>>{{"MIT", 2}, {"Apache-2.0", 1}}));
    EXPECT_EQ(kinds_phrase(0, 8, 1), "8 THEME PALETTES AND 1 FONT");
    EXPECT_EQ(kinds_phrase(1, 2, 3), "1 LIBRARY, 2 THEME PALETTES AND 3 FONTS");
    EXPECT_EQ(kinds_phrase(5, 0, 0), "5 LIBRARIES");
}

TEST(Licences, AWorksTextsAreItsLicenceFilesAndThoseNamingTheLicence) {
    const ComponentLicenceFile files[] = {
        {"LICENSE-MIT", "mit"}, {"LICENSE-APACHE", "apache"}, {"NOTICE", "notice"}, {"COPYING.txt", "copying"},
        {"README.md", "readme"}, {"licence.md", "licence"},
    };
    const OpenSourceComponent work{"w", "", "MIT OR Apache-2.0", "", "", "", files, ComponentKind::Library};
    auto names = [&](std::string_view shown) {
        std::vector<std::string_view> out;
        for (const ComponentLicenceFile& f : licence_sections(work, shown)) out.push_back(f.file_name);
        return out;
    };
    // The files named as licence files stay beside the one naming the licence shown.
    EXPECT_EQ(names("MIT"), (std::vector<std::string_view>{"LICENSE-MIT", "NOTICE", "COPYING.txt", "licence.md"}));
    EXPECT_EQ(names("Apache-2.0"), (std::vector<std::string_view>{"NOTICE", "COPYING.txt", "licence.md"}));
    // Nothing qualifies: every file is shown.
    const ComponentLicenceFile loose[] = {{"README.md", "readme"}, {"AUTHORS", "authors"}};
    const OpenSourceComponent other{"o", "", "Zlib", "", "", "", loose, ComponentKind::Library};
    EXPECT_EQ(licence_sections(other, "Zlib").size(), 2u);
}

TEST(Licences, LegendKeepsCopyleftAndFoldsTheRest) {
    std::vector<std::pair<std::string, std::size_t>> tally;
    std::vector<float> widths;
    for (int i = 0; i < 11; ++i) {
        tally.emplace_back("L" + std::to_string(i), 20 - i);
        widths.push_back(60.0f);
    }
    tally.emplace_back("GPL-3.0", 1);
    widths.push_back(60.0f);
    // Room for 8 chips (and gaps) but not 9.
    std::vector<std::string> named = fit_legend(tally, widths, 60.0f, 8 * 60.0f + 7 * 6.0f);
    EXPECT_EQ(named.size(), 7u);  // 6 places + the copyleft one, then "Other"
    EXPECT_EQ(named.back(), "GPL-3.0");
    std::vector<std::string> narrow = fit_legend(tally, widths, 60.0f, 10.0f);
    EXPECT_EQ(narrow.size(), 6u);  // 5 places and the copyleft one, however wide
    std::vector<LegendEntry> entries = legend_entries(tally, named);
    EXPECT_EQ(entries.back().licence, "Other");
    std::size_t folded = 0;
    for (std::size_t i = 6; i < 11; ++i) folded += tally[i].second;
    EXPECT_EQ(entries.back().count, folded);

    const OpenSourceComponent font{"Inter", "", "OFL-1.1", "", "", "", {}, ComponentKind::Font};
    EXPECT_TRUE(component_shows(font, "OFL-1.1", std::nullopt, {}, "  FONT "));
    EXPECT_TRUE(component_shows(font, "OFL-1.1", std::string("Other"), {"MIT"}, ""));
    EXPECT_FALSE(component_shows(font, "OFL-1.1", std::string("Other"), {"OFL-1.1"}, ""));
    EXPECT_FALSE(component_shows(font, "OFL-1.1", std::string("MIT"), {"MIT"}, ""));
    EXPECT_TRUE(component_shows(font, "OFL-1.1", std::nullopt, {}, "ofl"));
    EXPECT_FALSE(component_shows(font, "OFL-1.1", std::nullopt, {}, "zlib"));
}

TEST(Licences, TheCompiledTableHoldsTheLinkedPackages) {
    std::span<const OpenSourceComponent> table = open_source_components();
    ASSERT_GE(table.size(), 15u);
    const OpenSourceComponent* imgui = nullptr;
    for (const OpenSourceComponent& c : table) {
        if (c.name == "Dear ImGui") imgui = &c;
    }
    ASSERT_NE(imgui, nullptr);
    EXPECT_FALSE(imgui->version.empty());
    ASSERT_EQ(imgui->licence_files.size(), 1u);
    EXPECT_NE(imgui->licence_files[0].text.find("Omar Cornut"), std::string_view::npos);
}

TEST(Licences, ThePageCreditsTheThemePalettesAndTheMathFontWithTheirNotices) {
    const std::span<const OpenSourceComponent> linked = open_source_components();
    const std::span<const OpenSourceComponent> credited = credited_components();
    ASSERT_EQ(credited.size(), linked.size() + 9);
    EXPECT_EQ(display_licences().size(), credited.size());
    EXPECT_EQ(credited.front().name, linked.front().name);
    std::size_t palettes = 0;
    for (const OpenSourceComponent& c : credited.subspan(linked.size())) {
        ASSERT_EQ(c.licence_files.size(), 1u) << c.name;
        EXPECT_FALSE(c.licence_files[0].text.empty()) << c.name;
        EXPECT_TRUE(c.version.empty()) << c.name;
        if (c.kind == ComponentKind::ThemePalette) ++palettes;
    }
    EXPECT_EQ(palettes, 8u);
    const OpenSourceComponent& nord = credited[linked.size()];
    EXPECT_EQ(nord.name, "Nord");
    EXPECT_EQ(nord.licence, "MIT");
    EXPECT_NE(nord.licence_files[0].text.find("Sven Greb"), std::string_view::npos);
    const OpenSourceComponent& font = credited.back();
    EXPECT_EQ(font.kind, ComponentKind::Font);
    EXPECT_NE(font.licence_files[0].text.find("GUST Font License"), std::string_view::npos);
}

TEST(OpenSourcePageFrames, HeadingRowsAndOpening) {
    static const ComponentLicenceFile kMitFile[] = {{"LICENSE-MIT", "Permission is hereby granted"}};
    static const OpenSourceComponent kTable[] = {
        {"alpha", "1.0", "MIT", "https://example.org/alpha", "Does alpha.", "", kMitFile, ComponentKind::Library},
        {"beta", "2.0", "GPL-3.0 OR Apache-2.0", "", "", "Beta people", {}, ComponentKind::Library},
        {"Night", "", "MIT", "", "", "", {}, ComponentKind::ThemePalette},
    };
    Harness h{HarnessOptions{.screen_size = {900, 2000}}};
    h.gui().log_painted_text = true;
    Settings settings = default_settings();
    std::vector<SettingsAction> actions;
    Theme theme = Theme::base_dark();
    FontFace face = default_ui_face();
    OpenSourcePage page(kTable);
    auto body = [&] {
        PageContext context{settings, actions, theme, face};
        context.version = "0.2.2";
        page.ui(context);
    };
    h.frame(body);
    EXPECT_TRUE(h.painted_rect("BUILT WITH 2 LIBRARIES AND 1 THEME PALETTE UNDER 2 LICENSES"));
    EXPECT_TRUE(h.painted_rect("Apache-2.0")) << "the legend names the licence tavrik uses it under";
    EXPECT_FALSE(h.painted_rect("GPL-3.0 OR Apache-2.0"));
    EXPECT_TRUE(h.painted_rect("Theme"));
    std::optional<ImRect> beta = h.painted_rect("beta");
    ASSERT_TRUE(beta);
    h.click(beta->GetCenter(), body);
    EXPECT_TRUE(page.open);
    h.frame(body);
    EXPECT_TRUE(h.painted_rect("Offered under GPL-3.0 OR Apache-2.0; tavrik uses it under Apache-2.0."));
    EXPECT_TRUE(h.painted_rect("Apache-2.0 license text"));
    EXPECT_FALSE(h.painted_rect("GPL-3.0 license text"));
    std::optional<ImRect> alpha = h.painted_rect("alpha");
    ASSERT_TRUE(alpha);
    h.click(alpha->GetCenter(), body);
    EXPECT_EQ(page.open_index, 0u);
    h.frame(body);
    std::optional<ImRect> link = h.painted_rect("example.org/alpha");
    ASSERT_TRUE(link);
    h.click(link->GetCenter(), body);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<settings_action::OpenUrl>(actions[0]).url, "https://example.org/alpha");
    page.filter = "nothing like it";
    h.frame(body);
    EXPECT_TRUE(h.painted_rect("Nothing matches that"));
}

}  // namespace
}  // namespace tavrik
