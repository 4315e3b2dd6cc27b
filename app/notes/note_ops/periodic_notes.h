#pragma once
// Daily, weekly and monthly notes: opened, or made the first time (from their template when
// one is set), and the previous or next existing daily note.

#include <string_view>

#include "core/dates/civil_date.h"

namespace tavrik {

struct App;

// Opens or makes the periodic note of the date; `kind` ("daily", "weekly", "monthly") names it
// in messages.
void open_periodic_note(App& app, std::string_view kind, std::string_view folder, std::string_view pattern,
                        std::string_view template_setting, const CivilDate& date, double now);

void open_daily_note(App& app, const CivilDate& date, double now);
// This week's note (its Monday) or this month's (its first day).
void open_week_or_month_note(App& app, bool weekly, double now);
// The nearest existing daily note before (or after) the current daily note, else today.
void step_daily_note(App& app, bool earlier, double now);

// The Monday of the date's week; the first day of its month.
CivilDate monday_of(const CivilDate& date);
CivilDate first_of_month(const CivilDate& date);

}  // namespace tavrik
