#pragma once
// What the user is told right after a start: an update that was installed or put back, and a
// crash last time; and the command that shows where the crash reports are.

#include <string>

namespace tavrik {

struct App;

// What the start-up look at a pending update found. Only Updated and PutBack are told.
struct UpdateOutcome {
    enum class Kind { None, Updated, Other, PutBack };
    Kind kind = Kind::None;
    std::string version;  // Updated: the version that ran before; PutBack: the one that failed
};

// Posts zero to three notices; the crash notice once per crash (the newest report is then
// marked seen).
void startup_notices(App& app, UpdateOutcome outcome);

// Shows the newest crash report in the file manager, else "No crash reports: tavrik hasn't
// crashed".
void crash_reports_action(App& app, double now);

}  // namespace tavrik
