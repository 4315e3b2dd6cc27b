#pragma once
// What the user is told right after a start: an update that was installed or put back, and a
// crash last time; and the command that shows where the crash reports are.

#include <string>

#include "update/update_install.h"

namespace tavrik {

struct App;

// Posts zero to three notices; the crash notice once per crash (the newest report is then
// marked seen).
// Of the start-up look at a pending update, only Updated and PutBack are told.
void startup_notices(App& app, const UpdateOutcome& outcome);

// Shows the newest crash report in the file manager, else "No crash reports: tavrik hasn't
// crashed".
void crash_reports_action(App& app, double now);

}  // namespace tavrik
