#pragma once
// Daily, weekly and monthly notes: opened, or made the first time (from their template when
// one is set), and the previous or next existing daily note.

#include <filesystem>
#include <optional>
#include <string_view>

#include "core/dates/civil_date.h"

namespace tavrik {

struct App;

// Opens or makes the periodic note of the date; `kind` ("daily", "weekly", "monthly") names it
// in messages.
void open_periodic_note(App& app, std::string_view kind, std::string_view folder, std::string_view pattern,
                        std::string_view template_setting, const CivilDate& date, double now);

// Makes the periodic note at its path with the text and opens it. Its path is its name: a file
// that appeared there meanwhile (while a template's questions were answered) is opened as it is
// and the status says so, with no second file made. The path when this wrote the note.
std::optional<std::filesystem::path> make_periodic_note(App& app, std::string_view kind,
                                                        const std::filesystem::path& path, std::string_view text,
                                                        double now);

void open_daily_note(App& app, const CivilDate& date, double now);
// This week's note (its Monday) or this month's (its first day).
void open_week_or_month_note(App& app, bool weekly, double now);
// The nearest existing daily note before (or after) the current daily note, else today.
void step_daily_note(App& app, bool earlier, double now);

// The Monday of the date's week; the first day of its month.
CivilDate monday_of(const CivilDate& date);
CivilDate first_of_month(const CivilDate& date);

}  // namespace tavrik
