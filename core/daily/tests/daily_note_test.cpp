#include "core/daily/daily_note.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

TEST(DailyPatternToStrftime, Tokens) {
    const struct {
        const char* pattern;
        const char* items;
    } cases[] = {
        {"YYYY-MM-DD", "%Y-%m-%d"},
        {"GGGG-[W]WW", "%G-W%V"},
        {"dddd, MMMM Do", "%A, %B %-do"},
        {"YYYYY", "%YY"},
        {"[YYYY]", "YYYY"},
        {"[YYYY", "YYYY"},
        {"%Y/%m", "%Y/%m"},
        {"D at H", "%-d %Pt %-H"},
        {"D [at] H", "%-d at %-H"},
        {"YY M DDDD ddd W hh h mm ss A", "%y %-m %j %a %-V %I %-I %M %S %p"},
        {"Q w / é", "Q w / é"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(daily_pattern_to_strftime(c.pattern), c.items) << c.pattern;
}

TEST(DailyNoteName, Paths) {
    const CivilDate day{2024, 3, 5};
    const struct {
        const char* folder;
        const char* pattern;
        std::optional<std::string> path;
    } cases[] = {
        {"Daily/", "YYYY-MM-DD.md", "Daily/2024-03-05.md"},
        {"", "YYYY-MM-DD", "2024-03-05.md"},
        {"Journal", "YYYY/MM/DD", "Journal/2024/03/05.md"},
        {" /Journal/ ", "/dddd D MMMM YYYY/", "Journal/Tuesday 5 March 2024.md"},
        {"Weekly", "GGGG-[W]WW", "Weekly/2024-W10.md"},
        {"", "YYYY\\MM", "2024/03.md"},
        {"", "HH-mm", std::nullopt},
        {"", "YYYY:MM", std::nullopt},
        {"", "", std::nullopt},
        {"", "YYYY/ /DD", std::nullopt},
        {"", "YYYY/../DD", std::nullopt},
        {"", "%Q", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(daily_note_name(c.folder, c.pattern, day), c.path) << c.pattern;
}

TEST(DailyNoteDate, ReadsBackOnlyItsOwnNames) {
    const CivilDate day{2024, 3, 5};
    const struct {
        const char* path;
        const char* folder;
        const char* pattern;
        std::optional<CivilDate> date;
    } cases[] = {
        {"Daily/2024-03-05.md", "Daily", "YYYY-MM-DD", day},
        {"Daily\\2024-03-05.md", "Daily", "YYYY-MM-DD", day},
        {"Daily/2024-03-05.md", "/Daily/", "YYYY-MM-DD.md", day},
        {"Journal/2024/03/05.md", "Journal", "YYYY/MM/DD", day},
        {"Tuesday 5 March 2024.md", "", "dddd D MMMM YYYY", day},
        {"2024-065.md", "", "YYYY-DDDD", day},
        {"Other/2024-03-05.md", "Daily", "YYYY-MM-DD", std::nullopt},
        {"Daily/2024-03-05.txt", "Daily", "YYYY-MM-DD", std::nullopt},
        {"Daily/notes.md", "Daily", "YYYY-MM-DD", std::nullopt},
        {"daily/2024-03-05.md", "Daily", "YYYY-MM-DD", std::nullopt},
        {"2024-3-5.md", "", "YYYY-MM-DD", std::nullopt},
        {"Monday 5 March 2024.md", "", "dddd D MMMM YYYY", std::nullopt},
        {"2024-W10.md", "", "GGGG-[W]WW", std::nullopt},
        {"2024-03.md", "", "YYYY-MM", std::nullopt},
        {"2024-02-30.md", "", "YYYY-MM-DD", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(daily_note_date(c.path, c.folder, c.pattern), c.date) << c.path;
}

TEST(NotePathIn, StaysInsideTheFolder) {
    const std::filesystem::path folder = "/vault/Notes";
    EXPECT_EQ(note_path_in(folder, "Idea"), folder / "Idea.md");
    EXPECT_EQ(note_path_in(folder, " Idea "), folder / "Idea.md");
    EXPECT_EQ(note_path_in(folder, "../x"), folder / "x.md");
    EXPECT_EQ(note_path_in(folder, "/etc/passwd"), folder / "etc" / "passwd.md");
    EXPECT_EQ(note_path_in(folder, "a.txt"), folder / "a.txt");
    EXPECT_EQ(note_path_in(folder, "a."), folder / "a.");
    EXPECT_EQ(note_path_in(folder, ".hidden"), folder / ".hidden.md");
    EXPECT_EQ(note_path_in(folder, "sub/./Plan"), folder / "sub" / "Plan.md");
}

TEST(LocalToday, IsAValidDate) {
    const CivilDate today = local_today();
    EXPECT_GE(today.year, 2024);
    EXPECT_EQ(days_from_civil(civil_from_days(days_from_civil(today))), days_from_civil(today));
}

}  // namespace
}  // namespace tavrik
