#include "app/process/vault/vault_notice.h"

#include "app/process/record/app.h"

namespace tavrik {

void post_warning(App& app, std::string heading, std::string text, double now) {
    set_status(app, heading + ": " + text, now);
    Notice notice = Notice::warning(std::move(text));
    notice.heading = std::move(heading);
    post_notice(app.notices.sender, std::move(notice));
}

}  // namespace tavrik
