#include "app/notes/startup_notices.h"

#include <utility>

#include "app/process/crash/crash_reports.h"
#include "app/process/record/app.h"
#include "shared/version.h"

namespace tavrik {

void startup_notices(App& app, const UpdateOutcome& outcome) {
    if (const auto* updated = std::get_if<update_outcome::Updated>(&outcome)) {
        post_notice(app.notices.sender,
                    Notice::success("From " + updated->from + " to " + kVersion + ".").with_heading("tavrik is updated"));
    } else if (const auto* put_back = std::get_if<update_outcome::PutBack>(&outcome)) {
        post_notice(app.notices.sender,
                    Notice::warning("tavrik " + put_back->to +
                                    " didn't start properly, so the version before it is back.")
                        .with_heading("Update put back"));
    }
    if (app.config_home && unseen_crash_report(*app.config_home)) {
        post_notice(app.notices.sender,
                    Notice::warning("tavrik quit unexpectedly last time. What happened was written down; sending it "
                                    "along helps fix it.")
                        .with_heading("tavrik crashed")
                        .with_action("Show report", "app.crash_reports"));
        mark_crash_seen(*app.config_home);
    }
}

void crash_reports_action(App& app, double now) {
    if (app.config_home) {
        if (std::optional<std::filesystem::path> newest = list_crash_reports(*app.config_home)) {
            if (!app.shell) app.shell = system_shell();
            (void)app.shell->show_in_folder(*newest);
            return;
        }
    }
    set_status_str(app, "No crash reports: tavrik hasn't crashed", now);
}

}  // namespace tavrik
